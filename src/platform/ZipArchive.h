#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

struct zip;

// The zip archives of backup and restore, over libzip. Every failure throws DbError
// (ErrorNumber::FileIo unless the system gave a number of its own).

// Writes a new archive at `path` holding `files` (full paths), each under its file name
// alone, deflated at `level` (1 fastest to 9 smallest). The archive appears at `path`
// only complete: it is written to a temporary file in the same folder, synced, and renamed
// over `path`; a failure removes that temporary file and leaves whatever was at `path`.
// The temporary files of an earlier write that a kill cut short are removed first, as its
// record names them: the caller makes sure that no other write runs at once.
// While it is written, the temporary file's path is recorded in the application folder
// (ArchiveWriteRecordPath()), so that a start after a kill finds it wherever it is.
void WriteZipArchive(const QString &path, const QStringList &files, int level);

// The record of the archive being written: "archive.writing" in the application folder.
QString ArchiveWriteRecordPath();
// Removes the temporary files of a write that a kill cut short, as the record names them,
// and the record: the recorded name and libzip's own temporary made from it, nothing else.
void RemoveKilledArchiveWrite();

// An existing archive, opened read-only with libzip's consistency check, so a truncated
// or damaged directory is refused before anything is extracted.
class ZipReader {
public:
    struct Entry {
        // The name's bytes as stored: on Linux a file name is bytes.
        QByteArray name;
        std::uint64_t size = 0;
        // A plain file: not a folder, a link or another special file, as far as the
        // entry's system attributes tell.
        bool plainFile = true;
    };

    explicit ZipReader(const QString &path);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    const std::vector<Entry> &Entries() const { return entries_; }
    // What the entries (those that `counted` takes, when given) say they unpack to,
    // together; the largest value where the sum would pass it (an archive may claim any
    // sizes).
    std::uint64_t DeclaredSize(const std::function<bool(const Entry &)> &counted = {}) const;

    // Writes entry `index` into the new file `target` (never replacing one), readable and
    // writable by its owner; its length and CRC must match the archive's, and no more than
    // its declared length is written. A failed extraction removes the partial file.
    void Extract(std::size_t index, const QString &target) const;

private:
    zip *archive_ = nullptr;
    std::vector<Entry> entries_;
};
