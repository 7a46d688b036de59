#include "ZipArchive.h"

#include "AppFolder.h"
#include "DbError.h"
#include "DurableFile.h"
#include "FileNameBytes.h"
#include "FilesByBytes.h"
#include "FolderListing.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void ThrowFileError(const QString &description, int number = ErrorNumber::FileIo)
{
    throw DbError(number, description);
}

[[noreturn]] void ThrowZipError(zip_t *archive, const QString &what)
{
    throw DbError(ErrorNumber::FileIo, what + QStringLiteral(": ") + QString::fromLocal8Bit(zip_strerror(archive)));
}

QString ErrorText(int code)
{
    zip_error_t reason;
    zip_error_init_with_code(&reason, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&reason));
    zip_error_fini(&reason);
    return text;
}

// The temporary file of a write, and libzip's own beside it ("<temporary>.XXXXXX"), which a
// kill can leave as well: only names made from the recorded one, never a user's file that
// merely looks like them.
void RemoveWriteTemporaries(const QFileInfo &temporary)
{
    const QString folder = temporary.absolutePath() + u'/';
    ::unlink(FileNameBytes(folder + temporary.fileName()).constData());
    const QRegularExpression libzips(QStringLiteral("^") + QRegularExpression::escape(temporary.fileName()) +
                                     QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    QStringList names;
    ReadFolder(folder, &names, nullptr);
    for (const QString &name : names)
        if (libzips.match(name).hasMatch())
            ::unlink(FileNameBytes(folder + name).constData());
}

void ForgetArchiveWrite() { ::unlink(FileNameBytes(ArchiveWriteRecordPath()).constData()); }

QByteArray RandomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, Qt::Uninitialized);
    for (char &letter : suffix)
        letter = letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)];
    return suffix;
}

// Creates the hidden temporary file beside the archive, its path recorded durably first,
// so that a start after a kill removes it even when no later backup goes to that path.
// Returns its path, the file closed.
QByteArray CreateRecordedTemporary(const QFileInfo &target)
{
    const QByteArray stem = FileNameBytes(target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.');
    for (;;) {
        const QByteArray temporary = stem + RandomSuffix();
        if (!WriteFileDurably(ArchiveWriteRecordPath(), temporary))
            ThrowFileError(QStringLiteral("Cannot record the archive's temporary file in ") + ArchiveWriteRecordPath());
        // An ordinary file of its user, as the umask makes it.
        const int fd = ::open(temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return temporary;
        }
        if (errno != EEXIST) {
            const int number = errno;
            ForgetArchiveWrite();
            ThrowFileError(QStringLiteral("Cannot create a file in %1: %2")
                               .arg(target.absolutePath(), SystemErrorText(number)),
                           number);
        }
    }
}
}

QString ArchiveWriteRecordPath() { return AppFolder() + QStringLiteral("/archive.writing"); }

void RemoveKilledArchiveWrite()
{
    QFile record;
    if (!OpenToRead(record, ArchiveWriteRecordPath()))
        return;
    const QFileInfo temporary(FileNameFromBytes(record.readAll()));
    record.close();
    // Only a name of our own making: the record may be damaged, never a user's file removed.
    static const QRegularExpression ours(QStringLiteral("^\\..+\\.[A-Za-z0-9]{6}$"));
    if (temporary.isAbsolute() && ours.match(temporary.fileName()).hasMatch())
        RemoveWriteTemporaries(temporary);
    ForgetArchiveWrite();
}

void WriteZipArchive(const QString &path, const QStringList &files, int level)
{
    const QFileInfo target(path);
    const QByteArray finalPath = FileNameBytes(target.absoluteFilePath());
    // An earlier write to any path that a kill cut short, as its record names it.
    RemoveKilledArchiveWrite();
    // A hidden name beside the archive: the same file system, so the rename is atomic.
    const QByteArray temporary = CreateRecordedTemporary(target);
    auto removeTemporary = [&temporary] {
        ::unlink(temporary.constData());
        ForgetArchiveWrite();
    };

    int error = 0;
    zip_t *archive = zip_open(temporary.constData(), ZIP_TRUNCATE, &error);
    if (!archive) {
        removeTemporary();
        ThrowFileError(QStringLiteral("Cannot begin the archive: ") + ErrorText(error));
    }
    try {
        for (const QString &file : files) {
            zip_source_t *source = zip_source_file(archive, FileNameBytes(file).constData(), 0, 0);
            if (!source)
                ThrowZipError(archive, file);
            const QByteArray name = FileNameBytes(QFileInfo(file).fileName());
            const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_GUESS);
            if (index < 0) {
                zip_source_free(source);
                ThrowZipError(archive, file);
            }
            // A plain file of its owner, whatever its mode here: restored files are writable.
            if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level)) != 0 ||
                zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                 zip_uint32_t(S_IFREG | 0644) << 16) != 0)
                ThrowZipError(archive, file);
        }
        // The files are read here, while the archive is written.
        if (zip_close(archive) != 0)
            ThrowZipError(archive, QStringLiteral("Cannot write the archive"));
    } catch (const DbError &) {
        zip_discard(archive);
        removeTemporary();
        throw;
    }
    if (!SyncFile(FileNameFromBytes(temporary)) || ::rename(temporary.constData(), finalPath.constData()) != 0) {
        const int number = errno;
        removeTemporary();
        ThrowFileError(QStringLiteral("Cannot put the archive in place: ") + SystemErrorText(number),
                       number);
    }
    SyncFolderNames(target.absolutePath());
    ForgetArchiveWrite();
}

