#pragma once

#include <QFile>
#include <QString>

#include <optional>
#include <sys/stat.h>

// The file operations that Qt would do by its own file name codec, done by the name's bytes
// (FileNameBytes.h) instead, so that a path holding a name that is no UTF-8 reaches the
// file it names. Links are followed, StatusOf aside.

// Whether a link that `path` ends in is taken for what it leads to (stat) or for itself (lstat).
enum class Links { Follow, AsThemselves };
// What the system tells of the entry `path` names; nothing, errno set, where it names none.
std::optional<struct stat> StatusOf(const QString &path, Links links);

// The process's current folder.
QString CurrentFolder();
// Opens `file` for reading on the file `path` names.
bool OpenToRead(QFile &file, const QString &path);
// Opens `file` for writing on the file `path` names, made when missing, emptied when there.
bool OpenToWrite(QFile &file, const QString &path);
bool PathExists(const QString &path);
bool IsPlainFile(const QString &path);
// The size of a plain file; -1 for anything else, or nothing.
qint64 PlainFileSize(const QString &path);
bool IsFolder(const QString &path);
// Makes the folder and those it lies in that are missing; true when it is a folder at the end.
bool MakeFolderPath(const QString &path);
// Makes one new folder in an existing one; false when the name is taken or the parent missing.
bool MakeNewFolder(const QString &path);
