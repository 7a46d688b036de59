#include "DataRepair.h"

#include "DataFileRemoval.h"
#include "DataFiles.h"
#include "Database.h"
#include "NewDataFile.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <sys/stat.h>

namespace {
std::optional<struct stat> StatusOf(const QString &name)
{
    struct stat status {};
    if (::lstat(DataFilePathBytes(name).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

// Whether a row names the file: a document's (live or in the recycle bin) or a held item's.
// Names are compared byte for byte, as the file system does.
bool RowNames(Connection &connection, const QString &name)
{
    const QVariant literal = SqlBound(name, SqlKind::Text);
    return !connection
                .RunPrepared(QStringLiteral("SELECT 1 FROM Document WHERE FileName=? COLLATE BINARY "
                                            "UNION ALL SELECT 1 FROM DelDoc WHERE FileName=? COLLATE BINARY "
                                            "UNION ALL SELECT 1 FROM OnHold WHERE FileName=? COLLATE BINARY"),
                             {literal, literal, literal})
                .isNull();
}

// The other names of the files whose temporaries were given a final name: the plain names
// of the data folder on the same inode.
QStringList FinalNamesOf(const QList<struct stat> &temporaries)
{
    QStringList names;
    for (const QString &name : QDir(DataFolder()).entryList(QDir::Files | QDir::System)) {
        const auto status = StatusOf(name);
        if (!status)
            continue;
        for (const struct stat &temporary : temporaries)
            if (status->st_ino == temporary.st_ino && status->st_dev == temporary.st_dev)
                names << name;
    }
    return names;
}

// A temporary alone was never given its name: it goes. One with a second link was given its
// final name in a transaction that the kill may have cut short: that name stays only where
// a committed row names it. Without the database, only the temporaries alone can be judged.
void RepairIncoming(const QStringList &temporaries, Connection *connection)
{
    QList<struct stat> named;
    for (const QString &temporary : temporaries) {
        const auto status = StatusOf(temporary);
        if (!status || !S_ISREG(status->st_mode))
            continue;
        if (status->st_nlink > 1) {
            if (!connection)
                continue;
            named << *status;
        }
        QFile::remove(DataFolder() + temporary);
    }
    if (named.isEmpty())
        return;
    for (const QString &name : FinalNamesOf(named))
        if (IsDataFileName(name) && !RowNames(*connection, name))
            QFile::remove(DataFolder() + name);
}

// A marked file whose row is still there belongs to a removal that never committed: it is
// put back. Otherwise the removal committed and the file goes, as it was to.
void RepairRemovals(const QStringList &marks, Connection &connection)
{
    for (const QString &mark : marks) {
        const QString name = MarkedFileOf(mark);
        if (!IsDataFileName(name))
            continue;
        if (!StatusOf(name) && RowNames(connection, name))
            QFile::rename(DataFolder() + mark, DataFolder() + name);
        else
            QFile::remove(DataFolder() + mark);
    }
}
}

void RepairDataFiles(const std::function<void(Connection &connection)> &alsoWithTheDatabase)
{
    const QStringList transients =
        QDir(DataFolder()).entryList({kTransientPrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    if (transients.isEmpty())
        return;
    QStringList incoming;
    QStringList marks;
    for (const QString &name : transients) {
        if (IsIncomingName(name))
            incoming << name;
        else if (!MarkedFileOf(name).isEmpty())
            marks << name;
    }
    Connection connection;
    try {
        ConnectDatabase(connection);
    } catch (const DbError &) {
        // The start reports a database that cannot be opened; nothing is judged without it.
        RepairIncoming(incoming, nullptr);
        return;
    }
    try {
        RepairIncoming(incoming, &connection);
        RepairRemovals(marks, connection);
        if (alsoWithTheDatabase)
            alsoWithTheDatabase(connection);
    } catch (const DbError &) {
        // What could not be judged stays for the next start.
    }
}