ZipReader::ZipReader(const QString &path)
{
    int error = 0;
    archive_ = zip_open(FileNameBytes(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive_) {
        ThrowFileError(QStringLiteral("Cannot open the archive: ") + ErrorText(error));
    }
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char *name = zip_get_name(archive_, zip_uint64_t(index), ZIP_FL_ENC_RAW);
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (!name || zip_stat_index(archive_, zip_uint64_t(index), 0, &stat) != 0 ||
            zip_file_get_external_attributes(archive_, zip_uint64_t(index), 0, &system, &attributes) != 0) {
            zip_discard(archive_);
            ThrowFileError(QStringLiteral("Cannot read the archive's entries."));
        }
        Entry entry;
        entry.name = QByteArray(name);
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        constexpr zip_uint32_t kDosFolder = 0x10;
        if (attributes & kDosFolder)
            entry.plainFile = false;
        if (system == ZIP_OPSYS_UNIX) {
            const mode_t type = (attributes >> 16) & S_IFMT;
            if (type != 0 && type != S_IFREG)
                entry.plainFile = false;
        }
        entries_.push_back(entry);
    }
}

ZipReader::~ZipReader()
{
    if (archive_)
        zip_discard(archive_);
}

std::uint64_t ZipReader::DeclaredSize(const std::function<bool(const Entry &)> &counted) const
{
    std::uint64_t total = 0;
    for (const Entry &entry : entries_)
        if ((!counted || counted(entry)) && __builtin_add_overflow(total, entry.size, &total))
            return std::numeric_limits<std::uint64_t>::max();
    return total;
}

void ZipReader::Extract(std::size_t index, const QString &target) const
{
    const Entry &entry = entries_.at(index);
    zip_file_t *source = zip_fopen_index(archive_, index, 0);
    if (!source)
        ThrowZipError(archive_, QString::fromLocal8Bit(entry.name));
    const QByteArray targetPath = FileNameBytes(target);
    const int fd = ::open(targetPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int number = errno;
        zip_fclose(source);
        ThrowFileError(QStringLiteral("Cannot create %1: %2").arg(target, SystemErrorText(number)),
                       number);
    }
    QString failure;
    std::uint64_t written = 0;
    constexpr std::size_t kChunk = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        // libzip checks the CRC when the entry has been read to its end.
        const zip_int64_t got = zip_fread(source, buffer.get(), kChunk);
        if (got < 0) {
            failure = QString::fromLocal8Bit(zip_file_strerror(source));
            break;
        }
        if (got == 0)
            break;
        // libzip gives what the entry's bytes unpack to, whatever its size says: an entry
        // that holds more would fill the disk past the room that its size was checked for.
        if (std::uint64_t(got) > entry.size - written) {
            failure = QStringLiteral("the entry holds more than the %1 bytes it declares").arg(entry.size);
            break;
        }
        for (zip_int64_t done = 0; done < got;) {
            const ssize_t put = ::write(fd, buffer.get() + done, std::size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                failure = SystemErrorText(errno);
                break;
            }
            done += put;
        }
        if (!failure.isEmpty())
            break;
        written += std::uint64_t(got);
    }
    if (failure.isEmpty() && written != entry.size)
        failure = QStringLiteral("the entry holds %1 of the %2 bytes it declares").arg(written).arg(entry.size);
    if (zip_fclose(source) != 0 && failure.isEmpty())
        failure = QStringLiteral("the entry is damaged");
    if (::close(fd) != 0 && failure.isEmpty())
        failure = SystemErrorText(errno);
    if (!failure.isEmpty()) {
        ::unlink(targetPath.constData());
        ThrowFileError(QStringLiteral("Cannot extract %1: %2").arg(QString::fromLocal8Bit(entry.name), failure));
    }
}
