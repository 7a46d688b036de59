#pragma once

#include <sys/types.h>

#include <QString>

#include <optional>
#include <sys/stat.h>

class Connection;

// The files of the data folder: document files, held files and work files, flat beside
// the database. Every writer and every remover of such a file goes through here.

// The start of every name the programs give their own files in the data folder while they
// work (a file on its way in, a file about to be removed). Hidden, so a backup leaves
// them out, and never the name of a document or held file.
inline const QString kTransientPrefix = QStringLiteral(".vobix-");

// Whether `name` may be created or removed in the data folder as a document's, held item's
// or work file: a plain file name (no "/" or "\", not "." or ".."), with no blank at either
// end (a row stores its names without them, so the file would be apart from its row),
// none of the programs' transient names, and none of the database's own files, whatever
// the case.
bool IsDataFileName(const QString &name);

// The path of the data folder's file that a row names; empty when the name fails
// IsDataFileName, so that a crafted row reaches no file elsewhere nor the database's own.
// Every path built from a stored FileName comes from here.
QString StoredDataFilePath(const QString &name);

// Deletes a file of the data folder if it is there and `name` passes IsDataFileName;
// anything else is left alone. Nothing is reported: a file that cannot be deleted stays.
void DeleteDataFile(const QString &name);
// Whether a rename within the data folder is synced to disk at once.
enum class NameSync {
    Later,  // the caller syncs the folder's names when it needs them (SyncDataFolderNames)
    Now,    // the folder's names are synced before the rename returns
};
// Renames the data folder's entry `from` to `to`, replacing what `to` names; every rename
// within the folder goes through here, by the names' bytes. `openFolder`, the data folder
// held open (O_PATH will do), spares the thousands of renames of a purge the walk of the
// folder's path each time. False, errno set, when the rename failed; a sync that fails
// after it is not reported, as the rename stands.
bool RenameInDataFolder(const QString &from, const QString &to, NameSync sync, int openFolder = -1);

// Removes the data folder's entry `name`, the programs' transient ones included; nothing
// for an empty name. Nothing is reported: what cannot be removed stays for the repair.
void RemoveFromDataFolder(const QString &name);

// Whether the data folder holds an entry of exactly this name: one stat, however many
// files the folder holds.
bool DataFileExists(const QString &name);
// What the system tells of the data folder's entry `name`, a link taken as itself: the
// folder's own entries are judged, never what a link there leads to.
std::optional<struct stat> DataFileStatus(const QString &name);
// Whether two statuses are of one file: two names of it, or the same name seen twice.
bool SameFile(const struct stat &a, const struct stat &b);
// Whether a row names the file `name`: a document's (live or in the recycle bin) or a held
// item's; with `size`, a document's or held item's that records that size. Names are
// compared byte for byte, as the file system does. Throws DbError.
bool RowNamesFile(Connection &connection, const QString &name, std::optional<qint64> size = std::nullopt);
// Whether a version of `name` as long as `versionSize` is one a row records while the file
// in place, `sizeInPlace` long (-1 for none), is not. Throws DbError.
bool RecordedNotInPlace(Connection &connection, const QString &name, qint64 versionSize, qint64 sizeInPlace);

// The path of the data-folder file `name`, as the system takes it.
QByteArray DataFilePathBytes(const QString &name);

// Makes the data-folder file `name`, empty, with `mode`; the name must be free, so that two
// programs making names at once never take the same one. Throws DbError: FileExists when the
// name is taken.
void CreateNewDataFile(const QString &name, mode_t mode);

// Writes the data folder's entries to disk (names given, moved or removed) at once, for a
// name that must be there before the next step; a transaction's own names are synced by its
// commit (Transaction::NamesChangedIn). Throws DbError (FileIo).
void SyncDataFolderNames();

// Whether a link that failed with `failure` failed for want of links on the file system
// (FAT, exFAT), where a move must do instead. An immutable file refuses with EPERM as well:
// the move then fails too.
bool LinksUnsupported(int failure);
