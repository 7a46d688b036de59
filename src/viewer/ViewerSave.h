#pragma once

#include <QByteArray>
#include <QString>

class ImageControl;

// Writes the viewer's pages back over their file in the file's own format: bilevel pages of
// a TIFF in the compression the system settings give them (copied as stored when they are in
// it already), pages drawn on in the least depth that holds them, other pages as they are
// stored, each page with its resolution. The original stays untouched unless the whole
// new file was written and reads back with every page (WriteCheckedImagePages). A stored
// file of the data folder is written as a DataFileReplacement: the rows that name it record
// its new size before it takes the file's name. Returns 0 or the error number:
// ImageError::OutOfMemory when a changed page could not be held, a database error's when
// the settings could not be read. Throws NotInPlaceYet when the new size was recorded but
// the new version could not take the file's name.
int SavePages(const QString &path, const QByteArray &format, ImageControl &view);

// Whether the pages of a file in `format` go back as a TIFF under a name of its own
// (StorePagesAsTiff), since that format cannot be written (GIF).
bool SavesAsTiff(const QString &path, const QByteArray &format);

// Stores the pages of a data-folder file as a TIFF, written as SavePages writes one, under
// the ".tif" name of its number (its name up to the first "."): the new file comes into the
// data folder beside the old one, the document or held item that names the old file takes
// the new name, the image type and the new size in one durable transaction, and the old file
// goes only after the commit. A file named so already is written over in place. Returns
// the new file's path. Throws DbError; the old file and its row then stay as they were, and
// no new file is left. Throws NotInPlaceYet from the in-place write, as SavePages does.
QString StorePagesAsTiff(const QString &path, ImageControl &view);
