#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class IncomingDataFile;

// A new file made whole in a staging folder outside the data folder, before its number is
// taken: the database is not held while a page downloads or an image is encoded.
class StagedFile {
public:
    // Null when `write` reports a failure; throws DbError (FileIo) when no staging folder can be
    // made. `extension` (".tif", ".htm", ...) tells `write` the file's format.
    static std::unique_ptr<StagedFile> Write(const QString &extension,
                                             const std::function<bool(const QString &stagedPath)> &write);

    // The file copied into the data folder, still without its final name. Throws DbError.
    std::unique_ptr<IncomingDataFile> CopyIn() const;

private:
    QTemporaryDir staging_;
    QString path_;
};

// A new document's or held item's file on its way into the data folder. It is copied in
// under a hidden temporary name before the write transaction begins, however long that
// takes, so that the transaction itself only takes the number, gives the file its final
// name and writes the row: it lasts milliseconds whatever the file's size.
//
// The final name is a second link to the same file; the temporary name goes once the row
// is committed. A kill at any moment therefore leaves either nothing but the temporary, or
// the temporary beside its final name, which the next start's repair tells apart by whether
// a committed row names the final name.
class IncomingDataFile {
public:
    // Copies `source` in. Throws DbError (FileNotFound for a source that cannot be read,
    // FileIo for a copy that fails; nothing is left behind).
    static std::unique_ptr<IncomingDataFile> CopyOf(const QString &source);
    // A file of the data folder (a held scan) taken in under a new name: linked where the
    // file system can, since the bytes stay as they are, else copied.
    static std::unique_ptr<IncomingDataFile> LinkOf(const QString &dataFileName);

    // Removes the temporary name and, unless Keep() ran, the final name it was given.
    ~IncomingDataFile();
    IncomingDataFile(const IncomingDataFile &) = delete;
    IncomingDataFile &operator=(const IncomingDataFile &) = delete;

    qint64 Size() const { return size_; }

    // Inside the write transaction: the file under `name` in the data folder, never
    // replacing a file. The row stores exactly FileName() afterwards. Throws DbError
    // (FileExists when the name is taken, FileIo for a name that IsDataFileName refuses).
    void GiveName(const QString &name);
    const QString &FileName() const { return name_; }

    // Once the row is committed: the file stays under its final name alone.
    void Keep();

private:
    IncomingDataFile() = default;
    QString temporary_;
    QString name_;
    qint64 size_ = 0;
    bool kept_ = false;
};

// Whether `name` is one of the temporary names that IncomingDataFile gives.
bool IsIncomingName(const QString &name);

// Writes everything of the data folder's file system to disk: the files a transaction is
// about to name are there before its commit, once for a whole batch. Throws DbError (FileIo).
void SyncDataFolder();
