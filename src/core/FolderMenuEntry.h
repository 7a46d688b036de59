#pragma once

#include <QString>

#include <optional>

// The folder entry through which the desktop starts Kelpra on a folder: a desktop entry
// for inode/directory in the user's applications folder ($XDG_DATA_HOME/applications, or
// ~/.local/share/applications).

QString FolderMenuEntryPath();

// The Exec value as the entry holds it: the application folder's kelpra, quoted, with %f.
QString FolderMenuCommand();

// The Exec value of the entry, as written, when one is there; which program it names is
// not compared.
std::optional<QString> FindFolderMenuEntry();

// Writes the entry for this application folder, replacing any other. False when it could
// not be written.
bool WriteFolderMenuEntry();

// Removes the entry. True when none is left, also when there was none.
bool RemoveFolderMenuEntry();
