#include "ImageFiles.h"

#include "DbError.h"
#include "DurableFile.h"
#include "FileNameBytes.h"
#include "FilesByBytes.h"
#include "HugePages.h"

#include <QFile>
#include <QtEndian>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kResolutionKey = "Resolution";

// The decoded pixels one page may take, checked from its headers before anything is
// decoded: a crafted header claims gigabytes from a few compressed bytes. An A4 page scanned
// at 300 dpi in colour is 2480 x 3508 pixels, 35 MB at 4 bytes a pixel; 512 MB leaves room
// for an A3 colour page at 600 dpi (280 MB). A file may hold any number of pages: the
// viewer holds only a few decoded at a time, and bounds the pages drawn on itself.
constexpr qint64 kMaxPageBytes = qint64(512) << 20;
// Beyond this a side is no page at all, and int arithmetic on it would overflow.
constexpr uint32_t kMaxSide = 1u << 20;

// libtiff reports to stderr by default; the caller reports failures itself.
void SilenceLibtiff()
{
    static const bool silenced = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)silenced;
}

struct TiffCloser {
    void operator()(TIFF *tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle OpenTiff(const QString &path, const char *mode)
{
    SilenceLibtiff();
    return TiffHandle(TIFFOpen(FileNameBytes(path).constData(), mode));
}

bool IsTiffContent(const QString &path)
{
    QFile file;
    if (!OpenToRead(file, path))
        return false;
    const QByteArray head = file.read(4);
    return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4);
}

// Libtiff's compression of the current page as stored.
uint16_t StoredCompressionOf(TIFF *tif)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    return compression;
}

int TiffResolution(TIFF *tif)
{
    float xres = 0;
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) || !(xres > 0))
        return 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit == RESUNIT_CENTIMETER)
        return int(std::nearbyint(xres * 2.54));
    return unit == RESUNIT_INCH ? int(std::nearbyint(xres)) : 0;
}

bool ReadScanlines(TIFF *tif, QImage &image)
{
    if (image.format() == QImage::Format_RGB32) {
        // libtiff hands over RGB rows; each is spread into the page's 32-bit pixels. A pixel is
        // read as the four bytes from its red on, turned so that red leads: one load a pixel
        // rather than three. The row has a byte to spare for the last pixel's read.
        const std::size_t width = std::size_t(image.width());
        std::vector<uchar> row(width * 3 + 1);
        uchar *const pixels = image.bits();
        for (int y = 0; y < image.height(); ++y) {
            if (TIFFReadScanline(tif, row.data(), uint32_t(y), 0) < 0)
                return false;
            QRgb *line = reinterpret_cast<QRgb *>(pixels + qsizetype(y) * image.bytesPerLine());
            const uchar *rgb = row.data();
            for (std::size_t x = 0; x < width; ++x, rgb += 3)
                line[x] = 0xff000000u | qFromBigEndian<quint32>(rgb) >> 8;
        }
        return true;
    }
    for (int y = 0; y < image.height(); ++y)
        if (TIFFReadScanline(tif, image.scanLine(y), uint32_t(y), 0) < 0)
            return false;
    return true;
}

// A scanner's colour JPEG page: libjpeg turns it into RGB rows itself, so it needs no RGBA copy.
bool IsJpegYCbCr(TIFF *tif)
{
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    return StoredCompressionOf(tif) == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR;
}

// The depth in which libtiff can hand the current page over row by row; Format_Invalid for
// the pages read as 32-bit colour.
QImage::Format TiffPageFormat(TIFF *tif)
{
    uint16_t bps = 1, spp = 1, planar = PLANARCONFIG_CONTIG, photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    if (TIFFIsTiled(tif) || planar != PLANARCONFIG_CONTIG)
        return QImage::Format_Invalid;
    const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    if (spp == 1 && bps == 1 && grey)
        return QImage::Format_Mono;
    if (spp == 1 && bps == 8 && grey)
        return QImage::Format_Grayscale8;
    if (spp == 1 && bps == 16 && photometric == PHOTOMETRIC_MINISBLACK)
        return QImage::Format_Grayscale16;
    if (spp == 1 && bps == 8 && photometric == PHOTOMETRIC_PALETTE)
        return QImage::Format_Indexed8;
    if (bps == 8 && spp == 3 && photometric == PHOTOMETRIC_RGB)
        return QImage::Format_RGB888;
    // A colour scan is decoded straight into the format the screen draws and the drawing
    // tools take: no second copy of the page to convert it when it is shown.
    if (bps == 8 && spp == 3 && IsJpegYCbCr(tif))
        return QImage::Format_RGB32;
    return QImage::Format_Invalid;
}

// What the headers say of the pixels a read would decode.
enum class PixelBudget { Within, Beyond, NoSize };

