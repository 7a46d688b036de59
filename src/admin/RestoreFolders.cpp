#include "RestoreFolders.h"

#include "Backup.h"
#include "core/datafolder/DataFiles.h"
#include "core/Database.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/DurableFile.h"
#include "platform/FileNameBytes.h"
#include "platform/FilesByBytes.h"
#include "platform/FolderSwap.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderIdentity &) const = default;
};
using Identity = std::optional<FolderIdentity>;

Identity IdentityOf(const QString &path)
{
    const auto info = StatusOf(path, Links::AsThemselves);
    if (!info || !S_ISDIR(info->st_mode))
        return std::nullopt;
    return FolderIdentity{info->st_dev, info->st_ino};
}

QByteArray IdentityText(const FolderIdentity &identity)
{
    return QByteArray::number(quint64(identity.device)) + ' ' + QByteArray::number(quint64(identity.inode));
}

// An identity exactly as IdentityText writes it; nothing for any other text.
Identity ParseIdentity(const QByteArray &text)
{
    const QList<QByteArray> parts = text.split(' ');
    if (parts.size() != 2)
        return std::nullopt;
    bool deviceRead = false;
    bool inodeRead = false;
    const FolderIdentity identity{dev_t(parts[0].toULongLong(&deviceRead)), ino_t(parts[1].toULongLong(&inodeRead))};
    if (!deviceRead || !inodeRead || IdentityText(identity) != text)
        return std::nullopt;
    return identity;
}

// The whole lines of a record file (a kill while it was written leaves its last line
// short); nothing when there is no such file.
std::optional<QList<QByteArray>> RecordLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeLast();
    return lines;
}

QByteArray RecordLine(const QByteArray &role, const FolderIdentity &identity)
{
    return role + ' ' + IdentityText(identity) + '\n';
}

Identity RecordedFolder(const QList<QByteArray> &lines, const QByteArray &role)
{
    for (const QByteArray &line : lines)
        if (line.startsWith(role + ' '))
            return ParseIdentity(line.mid(role.size() + 1));
    return std::nullopt;
}

// What this program recorded of a restore. The data folder is recorded before the staging
// folder is made and the staging folder as soon as it exists, so while a record names no
// staging folder, a folder of the staging name can only be one a kill stopped right after
// making it, still empty.
struct RestoreRecords {
    bool begun = false;
    Identity data;     // the data folder the restore replaces
    Identity staging;  // the staging folder it made
    Identity ready;    // the staging folder, once complete and validated

    static bool Is(const QString &path, const Identity &identity) { return identity && IdentityOf(path) == identity; }
    bool IsOldData(const QString &path) const { return Is(path, data); }
    bool IsStaged(const QString &path) const { return Is(path, staging); }
    bool IsValidated(const QString &path) const { return Is(path, ready); }
};

RestoreRecords ReadRestoreRecords()
{
    RestoreRecords records;
    const std::optional<QList<QByteArray>> lines = RecordLines(RestoreRecordPath());
    if (!lines)
        return records;
    records.begun = true;
    records.data = RecordedFolder(*lines, "data");
    records.staging = RecordedFolder(*lines, "staging");
    const std::optional<QList<QByteArray>> mark = RecordLines(RestoreReadyMarkPath());
    if (mark && mark->size() == 1 && ParseIdentity(mark->first()) == records.staging)
        records.ready = records.staging;
    return records;
}

[[noreturn]] void Fail(const QString &what, int number)
{
    throw DbError(ErrorNumber::FileIo, what + QStringLiteral(": ") + SystemErrorText(number));
}

void WriteRecord(const QString &path, const QByteArray &text)
{
    if (!WriteFileDurably(path, text))
        Fail(QStringLiteral("Cannot write %1").arg(path), errno);
}

void RemoveReadyMark() { QFile::remove(RestoreReadyMarkPath()); }

void RemoveFolder(const QString &path)
{
    if (IdentityOf(path))
        QDir(path).removeRecursively();
}

