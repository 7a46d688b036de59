#pragma once

#include <QString>

// Opens a stored file by its type's open-with rule: the built-in viewer, shown modally when
// it has loaded the file, or the desktop's own program. `fullPath` false: a file of the data
// folder. A thumbnail adds "Failed to display the image." when the viewer cannot load it.
// Every window that opens documents (the grids, held scans, the dialogs' thumbnails) calls it.
enum class OpenedFrom { Command, Thumbnail };
// A command's file that has gone is reported to the user and opened by nothing. Without
// `viewerToolbar` the viewer shows the file bare, none of its commands offered (the import
// dialog's preview of a file that is not filed yet).
void OpenStoredFile(const QString &file, bool fullPath, OpenedFrom from, bool viewerToolbar = true);

// The full path of a file of the data folder, for handing it on. Empty for an empty name
// (never the data folder itself) and for a file that has gone, which the user is told of.
QString ExistingDataFile(const QString &file);