// The bytes the current page takes once decoded, by its header alone; 0 for a page without
// a size, more than the budget for one with a side no page has.
qint64 DecodedTiffPageBytes(TIFF *tif)
{
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0)
        return 0;
    if (width > kMaxSide || height > kMaxSide)
        return kMaxPageBytes + 1;
    const QImage::Format format = TiffPageFormat(tif);
    const qint64 bitsPerPixel =
        format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to 32 bits, as QImage holds them.
    return (qint64(width) * bitsPerPixel + 31) / 32 * 4 * height;
}

// Whether the current page fits the budget, by its header alone.
PixelBudget TiffPageBudget(TIFF *tif)
{
    const qint64 bytes = DecodedTiffPageBytes(tif);
    if (bytes > kMaxPageBytes)
        return PixelBudget::Beyond;
    return bytes == 0 ? PixelBudget::NoSize : PixelBudget::Within;
}

// What a walk of a file's pages makes of a next directory that cannot be read.
enum class BrokenChain { EndsTheFile, IsDamage };

// A number of `size` bytes at `at` in the file, in the file's byte order.
std::optional<uint64_t> ReadFileNumber(TIFF *tif, uint64_t at, int size)
{
    unsigned char bytes[8];
    const thandle_t file = TIFFClientdata(tif);
    if (TIFFGetSeekProc(tif)(file, at, SEEK_SET) != at || TIFFGetReadProc(tif)(file, bytes, size) != size)
        return std::nullopt;
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | bytes[TIFFIsBigEndian(tif) ? i : size - 1 - i];
    return value;
}

// Whether the current page names one of `walked` as the page after it: the chain of
// directories loops back, and the pages walked are all the file has. libtiff only says that
// the next directory could not be read, as it says of damage.
bool LeadsBackToAWalkedPage(TIFF *tif, const std::vector<toff_t> &walked)
{
    const bool big = TIFFIsBigTIFF(tif);
    const uint64_t directory = TIFFCurrentDirOffset(tif);
    const std::optional<uint64_t> entries = ReadFileNumber(tif, directory, big ? 8 : 2);
    // libtiff read this directory already, so its entries lie inside the file.
    if (!entries || *entries > UINT32_MAX)
        return false;
    const std::optional<uint64_t> next =
        ReadFileNumber(tif, directory + (big ? 8 : 2) + *entries * (big ? 20 : 12), big ? 8 : 4);
    return next && std::find(walked.begin(), walked.end(), *next) != walked.end();
}

// Walks the pages from the first, at most `maxPages` of them (all with 0), each checked by
// its header alone: within the budget, and passing `usable` where given. Where each page's
// directory lies; empty when a page fails, or where `broken` says so, the chain of
// directories. A chain that leads back to a page walked ends there, for every reader alike.
// Every reader of a file's pages takes them from here, so no page is decoded that the budget
// would refuse.
std::vector<toff_t> WalkTiffPages(TIFF *tif, int maxPages, BrokenChain broken,
                                  const std::function<bool(TIFF *)> &usable = {})
{
    std::vector<toff_t> pages;
    for (;;) {
        if (TiffPageBudget(tif) != PixelBudget::Within || (usable && !usable(tif)))
            return {};
        pages.push_back(TIFFCurrentDirOffset(tif));
        if ((maxPages > 0 && int(pages.size()) >= maxPages) || TIFFLastDirectory(tif) ||
            LeadsBackToAWalkedPage(tif, pages))
            return pages;
        if (!TIFFReadDirectory(tif))
            return broken == BrokenChain::IsDamage ? std::vector<toff_t>() : pages;
    }
}

// Qt's readers tell one page's size; 4 bytes a pixel is the most any of them decodes to.
PixelBudget QtPageBudget(QImageReader &reader)
{
    const QSize size = reader.size();
    if (!size.isValid())
        return PixelBudget::NoSize;
    return qint64(size.width()) * size.height() * 4 > kMaxPageBytes ? PixelBudget::Beyond : PixelBudget::Within;
}

// The pages libtiff can hand over row by row in their own depth.
QImage ReadTiffPageInItsDepth(TIFF *tif, int width, int height, QImage reuse)
{
    const QImage::Format format = TiffPageFormat(tif);
    if (format == QImage::Format_Invalid)
        return {};
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    if (IsJpegYCbCr(tif) && !TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
        return {};
    // Memory the process already holds is quicker to write than fresh pages of it.
    QImage image = reuse.width() == width && reuse.height() == height && reuse.format() == format
                       ? std::move(reuse)
                       : NewPageImage(QSize(width, height), format);
    if (format == QImage::Format_Mono) {
        const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        image.setColorTable(photometric == PHOTOMETRIC_MINISWHITE ? QList<QRgb>{white, black}
                                                                  : QList<QRgb>{black, white});
    } else if (format == QImage::Format_Indexed8) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue))
            return {};
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table << qRgb(red[i] >> 8, green[i] >> 8, blue[i] >> 8);
        image.setColorTable(table);
    }
    if (image.isNull() || !ReadScanlines(tif, image))
        return {};
    if (image.format() == QImage::Format_Grayscale8 && photometric == PHOTOMETRIC_MINISWHITE)
        image.invertPixels();
    return image;
}

