#pragma once

#include "platform/ImageFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <tiffio.h>

#include <vector>

// What a test reads back from the files it wrote.

inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files of a data folder by name, hidden ones included, without the database's own.
inline QStringList FilesBesideDatabase(const QString &dataFolder)
{
    QStringList files = QDir(dataFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.removeIf([](const QString &name) { return name.startsWith("VOBIX.db"); });
    return files;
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

// The compressed data of a page (0-based) of a TIFF file, strip by strip, as it is stored;
// empty when the page cannot be read.
inline std::vector<QByteArray> StoredStrips(const QString &path, int page)
{
    std::vector<QByteArray> strips;
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (tif && TIFFSetDirectory(tif, uint16_t(page))) {
        for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tif); ++strip) {
            QByteArray bytes(qsizetype(TIFFGetStrileByteCount(tif, strip)), '\0');
            if (TIFFReadRawStrip(tif, strip, bytes.data(), tmsize_t(bytes.size())) != tmsize_t(bytes.size())) {
                strips.clear();
                break;
            }
            strips.push_back(bytes);
        }
    }
    if (tif)
        TIFFClose(tif);
    return strips;
}

// How many pages an image file holds; 0 when it cannot be read.
inline int PagesIn(const QString &path)
{
    const ImageFileContent content = ReadImageFile(path);
    return content.ok() ? int(content.pages.size()) : 0;
}

// The tags of the next page of `tif` written in strips of interleaved samples, of
// `rowsPerStrip` rows, or one strip with 0; the codec's own tags follow them.
inline void SetStripPageTags(TIFF *tif, const QImage &page, uint16_t bitsPerSample, uint16_t samplesPerPixel,
                             uint16_t photometric, uint16_t compression, uint32_t rowsPerStrip = 0)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip > 0 ? rowsPerStrip : uint32_t(page.height()));
}

// Writes a colour page as scanners store it, as the next page of `tif`: JPEG-compressed
// YCbCr in one strip, with the resolution given.
inline bool WriteJpegTiffPage(TIFF *tif, const QImage &source, int dpi = 300)
{
    const QImage page = source.convertToFormat(QImage::Format_RGB888);
    SetStripPageTags(tif, page, 8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG);
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 85);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // The strip holds the rows without the padding a QImage gives them.
    std::vector<uchar> strip;
    for (int y = 0; y < page.height(); ++y)
        strip.insert(strip.end(), page.constScanLine(y), page.constScanLine(y) + page.width() * 3);
    return TIFFWriteEncodedStrip(tif, 0, strip.data(), tmsize_t(strip.size())) >= 0 && TIFFWriteDirectory(tif);
}

// Writes colour pages as a TIFF of such pages. False when libtiff refuses.
inline bool WriteJpegTiff(const QString &path, const std::vector<QImage> &pages, int dpi = 300)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    bool written = true;
    for (const QImage &page : pages)
        written = written && WriteJpegTiffPage(tif, page, dpi);
    TIFFClose(tif);
    return written;
}

// Writes bilevel pages as a scanner or a fax machine stores them, by libtiff alone: in a
// fax `compression`, in strips of `rowsPerStrip` rows, with the Group 3 options given
// (GROUP3OPT_2DENCODING, say). False when libtiff refuses.
inline bool WriteFaxTiff(const QString &path, const std::vector<QImage> &pages, uint16_t compression,
                         uint32_t rowsPerStrip, uint32_t group3Options = 0)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    bool written = true;
    for (const QImage &page : pages) {
        SetStripPageTags(tif, page, 1, 1, PHOTOMETRIC_MINISWHITE, compression, rowsPerStrip);
        if (compression == COMPRESSION_CCITTFAX3)
            TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, group3Options);
        for (int y = 0; y < page.height() && written; ++y)
            written = TIFFWriteScanline(tif, const_cast<uchar *>(page.constScanLine(y)), uint32_t(y), 0) >= 0;
        written = written && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return written;
}

// Where each page's directory and data lie in a TIFF file: for damaging one on purpose.
struct TiffPagePlace {
    quint64 directory = 0;
    quint64 data = 0;
    quint64 dataLength = 0;
};

inline std::vector<TiffPagePlace> TiffPagePlaces(const QString &path)
{
    std::vector<TiffPagePlace> places;
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return places;
    do
        places.push_back({TIFFCurrentDirOffset(tif), TIFFGetStrileOffset(tif, 0), TIFFGetStrileByteCount(tif, 0)});
    while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return places;
}
