#pragma once

#include <QByteArray>
#include <QString>

class ImageControl;

// Writes the viewer's pages back over their file in the file's own format: bilevel pages of
// a TIFF as Group 3, pages drawn on in the least depth that holds them, other pages as they
// are stored, each page with its resolution. The original stays untouched unless the whole
// new file was written. Returns 0 or the error number.
int SavePages(const QString &path, const QByteArray &format, ImageControl &view);

// Stores the new size of a data-folder file in the document or held item that names it.
// Reports a failure itself.
void RecordFileSize(const QString &path);