// Every other page (tiles, JPEG or YCbCr pages, separate planes) as 32-bit colour.
QImage ReadTiffPageAsColour(TIFF *tif, int width, int height)
{
    uint16_t spp = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    // libtiff hands colour with alpha over premultiplied, whichever alpha the file holds.
    QImage image(width, height, spp == 4 ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
    if (image.isNull() ||
        !TIFFReadRGBAImageOriented(tif, uint32_t(width), uint32_t(height), reinterpret_cast<uint32_t *>(image.bits()),
                                   ORIENTATION_TOPLEFT, 0))
        return {};
    // In place: a second copy of a large page would double what the budget counted.
    image.convertTo(spp == 4 || spp == 2 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return image;
}

// The current page, decoded, into `reuse` when it has the page's size and depth; null when
// its data proves damaged.
QImage ReadTiffPage(TIFF *tif, QImage reuse = QImage())
{
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    QImage page = ReadTiffPageInItsDepth(tif, int(width), int(height), std::move(reuse));
    if (page.isNull())
        page = ReadTiffPageAsColour(tif, int(width), int(height));
    if (!page.isNull())
        SetImageResolution(page, TiffResolution(tif));
    return page;
}

ImageFileContent ReadTiff(const QString &path, int maxPages)
{
    ImageFileContent content;
    content.format = "tiff";
    TiffHandle tif = OpenTiff(path, "r");
    const std::vector<toff_t> pages =
        tif ? WalkTiffPages(tif.get(), maxPages, BrokenChain::EndsTheFile) : std::vector<toff_t>();
    if (pages.empty())
        content.error = ImageError::InvalidPicture;
    for (const toff_t at : pages) {
        QImage page = TIFFSetSubDirectory(tif.get(), at) ? ReadTiffPage(tif.get()) : QImage();
        if (page.isNull()) {
            content.error = ImageError::InvalidPicture;
            return content;
        }
        content.pages.push_back(std::move(page));
    }
    return content;
}

// Whether the current page can be decoded as far as its header tells: a compression this
// libtiff decodes, a layout one of the readers takes, and every strip or tile of data inside
// the file.
bool TiffPageLooksWhole(TIFF *tif, quint64 fileSize)
{
    char message[1024];
    if (!TIFFIsCODECConfigured(StoredCompressionOf(tif)) ||
        (TiffPageFormat(tif) == QImage::Format_Invalid && !TIFFRGBAImageOK(tif, message)))
        return false;
    const uint32_t chunks = TIFFNumberOfStrips(tif);
    if (chunks == 0)
        return false;
    for (uint32_t chunk = 0; chunk < chunks; ++chunk) {
        const quint64 offset = TIFFGetStrileOffset(tif, chunk);
        const quint64 length = TIFFGetStrileByteCount(tif, chunk);
        if (offset == 0 || length == 0 || offset > fileSize || length > fileSize - offset)
            return false;
    }
    return true;
}

// Where each page's directory lies, after checking every page; empty when a page or the
// chain of directories is damaged. A directory that names a next one which cannot be read
// is damage, not the end of the file.
std::vector<toff_t> CheckedTiffPages(TIFF *tif, quint64 fileSize)
{
    return WalkTiffPages(tif, 0, BrokenChain::IsDamage,
                         [fileSize](TIFF *page) { return TiffPageLooksWhole(page, fileSize); });
}

// Libtiff's compression for a page: the CCITT ones hold bilevel pages only, so any other
// page asked for one is packed losslessly with PackBits, its depth kept.
uint16_t TiffCompressionOf(TiffCompression compression, bool bilevel)
{
    switch (compression) {
    case TiffCompression::None: return COMPRESSION_NONE;
    case TiffCompression::PackBits: return COMPRESSION_PACKBITS;
    case TiffCompression::CcittRle: return bilevel ? COMPRESSION_CCITTRLE : COMPRESSION_PACKBITS;
    case TiffCompression::Group3: return bilevel ? COMPRESSION_CCITTFAX3 : COMPRESSION_PACKBITS;
    case TiffCompression::Group4: return bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_PACKBITS;
    }
    return COMPRESSION_NONE;
}

// Whether the current page is copied as it is stored when it was not changed: pages in
// strips of interleaved samples; a bilevel one only when it is stored in the compression the
// settings give bilevel pages, which every bilevel page of a save is written in.
bool CopiedAsStored(TIFF *tif, const ImageSaveSettings &settings)
{
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (TIFFIsTiled(tif) || planar != PLANARCONFIG_CONTIG)
        return false;
    return TiffPageFormat(tif) != QImage::Format_Mono ||
           StoredCompressionOf(tif) == TiffCompressionOf(settings.compression, true);
}

// Copies the current page of `source` to `target` as it is stored: its tags and its
// compressed strips, nothing decoded.
bool CopyStoredTiffPage(TIFF *source, TIFF *target)
{
    for (const uint32_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP}) {
        uint32_t value = 0;
        if (TIFFGetField(source, tag, &value))
            TIFFSetField(target, tag, value);
    }
    for (const uint32_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_COMPRESSION,
                               TIFFTAG_PHOTOMETRIC, TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION, TIFFTAG_PLANARCONFIG,
                               TIFFTAG_RESOLUTIONUNIT, TIFFTAG_PREDICTOR, TIFFTAG_SAMPLEFORMAT,
                               TIFFTAG_YCBCRPOSITIONING}) {
        uint16_t value = 0;
        if (TIFFGetField(source, tag, &value))
            TIFFSetField(target, tag, value);
    }
    for (const uint32_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION}) {
        float value = 0;
        if (TIFFGetField(source, tag, &value))
            TIFFSetField(target, tag, value);
    }
    // How a fax page's data is coded (Group 3 in two dimensions, say): tags of the codec, so
    // set once the compression is.
    for (const uint32_t tag : {TIFFTAG_GROUP3OPTIONS, TIFFTAG_GROUP4OPTIONS}) {
        uint32_t value = 0;
        if (TIFFGetField(source, tag, &value))
            TIFFSetField(target, tag, value);
    }
    uint16_t horizontal = 0, vertical = 0;
    if (TIFFGetField(source, TIFFTAG_YCBCRSUBSAMPLING, &horizontal, &vertical))
        TIFFSetField(target, TIFFTAG_YCBCRSUBSAMPLING, horizontal, vertical);
    float *blackWhite = nullptr;
    if (TIFFGetField(source, TIFFTAG_REFERENCEBLACKWHITE, &blackWhite))
        TIFFSetField(target, TIFFTAG_REFERENCEBLACKWHITE, blackWhite);
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (TIFFGetField(source, TIFFTAG_COLORMAP, &red, &green, &blue))
        TIFFSetField(target, TIFFTAG_COLORMAP, red, green, blue);
    uint16_t extraCount = 0;
    uint16_t *extra = nullptr;
    if (TIFFGetField(source, TIFFTAG_EXTRASAMPLES, &extraCount, &extra))
        TIFFSetField(target, TIFFTAG_EXTRASAMPLES, extraCount, extra);
    uint32_t tablesLength = 0;
    void *tables = nullptr;
    if (TIFFGetField(source, TIFFTAG_JPEGTABLES, &tablesLength, &tables) && tablesLength > 0)
        TIFFSetField(target, TIFFTAG_JPEGTABLES, tablesLength, tables);
    std::vector<uchar> strip;
    for (uint32_t index = 0; index < TIFFNumberOfStrips(source); ++index) {
        strip.resize(std::size_t(TIFFGetStrileByteCount(source, index)));
        const tmsize_t read = TIFFReadRawStrip(source, index, strip.data(), tmsize_t(strip.size()));
        if (read < 0 || TIFFWriteRawStrip(target, index, strip.data(), read) != read)
            return false;
    }
    return TIFFWriteDirectory(target) != 0;
}

