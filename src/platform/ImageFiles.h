#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

typedef struct tiff TIFF;

// Reading and writing image files page by page. TIFF goes through libtiff, every other
// format through Qt's image readers and writers. Pages keep the depth they have in the file:
// a bilevel page is a 1-bit image, a grey page an 8-bit one.

// TIFF compressions by the codes the scan settings store.
enum class TiffCompression { None = 0, CcittRle = 2, PackBits = 3, Group3 = 4, Group4 = 5 };

// Error numbers of the image layer, shown as "Error: " & number & a sentence.
namespace ImageError {
constexpr int OutOfMemory = 7;
constexpr int FileNotFound = 53;
constexpr int AccessError = 75;
constexpr int InvalidFormat = 321;
constexpr int InvalidPicture = 481;
}

// What a write gives back: 0 or one of ImageError, and for AccessError the system's reason
// where the system refused the write (a full disk), taken as the write failed, before a
// clean-up could change errno; empty where the system gave none.
struct ImageWriteResult {
    int error = 0;
    QString reason;
    bool ok() const { return error == 0; }
};

struct ImageFileContent {
    // The format the file holds, read from its bytes: "tiff", "jpeg", "png", "bmp", "gif"...
    QByteArray format;
    std::vector<QImage> pages;
    // 0 when the file was read; otherwise one of ImageError.
    int error = 0;
    bool ok() const { return error == 0; }
};

// Reads the pages of a file, whatever its name says: all of them, or the first `maxPages`
// when that is above 0. A file without a page is a failure, and so is one with a page that
// would decode to more memory than any scanned page takes. Given `shownAt`, a page larger than that is
// read reduced to fit it where the format can decode so (JPEG): a thumbnail needs no more.
ImageFileContent ReadImageFile(const QString &path, int maxPages = 0, QSize shownAt = QSize());

struct ImageSaveSettings;

// An image file read one page at a time, for a viewer that shows one page at a time. Open
// checks the whole file without decoding a pixel: every page's header, size, the pixels it
// would take and where its data lies, so a damaged or hostile file is refused at once; Decode
// then reads one page. A page whose data is damaged in a way only decoding shows fails there.
// Formats other than TIFF hold one page, which Open decodes.
class ImagePages {
public:
    ~ImagePages();
    // Null, with `error` one of ImageError, when the file cannot be read.
    static std::unique_ptr<ImagePages> Open(const QString &path, int &error);
    // Pages already in memory, as a scan hands them over.
    static std::unique_ptr<ImagePages> Held(ImageFileContent content);

    // The format the file holds, read from its bytes.
    const QByteArray &Format() const { return format_; }
    int Count() const;
    // The page in its own depth, decoded into `reuse` when it has the page's size and depth;
    // null when its data proves damaged.
    QImage Decode(int index, QImage reuse = QImage());
    // Whether Decode reads the page from the file, rather than handing over one held.
    bool DecodesFromFile() const { return tiff_ != nullptr; }
    // Libtiff's compression of the page as stored; 0 for pages not read from a TIFF.
    uint16_t StoredCompression(int index);
    // Writes the page unchanged as the next page of `target`. A TIFF page is copied as it is
    // stored, its compressed data untouched, except a bilevel page stored in another
    // compression than the settings give bilevel pages, which is written again in theirs; any
    // other page is decoded and written.
    bool AppendUnchanged(int index, TIFF *target, const ImageSaveSettings &settings);

private:
    struct TiffSource;
    ImagePages() = default;
    QByteArray format_;
    std::unique_ptr<TiffSource> tiff_;
    std::vector<QImage> held_;
};

struct ImageSaveSettings {
    TiffCompression compression = TiffCompression::None;
    // JPEG quality, 0 to 99.
    int quality = 75;
    // Libtiff's compression of the stored page a changed one replaces, 0 for none: a page
    // that is not bilevel keeps it where it suits the page (JPEG for a colour scan's page).
    uint16_t replacedCompression = 0;
};

// Writes the pages as the file `path` in `format`, replacing an existing file only after
// the whole new file is written: a failure leaves the old file as it was. Formats that hold
// one page write the first.
ImageWriteResult WriteImageFile(const QString &path, const std::vector<QImage> &pages, const QByteArray &format,
                                const ImageSaveSettings &settings);

// Writes a document as the new file `newPath`: the pages that `changed` holds, by index, from
// those images, every other page of `source` unchanged (ImagePages::AppendUnchanged); formats
// that hold one page write the first. The file is then read back before anything relies on
// it: ImagePages must open it (every page with a size and its data inside the file) and find
// as many pages as were written. The error is InvalidFormat for a format that cannot be
// written, InvalidPicture for a changed page that is null or a written file that fails the
// reading, AccessError, with the system's reason, for a write that fails. A failure leaves no
// file at `newPath`. The path is the caller's own: a file there is written over. The new file
// is not synced and has the permissions a new file gets; the caller syncs it before a record
// names it.
ImageWriteResult WriteCheckedImagePages(const QString &newPath, ImagePages &source, const std::map<int, QImage> &changed,
                                        const QByteArray &format, const ImageSaveSettings &settings);

// Writes a document over the file `path`: WriteCheckedImagePages into a temporary file beside
// it, which then takes the old file's permissions and its name. A failure leaves the old file
// as it was.
ImageWriteResult WriteImagePages(const QString &path, ImagePages &source, const std::map<int, QImage> &changed,
                                 const QByteArray &format, const ImageSaveSettings &settings);

// Writes the page as the next page of an open TIFF; false when it is null or libtiff refuses.
bool WriteTiffPage(TIFF *target, const QImage &page, const ImageSaveSettings &settings);

// Every page a write encodes from its pixels into a TIFF goes through this function (as
// WriteTiffPage does); tests put one here that writes a page wrongly where they want. An
// empty one restores WriteTiffPage.
using TiffPageWriter = std::function<bool(TIFF *target, const QImage &page, const ImageSaveSettings &settings)>;
void SetTiffPageWriter(TiffPageWriter writer);

// Adds one page at the end of a TIFF file, creating the file when it does not exist.
ImageWriteResult AppendTiffPage(const QString &path, const QImage &page, const ImageSaveSettings &settings);

// The format a file name's extension asks for; empty when no writer knows it.
QByteArray FormatOfExtension(const QString &path);

// Whether pages of this format can be written back.
bool CanWriteFormat(const QByteArray &format);

// An image of a page's size whose memory the kernel may back with large pages: the first
// write to fresh memory takes a fault for each small page it meets, which costs more than
// decoding into it. Small images are plain QImages. Null when the memory cannot be had.
QImage NewPageImage(QSize size, QImage::Format format);

// The resolution a page states, in dots per inch; 0 when its file states none.
int ImageResolution(const QImage &page);
void SetImageResolution(QImage &page, int dpi);

// A page drawn on is 32-bit colour; before it is stored it goes back to the smallest depth
// that holds every pixel exactly: bilevel, grey or colour. Null for a null page, and when the
// memory for the smaller copy cannot be had.
QImage WithLeastDepth(const QImage &page);
