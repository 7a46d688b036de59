#include "DataRepair.h"

#include "DataFiles.h"
#include "Database.h"
#include "TransientNames.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/DurableFile.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::optional<struct stat> StatusOf(const QString &name)
{
    struct stat status {};
    if (::lstat(DataFilePathBytes(name).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

void Remove(const QString &name) { ::unlink(DataFilePathBytes(name).constData()); }

bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The leftovers of the data folder, each with the repair its kind needs. The database is
// asked only where a leftover's fate depends on a row.
class Repair {
public:
    explicit Repair(Connection *connection) : connection_(connection) {}

    // Without the database, only what no row can decide is repaired; the rest stays.
    void Of(const QString &leftover)
    {
        const TransientName name = ParseTransientName(leftover);
        const auto status = StatusOf(leftover);
        if (!status || !S_ISREG(status->st_mode) || name.kind == TransientKind::None)
            return;
        if (name.kind == TransientKind::Incoming || name.kind == TransientKind::Save ||
            name.kind == TransientKind::Staging) {
            // Never given a name: nothing but the temporary is there to go.
            Remove(leftover);
            return;
        }
        if (!connection_)
            return;
        switch (name.kind) {
        case TransientKind::IncomingNamed:
            Named(leftover, name.file, *status);
            break;
        case TransientKind::Naming:
            Moved(leftover, name.file);
            break;
        case TransientKind::Removal:
            Marked(leftover, name.file);
            break;
        case TransientKind::Replacement:
            Replaced(leftover, name.file, status->st_size);
            break;
        default:
            break;
        }
    }

private:
    // A temporary given `file` as its final name in a transaction that a kill may have cut
    // short: that name (when it is still the same file) stays only where a row names it.
    void Named(const QString &temporary, const QString &file, const struct stat &status)
    {
        const auto named = IsDataFileName(file) ? StatusOf(file) : std::nullopt;
        if (named && SameFile(*named, status) && !RowNamesFile(*connection_, file))
            Remove(file);
        Remove(temporary);
    }

    // Where links cannot be made, a move to `file` was recorded with the file's size.
    void Moved(const QString &record, const QString &file)
    {
        QFile recorded(DataFolder() + record);
        bool sizeRead = false;
        const qint64 size = recorded.open(QIODevice::ReadOnly) ? recorded.readAll().toLongLong(&sizeRead) : -1;
        const auto moved = IsDataFileName(file) ? StatusOf(file) : std::nullopt;
        if (sizeRead && moved && S_ISREG(moved->st_mode) && moved->st_size == size && !RowNamesFile(*connection_, file))
            Remove(file);
        Remove(record);
    }

    // A file marked to go whose row is still there belongs to a removal that never
    // committed: it is put back. Otherwise the removal committed and the file goes.
    void Marked(const QString &mark, const QString &file)
    {
        if (IsDataFileName(file) && !StatusOf(file) && RowNamesFile(*connection_, file))
            std::rename(DataFilePathBytes(mark).constData(), DataFilePathBytes(file).constData());
        else
            Remove(mark);
    }

    // A file's new version, whose row was to record its size before it took the name: with
    // that size recorded, the commit held and the rename is finished. A new version as long
    // as the file itself cannot be told from it and needs nothing.
    void Replaced(const QString &replacement, const QString &file, qint64 size)
    {
        const auto current = IsDataFileName(file) ? StatusOf(file) : std::nullopt;
        if (current && S_ISREG(current->st_mode) && current->st_size != size && RowNamesFile(*connection_, file, size)) {
            // A rename that fails leaves it for the next repair.
            if (std::rename(DataFilePathBytes(replacement).constData(), DataFilePathBytes(file).constData()) == 0)
                SyncToDisk(DataFolder(), true);
        } else {
            Remove(replacement);
        }
    }

    Connection *connection_;
};
}

void RepairDataFiles()
{
    const QStringList transients =
        QDir(DataFolder()).entryList({kTransientPrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    if (transients.isEmpty())
        return;
    Connection connection;
    std::optional<DbError> unreadable;
    try {
        ConnectDatabase(connection);
    } catch (const DbError &error) {
        unreadable = error;
    }
    Repair repair(unreadable ? nullptr : &connection);
    for (const QString &leftover : transients)
        repair.Of(leftover);
    if (unreadable)
        throw *unreadable;
}
