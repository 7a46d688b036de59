#include "IncomingDataFile.h"

#include "DataFiles.h"
#include "core/Database.h"
#include "FileCopy.h"
#include "TransientNames.h"
#include "VersionSteps.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/DurableFile.h"
#include "platform/FolderSwap.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
DbError TakenName(const QString &name)
{
    return DbError(ErrorNumber::FileExists, QStringLiteral("%1 already exists.").arg(name));
}

// A commit that failed without a rollback seen to end it: committed exactly where the row is
// there (a number's file is never named by another row). Still in doubt when the database
// cannot tell; the next repair asks again.
Transaction::Ending EndingByTheRow(const QString &name) noexcept
{
    try {
        return RowNamesFile(gcnDB, name) ? Transaction::Ending::Committed : Transaction::Ending::RolledBack;
    } catch (...) {
        return Transaction::Ending::InDoubt;
    }
}

// The naming record of a move: the file's size, by which the repair knows the file it made.
void WriteNamingRecord(const QString &record, qint64 size)
{
    const QByteArray path = DataFilePathBytes(record);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw SystemFailure(errno);
    const QByteArray text = QByteArray::number(size);
    const bool written = ::write(fd, text.constData(), std::size_t(text.size())) == text.size();
    const int failure = errno;
    ::close(fd);
    if (!written) {
        RemoveFromDataFolder(record);
        throw SystemFailure(failure);
    }
}
}

std::unique_ptr<StagedFile> StagedFile::Write(const QString &extension,
                                              const std::function<bool(const QString &stagedPath)> &write)
{
    std::unique_ptr<StagedFile> file(new StagedFile);
    // The name taken before anything is written: two programs staging at once never meet.
    const QString id = UnderFreeTransientId(
        [](const QString &staging) { CreateNewDataFile(staging, 0666); },
        [&extension](const QString &id) { return StagingName(id, extension); });
    file->name_ = StagingName(id, extension);
    if (!write(DataFolder() + file->name_))
        return nullptr;
    return file;
}

StagedFile::~StagedFile() { RemoveFromDataFolder(name_); }

std::unique_ptr<IncomingDataFile> StagedFile::CopyIn() const { return IncomingDataFile::CopyOf(DataFolder() + name_); }

std::unique_ptr<IncomingDataFile> IncomingDataFile::CopyOf(const QString &source)
{
    std::unique_ptr<IncomingDataFile> file(new IncomingDataFile);
    file->id_ = UnderFreeTransientId(
        [&](const QString &temporary) { file->size_ = CopyToNewFile(source, DataFolder() + temporary); }, IncomingName);
    file->temporary_ = IncomingName(file->id_);
    // Synced, or where the file system journals in order only its bytes written: its size
    // and its names are then left to the commit of the transaction that names it, whose one
    // sync of the data folder's names serves every file it names.
    if (!WriteOutFile(DataFolder() + file->temporary_))
        throw SystemFailure(errno);
    return file;
}

std::unique_ptr<IncomingDataFile> IncomingDataFile::LinkOf(const QString &dataFileName)
{
    if (!IsDataFileName(dataFileName))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 is no name for a data file.").arg(dataFileName));
    std::unique_ptr<IncomingDataFile> file(new IncomingDataFile);
    const QByteArray source = DataFilePathBytes(dataFileName);
    bool linked = true;
    file->id_ = UnderFreeTransientId([&](const QString &temporary) {
        if (::link(source.constData(), DataFilePathBytes(temporary).constData()) == 0)
            return;
        if (errno == EEXIST)
            throw DbError(ErrorNumber::FileExists, temporary);
        if (errno == ENOENT)
            throw DbError(ErrorNumber::FileNotFound, SystemErrorText(ENOENT));
        linked = false;
    }, IncomingName);
    if (!linked)
        return CopyOf(DataFolder() + dataFileName);
    file->temporary_ = IncomingName(file->id_);
    const auto status = DataFileStatus(file->temporary_);
    if (!status)
        throw SystemFailure(errno);
    file->size_ = status->st_size;
    return file;
}

IncomingDataFile::~IncomingDataFile()
{
    Transaction::Ending ending = ending_ ? *ending_ : Transaction::Ending::RolledBack;
    if (ending == Transaction::Ending::InDoubt && !name_.isEmpty())
        ending = EndingByTheRow(name_);
    if (ending == Transaction::Ending::Open || ending == Transaction::Ending::InDoubt)
        return;
    // The final name first: a kill in between leaves the temporary that records it.
    if (ending == Transaction::Ending::RolledBack)
        RemoveFromDataFolder(name_);
    RemoveFromDataFolder(temporary_);
    RemoveFromDataFolder(namingRecord_);
}

void IncomingDataFile::GiveName(const QString &name, Transaction &transaction)
{
    if (!IsDataFileName(name))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 is no name for a data file.").arg(name));
    transaction.RequireDurable();
    // The temporary records the name before it is given, so the repair judges that one
    // name alone, never another link to the same file (a user's own of a held scan).
    const QString recording = IncomingNamedName(id_, name);
    if (!RenameInDataFolder(temporary_, recording, NameSync::Later))
        throw SystemFailure(errno);
    temporary_ = recording;
    ending_ = transaction.EndingWatch();
    transaction.NamesChangedIn(DataFolder());
    // Names are given again (a held scan's number, a document's id): a step left on the
    // file that had this name would otherwise be settled on the new one.
    ClearLeftoverVersionStep(transaction, name);
    LinkWithoutReplacing(name);
    name_ = name;
}

void IncomingDataFile::WithdrawName()
{
    RemoveFromDataFolder(name_);
    RemoveFromDataFolder(namingRecord_);
    name_.clear();
    namingRecord_.clear();
}

void IncomingDataFile::LinkWithoutReplacing(const QString &name)
{
    if (::link(DataFilePathBytes(temporary_).constData(), DataFilePathBytes(name).constData()) == 0)
        return;
    if (errno == EEXIST)
        throw TakenName(name);
    if (!LinksUnsupported(errno))
        throw SystemFailure(errno);
    MoveWithoutReplacing(name);
}

// A file system without links (FAT, exFAT) moves the file to its name instead, never
// replacing one. The temporary's name is gone then, so a record of the move is made first.
void IncomingDataFile::MoveWithoutReplacing(const QString &name)
{
    const QString record = NamingRecordName(id_, name);
    WriteNamingRecord(record, size_);
    // Where even a rename cannot refuse a taken name, only the other writer's transaction
    // could create it, and this one holds the write lock.
    if (const int failure = ::MoveWithoutReplacing(DataFilePathBytes(temporary_), DataFilePathBytes(name))) {
        RemoveFromDataFolder(record);
        throw failure == EEXIST ? TakenName(name) : SystemFailure(failure);
    }
    temporary_.clear();
    namingRecord_ = record;
}
