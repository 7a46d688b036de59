#pragma once

#include <QString>

// The files of the data folder: document files, held files and work files, flat beside
// the database. Every writer and every remover of such a file goes through here.

// Whether `name` may be created or removed in the data folder: a plain file name (no
// "/" or "\", not "." or ".."), and none of the database's own files, whatever the case.
bool IsDataFileName(const QString &name);

// Deletes a file of the data folder if it is there and `name` passes IsDataFileName;
// anything else is left alone. Nothing is reported: a file that cannot be deleted stays.
void DeleteDataFile(const QString &name);

// Whether the data folder holds an entry of exactly this name: one stat, however many
// files the folder holds.
bool DataFileExists(const QString &name);

// A source file copied into the data folder for a row that its transaction is about to
// write. The copy never replaces a file: a name already taken is refused. Unless Keep()
// is called once the row is committed, the destructor removes the copy again, and only
// the copy: the caller's rollback path leaves the data folder as it found it.
class DataFileCopy {
public:
    // Throws DbError (FileExists when `name` is taken, FileIo for a name that
    // IsDataFileName refuses or a copy that fails; a half-written copy is removed).
    DataFileCopy(const QString &source, const QString &name);
    ~DataFileCopy();
    DataFileCopy(const DataFileCopy &) = delete;
    DataFileCopy &operator=(const DataFileCopy &) = delete;

    void Keep() { kept_ = true; }
    QString Path() const;
    // The bytes copied: the copy's size, without asking the file system again.
    qint64 Size() const { return size_; }

private:
    QString name_;
    qint64 size_ = 0;
    bool kept_ = false;
};
