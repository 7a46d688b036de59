#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// What must survive a power cut or a kill goes to disk through here, by the names' bytes
// (FileNameBytes.h). Each returns false, errno set, where the system refused.

// Syncs the file `path`: its bytes are on disk. Only the file itself: another program's
// writes elsewhere on the file system are not waited for.
bool SyncFile(const QString &path);
// Syncs every file of `paths` as SyncFile does, many at once: the disk's journal takes the
// syncs made together in one commit, where one after another each waits for its own. False,
// errno set, at the first that failed; those not begun by then are left.
bool SyncFiles(const QStringList &paths);
// Syncs the entries of `folder`: the names created, renamed or removed in it.
bool SyncFolderNames(const QString &folder);

// Makes the file `path` durable by the next sync made after it on the same file system,
// such as SyncFolderNames once a name has changed in that folder. Where the file system is
// mounted with a journal that commits every change in the order made (ext3 and ext4 with
// data=ordered, XFS), only its bytes are written and waited for: that next sync's journal
// commit holds its size and blocks, so a batch of files pays for one commit rather than one
// a file. Anywhere else, or where the mount cannot be told (ext2, ext4 made without a
// journal, others), the file is synced whole, as SyncFile does; callers make many at once
// on threads of their own.
bool WriteOutFile(const QString &path);

// Small records that must survive a crash or a kill: a program that is cut short leaves
// them for the next start, which reads what it has to finish or clear.
// Writes `bytes` as the whole file at `path`, then syncs the file and its folder. False
// when any step failed; a record cut short by a kill is shorter than `bytes`.
bool WriteFileDurably(const QString &path, const QByteArray &bytes);

// The sync SyncFile makes: fsync on the file's descriptor, 0 or -1 with errno set. Tests
// put one here that fails; an empty one restores the real call.
using FileSync = std::function<int(int file)>;
void SetFileSync(FileSync sync);
