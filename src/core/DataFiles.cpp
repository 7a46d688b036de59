#include "DataFiles.h"

#include "Database.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {
// How long one reading of the data folder may serve. Another program's new file moves the
// folder's mtime at once where timestamps are fine-grained; where they tick coarsely (FAT:
// two seconds; a share: the server's clock) it can come without moving it, and is then
// seen once the reading is this old.
constexpr std::chrono::seconds kReadingLifetime{2};

std::string EncodedDataFolder() { return QFile::encodeName(DataFolder()).toStdString(); }

// The part of a name before its first ".": the number that "number" and
// "number.any.extension" alike take.
std::string NumberPart(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

// The number parts of the data folder's names as last read. Reading a hundred thousand
// names takes tens of milliseconds, so a reading serves every new number while the
// folder's stat is still the one taken with it.
struct FolderReading {
    std::string folder;
    dev_t device = 0;
    ino_t inode = 0;
    timespec mtime{};
    std::chrono::steady_clock::time_point readAt;
    bool complete = false;
    std::unordered_set<std::string> numbers;

    bool Shows(const std::string &path, const struct stat &status) const
    {
        return complete && path == folder && status.st_dev == device && status.st_ino == inode &&
               status.st_mtim.tv_sec == mtime.tv_sec && status.st_mtim.tv_nsec == mtime.tv_nsec &&
               std::chrono::steady_clock::now() - readAt < kReadingLifetime;
    }

    // `status` is taken before the names are read, so that a file added meanwhile leaves
    // the folder with another mtime than the recorded one.
    void Read(const std::string &path, const struct stat &status)
    {
        folder = path;
        device = status.st_dev;
        inode = status.st_ino;
        mtime = status.st_mtim;
        readAt = std::chrono::steady_clock::now();
        numbers.clear();
        complete = false;
        // Names only: no file is opened or stat'ed.
        DIR *directory = ::opendir(path.c_str());
        if (!directory)
            return;
        for (;;) {
            errno = 0;  // how readdir tells an error from the end
            const dirent *entry = ::readdir(directory);
            if (!entry)
                break;
            numbers.insert(NumberPart(entry->d_name));
        }
        complete = errno == 0;
        ::closedir(directory);
    }
};

FolderReading gReading;

bool ReadingIsCurrent()
{
    const std::string folder = EncodedDataFolder();
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && gReading.Shows(folder, status);
}

// This program's new file, created while the reading was current: the reading takes it
// and the mtime it left, so that an import does not read the folder again for each file.
// Another program's file created in the same instant goes unseen for the reading's
// lifetime, as on a coarse mtime; the exclusive create keeps it from being replaced.
void TakeIntoReading(const QString &name)
{
    struct stat status {};
    if (::stat(gReading.folder.c_str(), &status) == 0) {
        gReading.mtime = status.st_mtim;
        gReading.numbers.insert(NumberPart(QFile::encodeName(name).toStdString()));
    }
}

// Copies the whole of `in` into the new, empty `out`. The kernel copies without bringing
// the bytes through this program where the file systems allow it (a copy of many files
// costs little more than `cp`); elsewhere the bytes are read and written.
bool CopyContent(QFile &in, QFile &out)
{
    const int from = in.handle(), to = out.handle();
    constexpr size_t kChunk = 1 << 30;
    for (bool first = true;; first = false) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, kChunk, 0);
        if (copied == 0)
            return true;
        if (copied > 0)
            continue;
        // Not between these file systems (nothing copied yet): the plain way.
        if (first && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            break;
        return false;
    }
    constexpr qint64 kBuffer = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kBuffer);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    return in.error() == QFileDevice::NoError && out.flush();
}
}

bool IsDataFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\'))
        return false;
    // Removing the journal of an open database would lose its last commits.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        if (name.compare(kDatabaseFileName + suffix, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

void DeleteDataFile(const QString &name)
{
    if (IsDataFileName(name))
        QFile::remove(DataFolder() + name);
}

bool DataFileExistsFor(const QString &number)
{
    const std::string folder = EncodedDataFolder();
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        return false;
    if (!gReading.Shows(folder, status))
        gReading.Read(folder, status);
    return gReading.numbers.contains(QFile::encodeName(number).toStdString());
}

DataFileCopy::DataFileCopy(const QString &source, const QString &name)
{
    if (!IsDataFileName(name))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 is no name for a data file.").arg(name));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(ErrorNumber::FileNotFound, in.errorString());
    QFile out(DataFolder() + name);
    const bool readingWasCurrent = ReadingIsCurrent();
    // NewOnly is an exclusive create: a file that appears meanwhile is not replaced either.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (out.exists()) {
            // A file the reading may have missed: the next number comes from a new one.
            gReading.complete = false;
            throw DbError(ErrorNumber::FileExists, QStringLiteral("%1 already exists.").arg(name));
        }
        throw DbError(ErrorNumber::FileIo, out.errorString());
    }
    if (readingWasCurrent)
        TakeIntoReading(name);
    name_ = name;
    const bool written = CopyContent(in, out);
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
        DeleteDataFile(name_);
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 could not be copied.").arg(source));
    }
}

QString DataFileCopy::Path() const { return DataFolder() + name_; }

DataFileCopy::~DataFileCopy()
{
    if (!kept_)
        DeleteDataFile(name_);
}