// A staging folder that a kill stopped between its making and its record is empty: rmdir,
// which removes only an empty folder, takes nothing else.
void RemoveFolderBeingMade(const RestoreRecords &records)
{
    if (records.begun && !records.staging)
        ::rmdir(FileNameBytes(RestoreStagingFolder()).constData());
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

// The text of the link at `path`; nothing when it is no link.
std::optional<QByteArray> LinkText(const QByteArray &path)
{
    std::vector<char> text(PATH_MAX);
    const ssize_t length = ::readlink(path.constData(), text.data(), text.size());
    if (length < 0 || std::size_t(length) >= text.size())
        return std::nullopt;
    return QByteArray(text.data(), qsizetype(length));
}

// The place a link's text names, read as the system reads it: relative to the link's own
// folder unless it begins at the root.
QByteArray PlaceNamedBy(const QByteArray &link, const QByteArray &text)
{
    QByteArray place = text.startsWith('/') ? text : link.left(link.lastIndexOf('/') + 1) + text;
    while (place.size() > 1 && place.endsWith('/'))
        place.chop(1);
    return place;
}

// The staging and aside folders are named by appending to the place's last name, so it
// must be a name of its own.
DataPlace UsablePlace(const QByteArray &place)
{
    const QByteArray name = place.mid(place.lastIndexOf('/') + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return {QString(), QStringLiteral("The data folder is a link to \"%1\", which names no folder of its own: a "
                                          "restore cannot replace the data there.")
                               .arg(ShownFileName(FileNameFromBytes(place)))};
    return {FileNameFromBytes(place), QString()};
}

QString BesideData(const QString &suffix)
{
    const QString data = LocateData().folder;
    return data.isEmpty() ? QString() : data + suffix;
}
}

QString DataFolderPath() { return DataFolder().chopped(1); }

DataPlace LocateData()
{
    // The system's own limit on the links it follows in one path.
    constexpr int kMostLinks = 40;
    QByteArray place = FileNameBytes(DataFolderPath());
    for (int followed = 0; followed <= kMostLinks; ++followed) {
        const std::optional<QByteArray> text = LinkText(place);
        if (!text)
            return UsablePlace(place);
        place = PlaceNamedBy(place, *text);
    }
    return {QString(), QStringLiteral("The data folder's links lead round in a circle: a restore cannot find the data.")};
}

QString RestoreStagingFolder() { return BesideData(QStringLiteral(".restoring")); }
QString RestoreAsideFolder() { return BesideData(QStringLiteral(".replaced")); }
QString RestoreRecordPath() { return AppFolder() + QStringLiteral("/data.restoring.record"); }
QString RestoreReadyMarkPath() { return AppFolder() + QStringLiteral("/data.restoring.ready"); }

void MakeStagingFolder()
{
    const Identity data = IdentityOf(LocateData().folder);
    if (!data)
        throw DbError(ErrorNumber::FileIo, QStringLiteral("The data folder is gone."));
    // A mark that no restore cleared names no folder of this one.
    RemoveReadyMark();
    const QByteArray dataLine = RecordLine("data", *data);
    WriteRecord(RestoreRecordPath(), dataLine);
    const QString stage = RestoreStagingFolder();
    if (::mkdir(FileNameBytes(stage).constData(), 0777) != 0) {
        const int number = errno;
        // Nothing was made: no later start may take the name for one of ours.
        QFile::remove(RestoreRecordPath());
        Fail(QStringLiteral("Cannot create %1").arg(stage), number);
    }
    const Identity staging = IdentityOf(stage);
    if (!staging)
        throw DbError(ErrorNumber::FileIo, QStringLiteral("The staging folder %1 is gone.").arg(stage));
    WriteRecord(RestoreRecordPath(), dataLine + RecordLine("staging", *staging));
}

void MarkStagingFolderReady()
{
    const Identity staged = IdentityOf(RestoreStagingFolder());
    if (!staged || !WriteFileDurably(RestoreReadyMarkPath(), IdentityText(*staged) + '\n'))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("Cannot mark the staged data ready."));
}

void ForgetFinishedRestore()
{
    const RestoreRecords records = ReadRestoreRecords();
    for (const QString &leftover : {RestoreAsideFolder(), RestoreStagingFolder()})
        if (records.IsOldData(leftover) || records.IsStaged(leftover))
            return;  // the next start finishes it
    // The mark first: a mark is only ever read beside its record.
    RemoveReadyMark();
    QFile::remove(RestoreRecordPath());
}

