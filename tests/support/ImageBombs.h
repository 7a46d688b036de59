#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryFile>

#include <tiffio.h>

#include <sys/resource.h>

#include <algorithm>

// Crafted image files whose headers claim far more pixels than their bytes hold: a few
// kilobytes that would decode to gigabytes.

// The tags of an 8-bit page of interleaved samples, as the next page of `tif`.
inline void SetEightBitPageFields(TIFF *tif, uint32_t width, uint32_t height, uint16_t samples, uint16_t photometric,
                                  uint16_t compression, uint32_t rowsPerStrip)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
}

// A colour TIFF of `pages` pages of width x height, 8-bit RGB. With `filled` every strip
// holds deflated bytes that really decode to the whole page (one strip compressed once,
// written for every strip); without it each page has one strip of a few bytes, so only its
// header makes the claim.
inline QByteArray TiffClaiming(int pages, uint32_t width, uint32_t height, bool filled, uchar value = 0)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    file.close();
    TIFF *tif = TIFFOpen(QFile::encodeName(file.fileName()).constData(), "w");
    if (!tif)
        return {};
    const uint32_t rowsPerStrip = filled ? std::max<uint32_t>(1, (4u << 20) / (width * 3)) : height;
    const QByteArray strip =
        filled ? qCompress(QByteArray(qsizetype(width) * 3 * rowsPerStrip, char(value)), 9).mid(4)  // the zlib stream
               : QByteArray("\x81\x00", 2);
    for (int page = 0; page < pages; ++page) {
        SetEightBitPageFields(tif, width, height, 3, PHOTOMETRIC_RGB,
                              filled ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_PACKBITS, rowsPerStrip);
        const uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
        for (uint32_t index = 0; index < strips; ++index) {
            // The last strip is shorter; its deflated bytes just end early.
            TIFFWriteRawStrip(tif, index, const_cast<char *>(strip.constData()), strip.size());
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    QFile written(file.fileName());
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

inline void AppendBigEndian(QByteArray &bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
}

inline quint32 Crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG whose header says width x height colour, its pixel data one deflated row.
inline QByteArray PngClaiming(quint32 width, quint32 height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&png](const QByteArray &type, const QByteArray &data) {
        AppendBigEndian(png, quint32(data.size()));
        png.append(type).append(data);
        AppendBigEndian(png, Crc32(type + data));
    };
    QByteArray header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    header.append("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    chunk("IHDR", header);
    chunk("IDAT", qCompress(QByteArray(1 + 3 * 64, '\0')).mid(4));
    chunk("IEND", {});
    return png;
}

// A real small JPEG whose frame header is changed to claim width x height.
inline QByteArray JpegClaiming(quint16 width, quint16 height)
{
    QImage page(64, 48, QImage::Format_RGB32);
    page.fill(qRgb(30, 90, 200));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(page);
    QByteArray jpeg = buffer.data();
    // Baseline frame header: FF C0, length, precision, then height and width.
    const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    if (frame < 0)
        return {};
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xff);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xff);
    return jpeg;
}

// The most memory this process has held so far, in megabytes.
inline long PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}
