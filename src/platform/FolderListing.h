#pragma once

#include <QStringList>

// What a folder holds, by name (case aside), links followed: its plain files and its
// sub-folders, hidden ones included; anything else (devices, sockets, broken links) is left
// out. Names keep their bytes (FileNameBytes.h). False when the folder could not be read to its end; the lists then hold what was read.
bool ReadFolder(const QString &folder, QStringList *files, QStringList *folders);
