#pragma once

#include <QByteArray>
#include <QString>

// Small records that must survive a crash or a kill: a program that is cut short leaves
// them for the next start, which reads what it has to finish or clear.

// Writes `bytes` as the whole file at `path`, then syncs the file and its folder. False
// when any step failed; a record cut short by a kill is shorter than `bytes`.
bool WriteFileDurably(const QString &path, const QByteArray &bytes);

// Syncs a file or, with `folder`, a folder's entries (names created, renamed, removed).
bool SyncToDisk(const QString &path, bool folder = false);
