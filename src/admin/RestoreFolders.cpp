#include "RestoreFolders.h"

#include "Backup.h"
#include "core/DataFiles.h"
#include "core/Database.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/DurableFile.h"
#include "platform/FolderSwap.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <sys/stat.h>

namespace {
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderIdentity &) const = default;
};

std::optional<FolderIdentity> IdentityOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return FolderIdentity{info.st_dev, info.st_ino};
}

QByteArray MarkText(const FolderIdentity &identity)
{
    return QByteArray::number(quint64(identity.device)) + ' ' + QByteArray::number(quint64(identity.inode)) + '\n';
}

// The staged folder the mark names; nothing when there is no whole mark (a kill while it
// was written leaves a short one, before any swap began).
std::optional<FolderIdentity> MarkedStagingFolder()
{
    QFile mark(RestoreReadyMarkPath());
    if (!mark.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = mark.readAll();
    const QList<QByteArray> parts = text.trimmed().split(' ');
    bool deviceRead = false;
    bool inodeRead = false;
    if (!text.endsWith('\n') || parts.size() != 2)
        return std::nullopt;
    const FolderIdentity identity{dev_t(parts[0].toULongLong(&deviceRead)), ino_t(parts[1].toULongLong(&inodeRead))};
    if (!deviceRead || !inodeRead || MarkText(identity) != text)
        return std::nullopt;
    return identity;
}

void RemoveFolder(const QString &path)
{
    if (IdentityOf(path))
        QDir(path).removeRecursively();
}

// Whether the database of `folder` opens as the programs open it.
bool DatabaseOpensIn(const QString &folder)
{
    try {
        Connection connection;
        ConnectDatabase(connection, folder + u'/' + kDatabaseFileName);
        return true;
    } catch (const DbError &) {
        return false;
    }
}
}

QString DataFolderPath() { return DataFolder().chopped(1); }
QString RestoreStagingFolder() { return AppFolder() + QStringLiteral("/data.restoring"); }
QString RestoreAsideFolder() { return AppFolder() + QStringLiteral("/data.replaced"); }
QString RestoreReadyMarkPath() { return AppFolder() + QStringLiteral("/data.restoring.ready"); }

void MarkStagingFolderReady()
{
    const std::optional<FolderIdentity> staged = IdentityOf(RestoreStagingFolder());
    if (!staged || !WriteFileDurably(RestoreReadyMarkPath(), MarkText(*staged)))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("Cannot mark the staged data ready."));
}

void RemoveReadyMark() { QFile::remove(RestoreReadyMarkPath()); }

void DiscardStagingFolder()
{
    RemoveFolder(RestoreStagingFolder());
    RemoveReadyMark();
}

QString FreeKeptFolderName()
{
    const QString stem =
        AppFolder() + QStringLiteral("/data.kept-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = stem;
    for (int number = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++number)
        name = stem + u'-' + QString::number(number);
    return name;
}

void CarryOverFromOldData(const QString &old)
{
    QString kept;
    bool everythingMoved = true;
    const QFileInfoList entries =
        QDir(old).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // What a backup packs came back from the archive; the programs' own transient files
        // belong to the old data they were made for.
        if (IsPackedByBackup(entry) || entry.fileName().startsWith(kTransientPrefix))
            continue;
        if (MoveWithoutReplacing(entry.filePath(), DataFolder() + entry.fileName()) == 0)
            continue;
        if (kept.isEmpty()) {
            kept = FreeKeptFolderName();
            if (!QDir().mkdir(kept))
                kept.clear();
        }
        if (kept.isEmpty() || MoveWithoutReplacing(entry.filePath(), kept + u'/' + entry.fileName()) != 0)
            everythingMoved = false;
    }
    if (everythingMoved)
        RemoveFolder(old);
    else
        MoveWithoutReplacing(old, FreeKeptFolderName());
}

void RecoverInterruptedRestore()
{
    const QString data = DataFolderPath();
    const std::optional<FolderIdentity> staged = MarkedStagingFolder();
    const auto isStaged = [&staged](const QString &path) { return staged && IdentityOf(path) == staged; };
    // Without a mark the staging folder was never validated; the aside folder always holds
    // old data.
    const auto isOldData = [&](const QString &path) {
        return IdentityOf(path) && !isStaged(path) && (staged || path == RestoreAsideFolder());
    };
    const QStringList leftovers{RestoreAsideFolder(), RestoreStagingFolder()};
    const auto oldData = [&] {
        for (const QString &leftover : leftovers)
            if (isOldData(leftover))
                return leftover;
        return QString();
    };

    if (!IdentityOf(data)) {
        // A swap cut short between its renames: the old data goes back; only the staged
        // data, when it is all there is.
        QString back = oldData();
        for (const QString &leftover : leftovers)
            if (back.isEmpty() && isStaged(leftover))
                back = leftover;
        if (!back.isEmpty())
            MoveWithoutReplacing(back, data);
    }
    if (!IdentityOf(data))
        return;  // nothing could be put in place: the mark stays for the next start
    bool swapFinished = isStaged(data);
    if (swapFinished && !DatabaseOpensIn(data) && !oldData().isEmpty()) {
        // The archive's data, in place, does not open (its swap back failed): the old data
        // goes back, the archive's is kept aside. Until that is done both stay as they are.
        if (MoveWithoutReplacing(data, FreeKeptFolderName()) == 0)
            MoveWithoutReplacing(oldData(), data);
        if (!IdentityOf(data) || isStaged(data))
            return;
        swapFinished = false;
    }
    for (const QString &leftover : leftovers) {
        if (!IdentityOf(leftover))
            continue;
        if (swapFinished || isOldData(leftover))
            CarryOverFromOldData(leftover);
        else
            RemoveFolder(leftover);
    }
    if (!IdentityOf(RestoreAsideFolder()) && !IdentityOf(RestoreStagingFolder()))
        RemoveReadyMark();
}