quint32 BigEndian(const QByteArray &bytes, int at, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// The dots per inch a JPEG's JFIF header states, 0 when its density has no unit.
int JfifResolution(const QByteArray &head)
{
    // SOI, then segments of marker and length; JFIF is the APP0 segment at the front.
    int at = 2;
    while (at + 4 <= head.size() && quint8(head.at(at)) == 0xFF) {
        const int marker = quint8(head.at(at + 1));
        const int length = int(BigEndian(head, at + 2, 2));
        if (marker == 0xDA || length < 2)
            break;
        if (marker == 0xE0 && length >= 14 && at + 4 + 12 <= head.size() && head.mid(at + 4, 5) == QByteArray("JFIF", 5)) {
            const int unit = quint8(head.at(at + 11));
            const double density = BigEndian(head, at + 12, 2);
            return unit == 1 ? int(density) : unit == 2 ? int(std::nearbyint(density * 2.54)) : 0;
        }
        at += 2 + length;
    }
    return 0;
}

// The dots per inch a PNG's pHYs chunk states, 0 without one or without its metre unit.
int PngResolution(const QByteArray &head)
{
    for (int at = 8; at + 8 <= head.size();) {
        const quint32 length = BigEndian(head, at, 4);
        const QByteArray type = head.mid(at + 4, 4);
        if (type == "IDAT")
            break;
        if (type == "pHYs" && length >= 9 && at + 17 <= head.size())
            return quint8(head.at(at + 16)) == 1 ? int(std::nearbyint(BigEndian(head, at + 8, 4) * 0.0254)) : 0;
        at += 12 + int(length);
    }
    return 0;
}

// Qt leaves its own default dots per metre where a file states none, so that default alone
// does not say the file was made at 96 dpi: only the header can tell.
int QtReadResolution(QFile &file, const QByteArray &format, const QImage &page)
{
    const int dpi = int(std::nearbyint(page.dotsPerMeterX() * 0.0254));
    if (page.dotsPerMeterX() != QImage(1, 1, QImage::Format_Mono).dotsPerMeterX())
        return dpi;
    if (!file.seek(0))
        return 0;
    const QByteArray head = file.read(1 << 16);
    if (format == "jpeg" || format == "jpg")
        return JfifResolution(head);
    if (format == "png")
        return PngResolution(head);
    return 0;
}

// A reader on the file, by the name's bytes, whatever its name says.
struct QtImageFile {
    explicit QtImageFile(const QString &path)
    {
        if (!OpenToRead(file, path))
            return;
        reader.setDevice(&file);
        reader.setDecideFormatFromContent(true);
    }
    QFile file;
    QImageReader reader;
};

ImageFileContent ReadWithQt(const QString &path, QSize shownAt)
{
    ImageFileContent content;
    QtImageFile image(path);
    QImageReader &reader = image.reader;
    reader.setAutoTransform(true);
    content.format = reader.format();
    // Qt's own limit guards the formats whose header does not tell the size beforehand.
    QImageReader::setAllocationLimit(int(kMaxPageBytes >> 20));
    if (QtPageBudget(reader) == PixelBudget::Beyond) {
        content.error = ImageError::InvalidPicture;
        return content;
    }
    const QSize size = reader.size();
    if (shownAt.isValid() && size.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // A square of the longer side, so a page the file turns upright still fits.
        const int side = std::max(shownAt.width(), shownAt.height());
        if (size.width() > side || size.height() > side)
            reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage page = reader.read();
    if (page.isNull()) {
        content.error = ImageError::InvalidPicture;
        return content;
    }
    SetImageResolution(page, QtReadResolution(image.file, content.format, page));
    content.pages.push_back(std::move(page));
    return content;
}

// Whether the compression of the page replaced suits the page written: JPEG holds colour
// without alpha (grey pages, often drawings, stay lossless), the packing ones any page.
bool ReplacedCompressionFits(uint16_t replaced, uint16_t samples, uint16_t bitsPerSample)
{
    if (replaced == COMPRESSION_JPEG)
        return bitsPerSample == 8 && samples == 3;
    const bool lossless = replaced == COMPRESSION_PACKBITS || replaced == COMPRESSION_LZW ||
                          replaced == COMPRESSION_ADOBE_DEFLATE || replaced == COMPRESSION_DEFLATE;
    return lossless && TIFFIsCODECConfigured(replaced);
}

// The compression a page is written in: a bilevel page the one the settings give, any other
// the one of the page it replaces where that suits it, so a colour scan's page stays JPEG.
uint16_t PageCompression(const ImageSaveSettings &settings, bool bilevel, uint16_t samples, uint16_t bitsPerSample)
{
    if (!bilevel && settings.replacedCompression != 0 &&
        ReplacedCompressionFits(settings.replacedCompression, samples, bitsPerSample))
        return settings.replacedCompression;
    return TiffCompressionOf(settings.compression, bilevel);
}

// Rows a strip of about 256 KB holds: a strip a row makes every row an entry of its own.
uint32_t RowsPerStrip(const QImage &page, bool ccitt)
{
    if (ccitt)
        return uint32_t(page.height());
    return uint32_t(std::clamp<qsizetype>((qsizetype(256) << 10) / std::max<qsizetype>(1, page.bytesPerLine()), 1,
                                          page.height()));
}

// The page writer that tests may put in place of WriteTiffPage.
TiffPageWriter &ReplacedTiffPageWriter()
{
    static TiffPageWriter writer;
    return writer;
}

bool WritePixelsAsTiffPage(TIFF *tif, const QImage &page, const ImageSaveSettings &settings)
{
    const TiffPageWriter &replaced = ReplacedTiffPageWriter();
    return replaced ? replaced(tif, page, settings) : WriteTiffPage(tif, page, settings);
}
}

bool WriteTiffPage(TIFF *tif, const QImage &source, const ImageSaveSettings &settings)
{
    // A page that is not there, or whose copy in the written layout cannot be had, writes
    // nothing: libtiff would store a page without pixels.
    if (source.isNull())
        return false;
    QImage page = source;
    if (page.format() == QImage::Format_MonoLSB)
        page = page.convertToFormat(QImage::Format_Mono);
    const bool bilevel = page.format() == QImage::Format_Mono;
    uint16_t bps = 8, spp = 1, photometric = PHOTOMETRIC_MINISBLACK;
    if (bilevel) {
        bps = 1;
        // The bits are written as they are; the photometric says which value is black.
        const bool zeroIsBlack = page.colorCount() >= 2 && qGray(page.color(0)) < qGray(page.color(1));
        photometric = zeroIsBlack ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE;
    } else if (page.format() == QImage::Format_Grayscale16) {
        bps = 16;
    } else if (page.format() == QImage::Format_Indexed8) {
        photometric = PHOTOMETRIC_PALETTE;
    } else if (page.format() == QImage::Format_Grayscale8) {
        // 8-bit grey as it is.
    } else if (page.hasAlphaChannel()) {
        page = page.convertToFormat(QImage::Format_RGBA8888);
        spp = 4;
        photometric = PHOTOMETRIC_RGB;
    } else {
        page = page.convertToFormat(QImage::Format_RGB888);
        spp = 3;
        photometric = PHOTOMETRIC_RGB;
    }
    if (page.isNull())
        return false;
    const uint16_t compression = PageCompression(settings, bilevel, spp, bps);
    const bool jpeg = compression == COMPRESSION_JPEG;
    // A colour JPEG page is stored as a scanner stores it: YCbCr, which libjpeg makes of RGB rows.
    if (jpeg && spp == 3)
        photometric = PHOTOMETRIC_YCBCR;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (!TIFFSetField(tif, TIFFTAG_COMPRESSION, compression))
        return false;
    if (jpeg) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, std::clamp(settings.quality, 1, 100));
        if (spp == 3)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (spp == 4) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> red(256), green(256), blue(256);
        for (int i = 0; i < page.colorCount() && i < 256; ++i) {
            red[std::size_t(i)] = uint16_t(qRed(page.color(i)) * 257);
            green[std::size_t(i)] = uint16_t(qGreen(page.color(i)) * 257);
            blue[std::size_t(i)] = uint16_t(qBlue(page.color(i)) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    const bool ccitt = compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
                       compression == COMPRESSION_CCITTFAX4;
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, RowsPerStrip(page, ccitt)));
    const int dpi = ImageResolution(source);
    if (dpi > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    for (int y = 0; y < page.height(); ++y)
        if (TIFFWriteScanline(tif, const_cast<uchar *>(page.constScanLine(y)), uint32_t(y), 0) < 0)
            return false;
    return TIFFWriteDirectory(tif) != 0;
}

void SetTiffPageWriter(TiffPageWriter writer) { ReplacedTiffPageWriter() = std::move(writer); }

namespace {
// A write refused, with the system's reason read now: closing the file or removing it
// afterwards may change errno. Each write clears errno as it begins, so a refusal of
// libtiff's own gives no reason.
ImageWriteResult AccessRefused()
{
    return {ImageError::AccessError, errno != 0 ? SystemErrorText(errno) : QString()};
}

ImageWriteResult WritePages(const QString &path, const std::vector<QImage> &pages, const QByteArray &format,
                            const ImageSaveSettings &settings)
{
    errno = 0;
    if (format == "tiff") {
        TiffHandle tif = OpenTiff(path, "w");
        if (!tif)
            return AccessRefused();
        for (const QImage &page : pages)
            if (!WritePixelsAsTiffPage(tif.get(), page, settings))
                return AccessRefused();
        return TIFFFlush(tif.get()) != 0 ? ImageWriteResult{} : AccessRefused();
    }
    QFile file;
    if (!OpenToWrite(file, path))
        return AccessRefused();
    QImageWriter writer(&file, format);
    if (format == "jpeg")
        writer.setQuality(settings.quality);
    return writer.write(pages.front()) && file.flush() ? ImageWriteResult{} : AccessRefused();
}
}

ImageFileContent ReadImageFile(const QString &path, int maxPages, QSize shownAt)
{
    if (!IsPlainFile(path)) {
        ImageFileContent missing;
        missing.error = ImageError::FileNotFound;
        return missing;
    }
    return IsTiffContent(path) ? ReadTiff(path, maxPages) : ReadWithQt(path, shownAt);
}

namespace {
// Writes the new file beside `path` with `write` and gives it that name only once it is
// complete and on disk: a failure leaves the old file as it was.
using PathWriter = std::function<ImageWriteResult(const QString &)>;
ImageWriteResult WriteReplacing(const QString &path, const PathWriter &write)
{
    QByteArray temporary = FileNameBytes(QFileInfo(path).absolutePath() + QStringLiteral("/.vobix-save-XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return AccessRefused();
    ::close(fd);
    auto removed = qScopeGuard([&temporary] { ::unlink(temporary.constData()); });
    const QString temporaryPath = FileNameFromBytes(temporary);
    if (ImageWriteResult written = write(temporaryPath); !written.ok())
        return written;
    // The new file takes the old one's permissions, or those of a newly made file.
    const std::optional<struct stat> old = StatusOf(path, Links::Follow);
    const mode_t permissions = old ? old->st_mode & 0777 : 0644;
    if (::chmod(temporary.constData(), permissions) != 0 || !SyncFile(temporaryPath))
        return AccessRefused();
    if (::rename(temporary.constData(), FileNameBytes(path).constData()) != 0)
        return AccessRefused();
    removed.dismiss();
    return {};
}

// Whether the file just written is one the program reads again: ImagePages opens it only when
// every page has a size and its data lies inside the file, which a page written without
// pixels or a file cut short fails.
int CheckWrittenFile(const QString &path, int pageCount)
{
    int error = 0;
    const std::unique_ptr<ImagePages> written = ImagePages::Open(path, error);
    return written && written->Count() == pageCount ? 0 : ImageError::InvalidPicture;
}

// Writes the new file with `write`, then checks it; a failure takes the file away again.
ImageWriteResult WriteChecked(const QString &newPath, int pageCount, const PathWriter &write)
{
    ImageWriteResult result = write(newPath);
    if (result.ok())
        result.error = CheckWrittenFile(newPath, pageCount);
    if (!result.ok())
        ::unlink(FileNameBytes(newPath).constData());
    return result;
}

// The pages of `source` into a TIFF at `path`: those `changed` holds from its images, the
// others as AppendUnchanged copies them.
ImageWriteResult WriteTiffDocument(const QString &path, ImagePages &source, const std::map<int, QImage> &changed,
                                   const ImageSaveSettings &settings)
{
    errno = 0;
    TiffHandle tif = OpenTiff(path, "w");
    if (!tif)
        return AccessRefused();
    for (int index = 0; index < source.Count(); ++index) {
        const auto page = changed.find(index);
        ImageSaveSettings pageSettings = settings;
        pageSettings.replacedCompression = source.StoredCompression(index);
        const bool written = page != changed.end() ? WritePixelsAsTiffPage(tif.get(), page->second, pageSettings)
                                                   : source.AppendUnchanged(index, tif.get(), settings);
        if (!written)
            return AccessRefused();
    }
    return TIFFFlush(tif.get()) != 0 ? ImageWriteResult{} : AccessRefused();
}

bool AnyNullPage(const std::map<int, QImage> &pages)
{
    return std::any_of(pages.begin(), pages.end(), [](const auto &entry) { return entry.second.isNull(); });
}
}

ImageWriteResult WriteImageFile(const QString &path, const std::vector<QImage> &pages, const QByteArray &format,
                                const ImageSaveSettings &settings)
{
    if (pages.empty() || !CanWriteFormat(format))
        return {ImageError::InvalidFormat, {}};
    return WriteReplacing(path, [&](const QString &temporaryPath) {
        return WritePages(temporaryPath, pages, format, settings);
    });
}

ImageWriteResult WriteCheckedImagePages(const QString &newPath, ImagePages &source,
                                        const std::map<int, QImage> &changed, const QByteArray &format,
                                        const ImageSaveSettings &settings)
{
    if (source.Count() == 0 || !CanWriteFormat(format))
        return {ImageError::InvalidFormat, {}};
    if (AnyNullPage(changed))
        return {ImageError::InvalidPicture, {}};
    if (format == "tiff") {
        return WriteChecked(newPath, source.Count(),
                            [&](const QString &path) { return WriteTiffDocument(path, source, changed, settings); });
    }
    // The formats that hold one page.
    const auto first = changed.find(0);
    const QImage page = first != changed.end() ? first->second : source.Decode(0);
    if (page.isNull())
        return {ImageError::InvalidPicture, {}};
    return WriteChecked(newPath, 1, [&](const QString &path) { return WritePages(path, {page}, format, settings); });
}

ImageWriteResult WriteImagePages(const QString &path, ImagePages &source, const std::map<int, QImage> &changed,
                                 const QByteArray &format, const ImageSaveSettings &settings)
{
    return WriteReplacing(path, [&](const QString &newPath) {
        return WriteCheckedImagePages(newPath, source, changed, format, settings);
    });
}

ImageWriteResult AppendTiffPage(const QString &path, const QImage &page, const ImageSaveSettings &settings)
{
    errno = 0;
    TiffHandle tif = OpenTiff(path, "a");
    if (!tif)
        return AccessRefused();
    return WritePixelsAsTiffPage(tif.get(), page, settings) ? ImageWriteResult{} : AccessRefused();
}

QByteArray FormatOfExtension(const QString &path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix == "tif" || suffix == "tiff")
        return "tiff";
    if (suffix == "jpg" || suffix == "jpeg")
        return "jpeg";
    return CanWriteFormat(suffix) ? suffix : QByteArray();
}

bool CanWriteFormat(const QByteArray &format)
{
    return format == "tiff" || (!format.isEmpty() && QImageWriter::supportedImageFormats().contains(format));
}

QImage NewPageImage(QSize size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return {};
    // Rows padded to 32 bits, as QImage lays them out itself.
    const qsizetype bytesPerLine =
        (qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    if (!OnHugePages(bytes))
        return QImage(size, format);
    // Not zeroed: the page is drawn over whole.
    const std::size_t rounded = WholeHugePages(bytes);
    void *memory = std::aligned_alloc(kHugePageBytes, rounded);
    if (!memory)
        return {};
    AdviseHugePages(memory, rounded);
    return QImage(static_cast<uchar *>(memory), size.width(), size.height(), bytesPerLine, format,
                  [](void *data) { std::free(data); }, memory);
}

int ImageResolution(const QImage &page) { return page.text(QString::fromLatin1(kResolutionKey)).toInt(); }

void SetImageResolution(QImage &page, int dpi)
{
    page.setText(QString::fromLatin1(kResolutionKey), QString::number(dpi > 0 ? dpi : 0));
    if (dpi > 0) {
        const int dotsPerMeter = int(std::nearbyint(dpi / 0.0254));
        page.setDotsPerMeterX(dotsPerMeter);
        page.setDotsPerMeterY(dotsPerMeter);
    }
}

QImage WithLeastDepth(const QImage &page)
{
    if (page.depth() < 24 || page.hasAlphaChannel())
        return page;
    const QImage colour = page.convertToFormat(QImage::Format_RGB32);
    if (colour.isNull())
        return {};
    bool bilevel = true, grey = true;
    for (int y = 0; y < colour.height() && grey; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(colour.constScanLine(y));
        for (int x = 0; x < colour.width(); ++x) {
            const QRgb pixel = line[x] & 0xffffff;
            if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel)) {
                grey = false;
                break;
            }
            bilevel = bilevel && (pixel == 0 || pixel == 0xffffff);
        }
    }
    if (!grey)
        return page;
    QImage reduced(colour.size(), bilevel ? QImage::Format_Mono : QImage::Format_Grayscale8);
    if (reduced.isNull())
        return {};
    if (bilevel) {
        reduced.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        reduced.fill(0);
    }
    for (int y = 0; y < colour.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(colour.constScanLine(y));
        uchar *target = reduced.scanLine(y);
        for (int x = 0; x < colour.width(); ++x) {
            if (!bilevel)
                target[x] = uchar(qRed(line[x]));
            else if ((line[x] & 0xffffff) == 0)
                target[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    SetImageResolution(reduced, ImageResolution(page));
    return reduced;
}

struct ImagePages::TiffSource {
    TiffHandle tif;
    std::vector<toff_t> pages;
};

ImagePages::~ImagePages() = default;

std::unique_ptr<ImagePages> ImagePages::Open(const QString &path, int &error)
{
    error = 0;
    const qint64 fileSize = PlainFileSize(path);
    if (fileSize < 0) {
        error = ImageError::FileNotFound;
        return nullptr;
    }
    if (!IsTiffContent(path)) {
        ImageFileContent content = ReadWithQt(path, QSize());
        error = content.error;
        return content.ok() ? Held(std::move(content)) : nullptr;
    }
    auto source = std::make_unique<TiffSource>();
    // Read, not mapped: a file cut short by someone else while shown then fails a page
    // instead of ending the program, and the pages read stay out of the memory we hold.
    source->tif = OpenTiff(path, "rm");
    if (source->tif)
        source->pages = CheckedTiffPages(source->tif.get(), quint64(fileSize));
    if (source->pages.empty()) {
        error = ImageError::InvalidPicture;
        return nullptr;
    }
    std::unique_ptr<ImagePages> pages(new ImagePages);
    pages->format_ = "tiff";
    pages->tiff_ = std::move(source);
    return pages;
}

std::unique_ptr<ImagePages> ImagePages::Held(ImageFileContent content)
{
    std::unique_ptr<ImagePages> pages(new ImagePages);
    pages->format_ = std::move(content.format);
    pages->held_ = std::move(content.pages);
    return pages;
}

int ImagePages::Count() const { return tiff_ ? int(tiff_->pages.size()) : int(held_.size()); }

QImage ImagePages::Decode(int index, QImage reuse)
{
    if (index < 0 || index >= Count())
        return {};
    if (!tiff_)
        return held_[std::size_t(index)];
    TIFF *tif = tiff_->tif.get();
    if (!TIFFSetSubDirectory(tif, tiff_->pages[std::size_t(index)]))
        return {};
    return ReadTiffPage(tif, std::move(reuse));
}

uint16_t ImagePages::StoredCompression(int index)
{
    if (!tiff_ || index < 0 || index >= Count() || !TIFFSetSubDirectory(tiff_->tif.get(), tiff_->pages[std::size_t(index)]))
        return 0;
    return StoredCompressionOf(tiff_->tif.get());
}

bool ImagePages::AppendUnchanged(int index, TIFF *target, const ImageSaveSettings &settings)
{
    if (tiff_ && index >= 0 && index < Count()) {
        TIFF *tif = tiff_->tif.get();
        if (!TIFFSetSubDirectory(tif, tiff_->pages[std::size_t(index)]))
            return false;
        if (CopiedAsStored(tif, settings))
            return CopyStoredTiffPage(tif, target);
    }
    const QImage page = Decode(index);
    return !page.isNull() && WritePixelsAsTiffPage(target, page, settings);
}
