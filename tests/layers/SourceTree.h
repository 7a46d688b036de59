#pragma once

#include <QString>
#include <QStringList>

// The .h and .cpp files below `root`, as paths relative to it.
QStringList SourceFiles(const QString &root);

// Writes each "path=text" entry as a file below `root`: a small source tree for a check's
// own cases. False when a file could not be written.
bool WriteTree(const QString &root, const QStringList &entries);
