#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What must survive a power cut or a kill goes to disk through here, by the names' bytes
// (FileNameBytes.h). Each returns false, errno set, where the system refused.

// Syncs the file `path`: its bytes are on disk.
bool SyncFile(const QString &path);
// Syncs the entries of `folder`: the names created, renamed or removed in it.
bool SyncFolderNames(const QString &folder);
// Syncs every file of the file system that holds `folder` (syncfs): many files written
// are on disk after one call. It waits for everything pending there, other programs'
// writes included.
bool SyncFileSystemOf(const QString &folder);

// Small records that must survive a crash or a kill: a program that is cut short leaves
// them for the next start, which reads what it has to finish or clear.
// Writes `bytes` as the whole file at `path`, then syncs the file and its folder. False
// when any step failed; a record cut short by a kill is shorter than `bytes`.
bool WriteFileDurably(const QString &path, const QByteArray &bytes);

// The sync SyncFileSystemOf makes: syncfs on the folder's descriptor, 0 or -1 with errno
// set. Tests put one here that fails; an empty one restores the real call.
using FileSystemSync = std::function<int(int folder)>;
void SetFileSystemSync(FileSystemSync sync);
