#pragma once

#include <QString>
#include <QStringList>

// The folders a restore makes beside the data, and what becomes of them when a restore is
// cut short. The next start repairs only what this program recorded that it made: before
// the staging folder is made, the data folder it is to replace is recorded, and the staging
// folder as soon as it exists; it is marked ready only once it is complete and validated.
// Records and mark are synced and name each folder by its device and inode, which renames
// keep, so whichever name a swap cut short has left a folder under, it is told apart; a
// folder of the same name that they do not name is the user's and stays as it is.

// The data folder as a name to rename: without DataFolder()'s trailing slash.
QString DataFolderPath();

// Where the data lives: the data folder itself or, when it is a link (a data folder moved
// to a bigger disk), the folder that the link's text names, followed through any further
// link. The text, not the folder it leads to now, so that a link that a swap cut short left
// dangling still names the place. `folder` is empty, and `problem` tells why, when the
// links lead nowhere a restore can work.
struct DataPlace {
    QString folder;
    QString problem;
};
DataPlace LocateData();

// The staging folder, and the place the old data moves to where the file system cannot
// exchange two folders in one step: beside the data's place, so on its file system, under
// fixed names that the next start finds. Empty when the data cannot be located.
QString RestoreStagingFolder();
QString RestoreAsideFolder();
// In the application folder: the record of the data folder a restore replaces and of the
// staging folder it made, and the mark that the staging folder is complete and validated.
QString RestoreRecordPath();
QString RestoreReadyMarkPath();

// Records the data folder, makes the staging folder (which must not exist) and records it;
// throws DbError, with the cause, when a step fails.
void MakeStagingFolder();
// Marks the staging folder ready; throws DbError when the mark cannot be made durable.
void MarkStagingFolderReady();
// Removes the records once no folder they name is left beside the data.
void ForgetFinishedRestore();

// A name, free now, for a folder beside the data that holds what a restore could not put
// anywhere else: the data folder's name, ".kept-" and the time. Such folders are never
// deleted.
QString FreeKeptFolderName();

// After a finished swap: what the old data folder holds that a backup does not pack
// (sub-folders, hidden files, links) moves into the data folder, never replacing a name
// there; what cannot move goes into a kept folder. The programs' own transient hidden
// files stay behind. The old folder is then removed, or kept whole when anything of it
// could not be moved. Returns the folders that hold what could not be put back.
QStringList CarryOverFromOldData(const QString &old);

// Finishes or undoes a restore that was cut short, or that failed: without a data folder
// the old data is put back (or, when only the validated staged folder is there, that one);
// with a data folder in place, the staging folder this program made is removed unless it
// became the data folder, and old data replaced by a finished swap is carried over and
// removed. Call it only while holding the data lock exclusively.
void RecoverInterruptedRestore();
