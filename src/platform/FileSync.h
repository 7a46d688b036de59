#pragma once

#include <QString>

// Writes a file's bytes, or a folder's entries (a file renamed in it), through to the disk,
// so that a power cut after the call cannot take them back. False when the system refuses.
bool SyncToDisk(const QString &path);
