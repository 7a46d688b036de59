#pragma once

#include "platform/DataLock.h"

#include <QString>

#include <memory>

// Clears what a killed backup, restore, import or purge left behind, so that every state a
// kill can leave is one the next start recognises and repairs. Call it with the data lock
// held exclusively and no connection open on the database.
void RecoverDataFolder();

// A program's start on the data folder: the data lock taken for the whole run, with the
// recovery first when no other program holds the data. nullptr, after telling the user,
// while a backup or restore holds the data (`busyText`) or when a lock file cannot be
// opened.
std::unique_ptr<DataLock> HoldDataFolderForRun(DataProgram program, const QString &busyText);

// Vobix's start, before its first window.
std::unique_ptr<DataLock> HoldDataLockForVobix();
