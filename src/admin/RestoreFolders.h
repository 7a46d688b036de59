#pragma once

#include <QString>

// The folders a restore makes beside the data folder, and what becomes of them when a
// restore is cut short. Every state a kill can leave is recognised by the next start:
// the staging folder is marked ready (durably, naming it by its device and inode, which
// renames keep) only once it is complete and validated, so whichever name a swap cut
// short has left it under, it is told apart from the old data.

// The data folder as a name to rename: without DataFolder()'s trailing slash.
QString DataFolderPath();

// The staging folder, and the place the old data folder moves to where the file system
// cannot exchange two folders in one step. Fixed names, so that the next start finds them.
QString RestoreStagingFolder();
QString RestoreAsideFolder();
// The mark that the staging folder is complete and validated.
QString RestoreReadyMarkPath();

// Marks the staging folder ready; throws DbError when the mark cannot be made durable.
void MarkStagingFolderReady();
void RemoveReadyMark();
// A restore that does not go on: the staging folder removed, with its mark.
void DiscardStagingFolder();

// A name, free now, for a folder beside the data folder that holds what a restore could not
// put anywhere else: "data.kept-" and the time. Such folders are never deleted.
QString FreeKeptFolderName();

// After a finished swap: what the old data folder holds that a backup does not pack
// (sub-folders, hidden files, links) moves into the data folder, never replacing a name
// there; what cannot move goes into a kept folder. The programs' own transient hidden
// files stay behind. The old folder is then removed, or kept whole when anything of it
// could not be moved.
void CarryOverFromOldData(const QString &old);

// Finishes a restore that was cut short: without a data folder the old data is put back
// (or, when only the validated staged folder is there, that one); with a data folder in
// place, a staging folder that was never marked ready, or the staged data that did not
// become the data folder, is removed, and old data replaced by a finished swap is carried
// over and removed. Call it only while holding the data lock exclusively.
void RecoverInterruptedRestore();
