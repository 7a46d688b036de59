#include "DataFileReplacement.h"

#include "DataFiles.h"
#include "Database.h"
#include "TransientNames.h"
#include "platform/AppFolder.h"
#include "platform/DurableFile.h"
#include "platform/FilesByBytes.h"
#include "platform/FolderListing.h"


#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
bool SameVersion(const std::optional<struct stat> &a, const std::optional<struct stat> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->st_dev == b->st_dev && a->st_ino == b->st_ino && a->st_size == b->st_size &&
           a->st_mtim.tv_sec == b->st_mtim.tv_sec && a->st_mtim.tv_nsec == b->st_mtim.tv_nsec;
}

DbError Changed(const QString &fileName)
{
    return DbError(ErrorNumber::FileIo, QStringLiteral("%1 was changed by another program meanwhile.").arg(fileName));
}
}

bool RecordedNotInPlace(Connection &connection, const QString &file, qint64 versionSize, qint64 sizeInPlace)
{
    return versionSize != sizeInPlace && RowNamesFile(connection, file, versionSize);
}

DataFileVersion::DataFileVersion(const QString &fileName) : fileName_(fileName), found_(DataFileStatus(fileName)) {}

void DataFileVersion::CheckUnchanged(Connection &connection, const QString &ownVersion) const
{
    const auto now = DataFileStatus(fileName_);
    if (!SameVersion(found_, now))
        throw Changed(fileName_);
    // A row that records the size in place leaves no other version to come; only where none
    // does is the folder read for one.
    if (now && !RowNamesFile(connection, fileName_, now->st_size) &&
        AnotherVersionRecorded(connection, ownVersion, now->st_size))
        throw Changed(fileName_);
}

bool DataFileVersion::AnotherVersionRecorded(Connection &connection, const QString &ownVersion,
                                             qint64 sizeInPlace) const
{
    QStringList names;
    ReadFolder(DataFolder(), &names, nullptr);
    for (const QString &name : std::as_const(names)) {
        const TransientName version = ParseTransientName(name);
        if (version.kind != TransientKind::Replacement || version.file != fileName_ || name == ownVersion)
            continue;
        const auto status = DataFileStatus(name);
        if (status && RecordedNotInPlace(connection, fileName_, status->st_size, sizeInPlace))
            return true;
    }
    return false;
}

DataFileReplacement::DataFileReplacement(const QString &fileName, const std::function<void(const QString &path)> &write)
    : fileName_(fileName), found_(fileName)
{
    if (!IsDataFileName(fileName))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 is no name for a data file.").arg(fileName));
    const auto nameOf = [&fileName](const QString &id) { return ReplacementNameOf(id, fileName); };
    const QString id = UnderFreeTransientId(
        [&write](const QString &replacement) {
            if (write)
                write(DataFolder() + replacement);
            else
                CreateNewDataFile(replacement, 0600);
        },
        nameOf);
    replacement_ = nameOf(id);
}

DataFileReplacement::~DataFileReplacement()
{
    const Transaction::Ending ending = ending_ ? *ending_ : Transaction::Ending::RolledBack;
    if (!named_ && ending == Transaction::Ending::RolledBack)
        RemoveFromDataFolder(replacement_);
}

QString DataFileReplacement::Path() const { return DataFolder() + replacement_; }

qint64 DataFileReplacement::Synced() const
{
    if (!SyncFile(Path()))
        throw SystemFailure(errno);
    return PlainFileSize(Path());
}

void DataFileReplacement::RecordedIn(const Transaction &transaction)
{
    transaction.RequireDurable();
    ending_ = transaction.EndingWatch();
    found_.CheckUnchanged(gcnDB, replacement_);
}

void DataFileReplacement::TakeName()
{
    if (!RenameInDataFolder(replacement_, fileName_, NameSync::Now))
        throw NotInPlaceYet(ErrorNumber::FileIo,
                            QStringLiteral("The new version of %1 is saved, but it could not take the file's place yet "
                                           "(%2). Vobix puts it there at its next start with no other program "
                                           "running, or at the next backup; until then it cannot be saved again.")
                                .arg(fileName_, SystemErrorText(errno)));
    named_ = true;
}
