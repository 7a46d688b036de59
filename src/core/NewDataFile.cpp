#include "NewDataFile.h"

#include "DataFiles.h"
#include "Database.h"
#include "FileCopy.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/FolderSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kIncomingPrefix = kTransientPrefix + QStringLiteral("incoming-");

DbError SystemFailure(int number) { return DbError(ErrorNumber::FileIo, QString::fromLocal8Bit(std::strerror(number))); }

// A temporary name that no number can take: hidden, and random, so that two programs
// bringing files in at once never meet.
QString TemporaryName()
{
    return kIncomingPrefix + QString::number(QRandomGenerator::system()->generate64(), 36);
}

// Runs `create` with fresh temporary names until one is free; returns that name.
QString UnderFreeTemporaryName(const std::function<void(const QString &name)> &create)
{
    for (int attempt = 0;; ++attempt) {
        const QString name = TemporaryName();
        try {
            create(name);
            return name;
        } catch (const DbError &error) {
            if (error.number != ErrorNumber::FileExists || attempt == 100)
                throw;
        }
    }
}

// A second name for the file, never replacing one. A file system without links (FAT,
// exFAT) moves the file to its name instead, still never replacing: a kill then leaves
// the final name without its temporary, a stray file that new numbers pass over.
int LinkWithoutReplacing(const QByteArray &from, const QByteArray &to, bool &moved)
{
    moved = false;
    if (::link(from.constData(), to.constData()) == 0)
        return 0;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS)
        return errno;
    moved = true;
    // Where even a rename cannot refuse a taken name, only the other writer's transaction
    // could create it, and this one holds the write lock.
    return MoveWithoutReplacing(from, to);
}
}

std::unique_ptr<StagedFile> StagedFile::Write(const QString &extension,
                                              const std::function<bool(const QString &stagedPath)> &write)
{
    auto file = std::make_unique<StagedFile>();
    if (!file->staging_.isValid())
        throw DbError(ErrorNumber::FileIo, file->staging_.errorString());
    file->path_ = file->staging_.filePath(QStringLiteral("new") + extension);
    if (!write(file->path_))
        return nullptr;
    return file;
}

std::unique_ptr<IncomingDataFile> StagedFile::CopyIn() const { return IncomingDataFile::CopyOf(path_); }

std::unique_ptr<IncomingDataFile> IncomingDataFile::CopyOf(const QString &source)
{
    std::unique_ptr<IncomingDataFile> file(new IncomingDataFile);
    file->temporary_ = UnderFreeTemporaryName(
        [&](const QString &name) { file->size_ = CopyToNewFile(source, DataFolder() + name); });
    return file;
}

std::unique_ptr<IncomingDataFile> IncomingDataFile::LinkOf(const QString &dataFileName)
{
    if (!IsDataFileName(dataFileName))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 is no name for a data file.").arg(dataFileName));
    std::unique_ptr<IncomingDataFile> file(new IncomingDataFile);
    const QByteArray source = DataFilePathBytes(dataFileName);
    bool linked = true;
    file->temporary_ = UnderFreeTemporaryName([&](const QString &name) {
        if (::link(source.constData(), DataFilePathBytes(name).constData()) == 0)
            return;
        if (errno == EEXIST)
            throw DbError(ErrorNumber::FileExists, name);
        if (errno == ENOENT)
            throw DbError(ErrorNumber::FileNotFound, QString::fromLocal8Bit(std::strerror(ENOENT)));
        linked = false;
    });
    if (!linked) {
        file->temporary_.clear();
        return CopyOf(DataFolder() + dataFileName);
    }
    struct stat status {};
    if (::stat(DataFilePathBytes(file->temporary_).constData(), &status) != 0)
        throw SystemFailure(errno);
    file->size_ = status.st_size;
    return file;
}

IncomingDataFile::~IncomingDataFile()
{
    if (!kept_ && !name_.isEmpty())
        ::unlink(DataFilePathBytes(name_).constData());
    if (!temporary_.isEmpty())
        ::unlink(DataFilePathBytes(temporary_).constData());
}

void IncomingDataFile::GiveName(const QString &name)
{
    if (!IsDataFileName(name))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 is no name for a data file.").arg(name));
    bool moved = false;
    if (const int failure = LinkWithoutReplacing(DataFilePathBytes(temporary_), DataFilePathBytes(name), moved))
        throw failure == EEXIST ? DbError(ErrorNumber::FileExists, QStringLiteral("%1 already exists.").arg(name))
                                : SystemFailure(failure);
    if (moved)
        temporary_.clear();
    name_ = name;
}

void IncomingDataFile::Keep()
{
    kept_ = true;
    if (!temporary_.isEmpty())
        ::unlink(DataFilePathBytes(temporary_).constData());
    temporary_.clear();
}

bool IsIncomingName(const QString &name) { return name.startsWith(kIncomingPrefix); }

void SyncDataFolder()
{
    const int fd = ::open(QFile::encodeName(DataFolder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw SystemFailure(errno);
    const bool synced = ::syncfs(fd) == 0;
    const int failure = errno;
    ::close(fd);
    if (!synced)
        throw SystemFailure(failure);
}
