#pragma once

#include "platform/ImageFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <tiffio.h>

// What a test reads back from the files it wrote.

inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The compression libtiff finds on a page (0-based) of a TIFF file; 0 when there is none.
inline uint16_t StoredCompression(const QString &path, int page = 0)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    uint16_t compression = 0;
    if (tif && TIFFSetDirectory(tif, uint16_t(page)))
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    if (tif)
        TIFFClose(tif);
    return compression;
}

// How many pages an image file holds; 0 when it cannot be read.
inline int PagesIn(const QString &path)
{
    const ImageFileContent content = ReadImageFile(path);
    return content.ok() ? int(content.pages.size()) : 0;
}
