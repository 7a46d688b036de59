#pragma once

#include "platform/DataLock.h"

#include <QString>

#include <memory>

// Finishes or undoes what a killed backup, restore, import, scan, save or purge left behind,
// so that every state a kill can leave is one the next moment the data is held alone
// repairs: a start, a backup, a restore. Call it with the data lock held exclusively and no
// write of this process under way. Throws DbError when the database cannot be read: the
// data files that a row decides stay as they were then.
void RepairDataFolder();

// The start's recovery: RepairDataFolder, a failure of which is traced and left for the
// next repair, and the work files of a scan cut short.
void RecoverDataFolder();

// A program's start on the data folder: the data lock taken for the whole run, with the
// recovery first when no other program holds the data. nullptr, after telling the user,
// while a backup or restore holds the data (`busyText`) or when a lock file cannot be
// opened.
std::unique_ptr<DataLock> HoldDataFolderForRun(DataProgram program, const QString &busyText);

// Vobix's start, before its first window.
std::unique_ptr<DataLock> HoldDataLockForVobix();
