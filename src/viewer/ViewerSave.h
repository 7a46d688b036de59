#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

// Writes the viewer's pages back over their file in the file's own format: bilevel pages of
// a TIFF as Group 3, grey and colour pages in a depth that holds them, each page with its
// resolution. The original stays untouched unless the whole new file was written. Returns 0
// or the error number.
int SavePages(const QString &path, const QByteArray &format, const std::vector<QImage> &pages);

// Stores the new size of a data-folder file in the document or held item that names it.
// Reports a failure itself.
void RecordFileSize(const QString &path);
