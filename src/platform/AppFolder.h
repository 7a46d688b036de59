#pragma once

#include <QString>

// The application folder: the executable's folder, from which every path derives.
QString AppFolder();
// The data folder inside it, with a trailing slash.
QString DataFolder();
// Points the application folder somewhere else (tests use a temporary folder). Empty resets.
void SetAppFolder(const QString &path);