QString FreeKeptFolderName()
{
    const QString stem =
        LocateData().folder + QStringLiteral(".kept-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = stem;
    for (int number = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++number)
        name = stem + u'-' + QString::number(number);
    return name;
}

namespace {
// The restored database, asked which files its rows name. An archive made while a killed
// program's leftovers hid a file holds rows for it but not its bytes: the old data's copy is
// then the only one.
class RestoredRows {
public:
    RestoredRows()
    {
        try {
            ConnectDatabase(connection_);
            open_ = true;
        } catch (const DbError &) {
            // Nothing can be asked; what the archive brought is taken as whole.
        }
    }

    bool NameMissingFile(const QString &name, const QString &data) const
    {
        if (!open_ || !IsDataFileName(name) || QFileInfo::exists(data + name) || QFileInfo(data + name).isSymLink())
            return false;
        try {
            return RowNamesFile(connection_, name);
        } catch (const DbError &) {
            return false;
        }
    }

private:
    mutable Connection connection_;
    bool open_ = false;
};
}

QStringList CarryOverFromOldData(const QString &old)
{
    const QString data = LocateData().folder + u'/';
    const RestoredRows restored;
    QString kept;
    bool everythingMoved = true;
    const QFileInfoList entries =
        QDir(old).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // What a backup packs came back from the archive, unless the archive lacked a file
        // that its rows name; the programs' own transient files belong to the old data they
        // were made for.
        if (entry.fileName().startsWith(kTransientPrefix) ||
            (IsPackedByBackup(entry) && !restored.NameMissingFile(entry.fileName(), data)))
            continue;
        if (MoveWithoutReplacing(entry.filePath(), data + entry.fileName()) == 0)
            continue;
        if (kept.isEmpty()) {
            kept = FreeKeptFolderName();
            if (!QDir().mkdir(kept))
                kept.clear();
        }
        if (kept.isEmpty() || MoveWithoutReplacing(entry.filePath(), kept + u'/' + entry.fileName()) != 0)
            everythingMoved = false;
    }
    QStringList keptFolders;
    if (!kept.isEmpty())
        keptFolders << kept;
    if (everythingMoved) {
        RemoveFolder(old);
        return keptFolders;
    }
    const QString keptWhole = FreeKeptFolderName();
    keptFolders << (MoveWithoutReplacing(old, keptWhole) == 0 ? keptWhole : old);
    return keptFolders;
}

void RecoverInterruptedRestore()
{
    const QString data = LocateData().folder;
    const RestoreRecords records = ReadRestoreRecords();
    if (data.isEmpty() || !records.begun)
        return;  // nothing that this program recorded, or nowhere to look for it
    const QStringList leftovers{RestoreAsideFolder(), RestoreStagingFolder()};
    const auto leftoverThat = [&leftovers](const auto &holds) {
        for (const QString &leftover : leftovers)
            if (holds(leftover))
                return leftover;
        return QString();
    };
    const auto oldData = [&] { return leftoverThat([&](const QString &path) { return records.IsOldData(path); }); };

    if (!IdentityOf(data)) {
        // A swap cut short between its renames: the old data goes back; only the staged
        // data, when it is all there is.
        QString back = oldData();
        if (back.isEmpty())
            back = leftoverThat([&](const QString &path) { return records.IsValidated(path); });
        if (!back.isEmpty())
            MoveWithoutReplacing(back, data);
    }
    if (!IdentityOf(data))
        return;  // nothing could be put in place: the records stay for the next start
    if (records.IsValidated(data) && !DatabaseOpensIn(data) && !oldData().isEmpty()) {
        // The archive's data, in place, does not open (its swap back failed): the old data
        // goes back, the archive's is kept aside. Until that is done both stay as they are.
        if (MoveWithoutReplacing(data, FreeKeptFolderName()) == 0)
            MoveWithoutReplacing(oldData(), data);
        if (!IdentityOf(data) || records.IsValidated(data))
            return;
    }
    for (const QString &leftover : leftovers) {
        if (records.IsOldData(leftover))
            CarryOverFromOldData(leftover);
        else if (records.IsStaged(leftover))
            RemoveFolder(leftover);
    }
    RemoveFolderBeingMade(records);
    ForgetFinishedRestore();
}
