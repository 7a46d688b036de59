// The image layer on real files: every TIFF compression, depth kept, resolution, formats
// read by content, multi-page append, the control's source rectangle and rotation, and
// crafted files claiming gigabytes of pixels.
#include "platform/FileNameBytes.h"
#include "platform/FolderListing.h"
#include "platform/ImageControl.h"
#include "platform/ImageFiles.h"
#include "platform/PageStore.h"
#include "support/FileLimit.h"
#include "support/ImageBombs.h"
#include "support/ImageFixtures.h"
#include "support/PageWriterFaults.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>

#include <cerrno>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A bilevel page with text-like strokes; depth 1 as a scanner's lineart.
QImage BilevelPage(int width = 200, int height = 120)
{
    // Index 0 is white and 1 is black, so fill(0) clears the page. Strokes are every third pixel
    // on every seventh row, and their start shifts with the row: row 10 starts at x = 20, row 17
    // at 10 + 17 % 13 = 14. The margins of 10 stay white.
    QImage page(width, height, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    for (int y = 10; y < height - 10; y += 7)
        for (int x = 10 + y % 13; x < width - 10; x += 3)
            page.setPixel(x, y, 1);
    return page;
}

// A slanted ramp that wraps at 256: the last pixel (63, 47) is 252 + 47 = 299, stored as 43.
// Neighbours differ by 4 across and 1 down, so a shifted or swapped row shows up in a comparison.
QImage GreyPage()
{
    QImage page(64, 48, QImage::Format_Grayscale8);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.scanLine(y)[x] = uchar((x * 4 + y) & 0xff);
    return page;
}

// Red follows x and green follows y, so a pixel tells where it came from; (10, 5) is red 40, green
// 25. The largest values are 252 and 235, so nothing wraps.
QImage ColourPage()
{
    QImage page(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    return page;
}

QImage HalfTransparentPage()
{
    // With alpha 51 of 255, the premultiplied values are 40, 20 and 8, whole numbers that give
    // back 200, 100 and 40 when multiplied by five.
    QImage page(64, 48, QImage::Format_ARGB32);
    // A fifth of full alpha, so the colours survive premultiplying exactly.
    page.fill(qRgba(200, 100, 40, 51));
    return page;
}

// Empty content counts as failure: a fixture that could not be built then stops the test here, and
// is not taken for a file the reader refused.
bool WriteBytes(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return !content.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Both sides are brought to one format first, so a 1-bit page can equal a 32-bit one. Depth is
// therefore not compared, and the tests that care about it check depth() on its own.
bool SamePixels(const QImage &a, const QImage &b)
{
    return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}


}

// Qt Test runs the slots in the order they are declared, and the bomb tests rely on that. A peak
// never falls: had an earlier test already taken 500 MB, a bomb decoded into 400 MB would show a
// growth of 0 and pass. New tests that use much memory belong after them.
class ImageLayerTest : public QObject {
    Q_OBJECT
private slots:
    // First, while the process's peak memory is still low.
    void bombsAreRefusedUndecoded_data();
    void bombsAreRefusedUndecoded();
    void aLaterPageBeyondTheBudgetRefusesTheFile();
    void thumbnailReadsJpegAtItsShownSize();
    void scanSizedPagesStillOpen();
    void tiffRoundTrip_data();
    void tiffRoundTrip();
    void otherFormatsRoundTrip_data();
    void otherFormatsRoundTrip();
    void multiPageAppendKeepsOrderAndDepth();
    void unchangedPagesWrittenAsStored_data();
    void unchangedPagesWrittenAsStored();
    void resolutionKeptOrAbsent();
    void readByContentNotName();
    void namesThatAreNoUtf8_data();
    void namesThatAreNoUtf8();
    void savesWhereNamesAreNoUtf8_data();
    void savesWhereNamesAreNoUtf8();
    void filesWithoutPagesFail();
    void failedWriteLeavesOriginal();
    void libtiffsOwnRefusalClaimsNoSystemReason_data();
    void libtiffsOwnRefusalClaimsNoSystemReason();
    void checkedWriteAtItsOwnPath_data();
    void checkedWriteAtItsOwnPath();
    void leastDepthOfDrawnPage();
    void sourceRectangleCutsThePage();
    void rotationTurnsQuarterAndKeepsDepth();
    void reducedBilevelPages_data();
    void reducedBilevelPages();
    void greyPageReducedToItsAverage();
    void greyPageShownWithinItsOwnMemory_data();
    void greyPageShownWithinItsOwnMemory();
    void pagesDecodeIntoMemoryAlreadyHeld_data();
    void pagesDecodeIntoMemoryAlreadyHeld();
};

void ImageLayerTest::bombsAreRefusedUndecoded_data()
{
    // Each row is small on disk and huge when decoded: 100000 x 100000 at three bytes a pixel
    // would be 30 GB. The rows differ in format, and in whether the pixels are really there or
    // only claimed by the header.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("TIFF header claiming 100000 x 100000") << "claim.tif" << TiffClaiming(1, 100000, 100000, false);
    // 588 MB of real pixels from a few hundred kilobytes.
    QTest::newRow("TIFF filling 14000 x 14000") << "fill.tif" << TiffClaiming(1, 14000, 14000, true);
    QTest::newRow("PNG claiming 100000 x 100000") << "claim.png" << PngClaiming(100000, 100000);
    // 60000 and not 100000, because a JPEG header holds each side in 16 bits and can state 65535
    // at most.
    QTest::newRow("JPEG claiming 60000 x 60000") << "claim.jpg" << JpegClaiming(60000, 60000);
}

void ImageLayerTest::bombsAreRefusedUndecoded()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(WriteBytes(path, content));

    // Read after the fixture has been built and written, so that its own memory is already part of
    // the starting value.
    const long before = PeakMegabytes();
    ImageControl thumbnail;
    thumbnail.resize(200, 260);
    QVERIFY(!thumbnail.SetFileName(path));
    const long grown = PeakMegabytes() - before;
    QCOMPARE(thumbnail.LastError(), ImageError::InvalidPicture);
    QVERIFY(!thumbnail.HasImage());
    // The limit leaves room for ordinary allocations but is far below the 588 MB that decoding the
    // filled TIFF would need.
    QVERIFY2(grown < 64, qPrintable(QStringLiteral("peak memory grew by %1 MB").arg(grown)));

    const ImageFileContent read = ReadImageFile(path);
    QCOMPARE(read.error, ImageError::InvalidPicture);
    QVERIFY(read.pages.empty());
}

// The budget holds for every page a read takes, not the first alone: whole reads and the
// viewer's page by page reading both refuse the file before decoding anything.
void ImageLayerTest::aLaterPageBeyondTheBudgetRefusesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("later.tif"));
    // The first page is small and valid, so a reader that checked the budget on page one alone
    // would accept this file.
    QCOMPARE(WriteImageFile(path, {GreyPage()}, "tiff", {TiffCompression::PackBits, 75}).error, 0);
    {
        // Mode "a" adds a directory after the existing page. The block ends with the file closed,
        // so the readings below see the finished file.
        TIFF *tif = TIFFOpen(FileNameBytes(path).constData(), "a");
        QVERIFY(tif);
        SetEightBitPageFields(tif, 100000, 100000, 3, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS, 100000);
        // One PackBits run: 0x81 is -127 as a signed byte and means the next byte repeated 128
        // times. TIFFWriteRawStrip stores these two bytes without encoding them, so the file stays
        // tiny beside the 30 GB its second page claims.
        char run[] = {char(0x81), 0};
        TIFFWriteRawStrip(tif, 0, run, sizeof run);
        TIFFWriteDirectory(tif);
        TIFFClose(tif);
    }

    // One reading spans all three ways of opening the file: the whole read, ImagePages and the
    // viewer. Together they must stay under the limit.
    const long before = PeakMegabytes();
    const ImageFileContent read = ReadImageFile(path);
    QCOMPARE(read.error, ImageError::InvalidPicture);
    QVERIFY(read.pages.empty());
    int error = 0;
    QVERIFY(!ImagePages::Open(path, error));
    QCOMPARE(error, ImageError::InvalidPicture);
    ImageControl viewer;
    viewer.SetDisplay(true);
    QVERIFY(!viewer.SetFileName(path));
    const long grown = PeakMegabytes() - before;
    QVERIFY2(grown < 64, qPrintable(QStringLiteral("peak memory grew by %1 MB").arg(grown)));
}

void ImageLayerTest::thumbnailReadsJpegAtItsShownSize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QImage photo(3000, 2000, QImage::Format_RGB32);
    photo.fill(qRgb(40, 160, 90));
    QVERIFY(QImageWriter(path, "jpeg").write(photo));
    ImageControl thumbnail;
    thumbnail.resize(150, 150);
    QVERIFY(thumbnail.SetFileName(path));
    // The bound is in device pixels, so a screen with a ratio of 2 may hold up to 300 a side. At a
    // ratio of 1 the photo fits as 150 x 100, and the check of the shape then reads 150 * 2 == 100
    // * 3.
    const int side = int(150 * thumbnail.devicePixelRatio());
    QVERIFY2(thumbnail.ImageWidth() <= side && thumbnail.ImageHeight() <= side,
             qPrintable(QStringLiteral("%1 x %2").arg(thumbnail.ImageWidth()).arg(thumbnail.ImageHeight())));
    // Reduced, not cut: the shape stays the photo's.
    QCOMPARE(thumbnail.ImageWidth() * 2, thumbnail.ImageHeight() * 3);
    // JPEG is lossy, so the colour is compared within a tolerance: green 149 to 171 passes for
    // 160.
    const QRgb seen = thumbnail.Image().pixel(10, 10);
    QVERIFY(qAbs(qGreen(seen) - 160) < 12 && qAbs(qRed(seen) - 40) < 12);
    // The viewer reads it whole.
    ImageControl viewer;
    // The widget has the thumbnail's size, so the display mode alone accounts for the full 3000 x
    // 2000 pixels.
    viewer.SetDisplay(true);
    viewer.resize(150, 150);
    QVERIFY(viewer.SetFileName(path));
    QCOMPARE(viewer.Image().size(), QSize(3000, 2000));
}

void ImageLayerTest::scanSizedPagesStillOpen()
{
    // An A4 colour scan at 300 dpi, twelve pages, in the depth a scanner writes.
    QTemporaryDir dir;
    // The other side of the bomb tests: a limit set too low would refuse real work. Each page is
    // 2480 * 3508 * 3 bytes, about 26 MB, and the twelve together about 313 MB.
    const QString path = dir.filePath(QStringLiteral("scan.tif"));
    QVERIFY(WriteBytes(path, TiffClaiming(12, 2480, 3508, true, 200)));
    const ImageFileContent read = ReadImageFile(path);
    QVERIFY(read.ok());
    QCOMPARE(int(read.pages.size()), 12);
    QCOMPARE(read.pages.back().size(), QSize(2480, 3508));
    // A pixel of the very last row of the last page, so a read that stopped early would not pass.
    QCOMPARE(read.pages.back().pixel(1240, 3507), qRgb(200, 200, 200));
}

void ImageLayerTest::tiffRoundTrip_data()
{
    // `code` is the number cast to TiffCompression, while `storedAs` is libtiff's own constant,
    // which the file must really carry. They differ where the asked compression cannot hold the
    // page: grey asked for code 4, Group 3, is stored as PackBits.
    QTest::addColumn<QImage>("page");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("storedAs");
    QTest::addColumn<int>("depth");
    const int packBits = COMPRESSION_PACKBITS;
    QTest::newRow("bilevel none") << BilevelPage() << 0 << int(COMPRESSION_NONE) << 1;
    QTest::newRow("bilevel CCITT RLE") << BilevelPage() << 2 << int(COMPRESSION_CCITTRLE) << 1;
    QTest::newRow("bilevel PackBits") << BilevelPage() << 3 << packBits << 1;
    QTest::newRow("bilevel Group 3") << BilevelPage() << 4 << int(COMPRESSION_CCITTFAX3) << 1;
    QTest::newRow("bilevel Group 4") << BilevelPage() << 5 << int(COMPRESSION_CCITTFAX4) << 1;
    // CCITT holds black and white only: grey and colour keep their depth under PackBits.
    QTest::newRow("grey asked CCITT RLE") << GreyPage() << 2 << packBits << 8;
    QTest::newRow("grey asked Group 3") << GreyPage() << 4 << packBits << 8;
    QTest::newRow("colour asked Group 4") << ColourPage() << 5 << packBits << 24;
    QTest::newRow("colour none") << ColourPage() << 0 << int(COMPRESSION_NONE) << 24;
    // A page with an alpha channel comes back through libtiff's 32-bit colour reader.
    QTest::newRow("colour with alpha") << ColourPage().convertToFormat(QImage::Format_ARGB32) << 0
                                       << int(COMPRESSION_NONE) << 32;
    QTest::newRow("half transparent") << HalfTransparentPage() << 0 << int(COMPRESSION_NONE) << 32;
}

void ImageLayerTest::tiffRoundTrip()
{
    QFETCH(QImage, page);
    QFETCH(int, code);
    QFETCH(int, storedAs);
    QFETCH(int, depth);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.tif"));
    QCOMPARE(WriteImageFile(path, {page}, "tiff", {TiffCompression(code), 75}).error, 0);
    // Taken from the file's own field, since equal pixels alone would not show which compression
    // was used.
    QCOMPARE(int(StoredCompression(path)), storedAs);
    const ImageFileContent read = ReadImageFile(path);
    QVERIFY(read.ok());
    QCOMPARE(read.format, QByteArray("tiff"));
    QCOMPARE(int(read.pages.size()), 1);
    // Colour drawn in 32 bits comes back as 24 when it has no alpha, so the expected depth is the
    // row's and not that of `page`.
    QCOMPARE(read.pages[0].depth(), depth);
    QVERIFY(SamePixels(read.pages[0], page));
}

void ImageLayerTest::otherFormatsRoundTrip_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QImage>("page");
    // False for JPEG, whose pixels come back only nearly the same.
    QTest::addColumn<bool>("exact");
    QTest::newRow("bmp colour") << QByteArray("bmp") << QStringLiteral("a.bmp") << ColourPage() << true;
    QTest::newRow("bmp bilevel") << QByteArray("bmp") << QStringLiteral("b.bmp") << BilevelPage() << true;
    QTest::newRow("png grey") << QByteArray("png") << QStringLiteral("c.png") << GreyPage() << true;
    QTest::newRow("jpeg colour") << QByteArray("jpeg") << QStringLiteral("d.jpg") << ColourPage() << false;
}

void ImageLayerTest::otherFormatsRoundTrip()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, name);
    QFETCH(QImage, page);
    QFETCH(bool, exact);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QCOMPARE(FormatOfExtension(path), format);
    QCOMPARE(WriteImageFile(path, {page}, format, {TiffCompression::None, 95}).error, 0);
    const ImageFileContent read = ReadImageFile(path);
    QVERIFY(read.ok());
    QCOMPARE(read.format, format);
    QCOMPARE(read.pages[0].size(), page.size());
    if (exact) {
        QVERIFY(SamePixels(read.pages[0], page));
    } else {
        // ColourPage has red 160 and green 100 at this point, so a red from 149 to 171 and a green
        // from 89 to 111 pass.
        const QRgb seen = read.pages[0].pixel(40, 20), drawn = page.pixel(40, 20);
        QVERIFY(qAbs(qRed(seen) - qRed(drawn)) < 12 && qAbs(qGreen(seen) - qGreen(drawn)) < 12);
    }
}

void ImageLayerTest::multiPageAppendKeepsOrderAndDepth()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("multi.tif"));
    // One page of each kind, in one file. The first append meets no file and has to create it; the
    // later ones must leave the earlier pages as they are.
    const std::vector<QImage> pages{BilevelPage(), GreyPage(), ColourPage()};
    for (const QImage &page : pages)
        QCOMPARE(AppendTiffPage(path, page, {TiffCompression::Group4, 75}).error, 0);
    const ImageFileContent read = ReadImageFile(path);
    QVERIFY(read.ok());
    QCOMPARE(int(read.pages.size()), 3);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // RGB32 fills 32 bits in memory but has no alpha to keep, so it is read back at 24; the
        // bilevel page stays at 1 and the grey one at 8.
        QCOMPARE(read.pages[i].depth(), pages[i].depth() == 32 ? 24 : pages[i].depth());
        QVERIFY(SamePixels(read.pages[i], pages[i]));
    }
    // All three appends asked for Group 4. Page 0 is bilevel and gets it, while the colour page at
    // index 2 falls back to PackBits, so the choice is made for each page and not once for the
    // file.
    QCOMPARE(int(StoredCompression(path, 0)), int(COMPRESSION_CCITTFAX4));
    QCOMPARE(int(StoredCompression(path, 2)), int(COMPRESSION_PACKBITS));

    // The control appends its current page in the same way.
    ImageControl control;
    QVERIFY(control.SetFileName(path));
    // With this set, saving to a path that already holds pages adds one and replaces none: three
    // pages become four.
    control.MultiPageSave = true;
    QCOMPARE(control.Save(path).error, 0);
    QCOMPARE(int(ReadImageFile(path).pages.size()), 4);
}

namespace {
// What the source file holds before the save. The type has to be registered with
// Q_DECLARE_METATYPE, outside the namespace and ahead of the data function, because QTest carries
// it in a column.
enum class StoredPages { ColourJpeg, BilevelGroup4, BilevelGroup3TwoDimensional };
}

Q_DECLARE_METATYPE(StoredPages)

void ImageLayerTest::unchangedPagesWrittenAsStored_data()
{
    // `copiedAsStored` tells whether the strips must be the very bytes of the source. The same
    // compression is not enough for that: encoding a page afresh may cut it into other strips, and
    // a JPEG page would lose a little each time.
    QTest::addColumn<StoredPages>("stored");
    QTest::addColumn<int>("saveCompression");
    QTest::addColumn<int>("unchangedCompression");
    QTest::addColumn<bool>("copiedAsStored");
    // Colour keeps its JPEG data as it was; bilevel pages get the compression the save asks
    // for, copied as they are stored where they have it already.
    QTest::newRow("colour JPEG pages") << StoredPages::ColourJpeg << int(TiffCompression::Group3)
                                       << int(COMPRESSION_JPEG) << true;
    QTest::newRow("bilevel Group 4 pages saved as Group 3")
        << StoredPages::BilevelGroup4 << int(TiffCompression::Group3) << int(COMPRESSION_CCITTFAX3) << false;
    QTest::newRow("bilevel Group 4 pages saved as Group 4")
        << StoredPages::BilevelGroup4 << int(TiffCompression::Group4) << int(COMPRESSION_CCITTFAX4) << true;
    QTest::newRow("two-dimensional Group 3 pages saved as Group 3")
        << StoredPages::BilevelGroup3TwoDimensional << int(TiffCompression::Group3) << int(COMPRESSION_CCITTFAX3)
        << true;
}

void ImageLayerTest::unchangedPagesWrittenAsStored()
{
    QFETCH(StoredPages, stored);
    QFETCH(int, saveCompression);
    QFETCH(int, unchangedCompression);
    QFETCH(bool, copiedAsStored);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.tif"));
    // The pages differ in size, so pages written in the wrong order or twice cannot compare equal.
    const std::vector<QImage> bilevel{BilevelPage(), BilevelPage(150, 90), BilevelPage(90, 150)};
    switch (stored) {
    case StoredPages::ColourJpeg:
        QVERIFY(WriteJpegTiff(path, {ColourPage(), ColourPage().mirrored(), ColourPage().mirrored(true, false)}));
        break;
    // In strips of a few rows, where the save writes a fax page in one strip: only a copy
    // keeps them.
    case StoredPages::BilevelGroup4:
        QVERIFY(WriteFaxTiff(path, bilevel, COMPRESSION_CCITTFAX4, 16));
        break;
    case StoredPages::BilevelGroup3TwoDimensional:
        QVERIFY(WriteFaxTiff(path, bilevel, COMPRESSION_CCITTFAX3, 16, GROUP3OPT_2DENCODING));
        break;
    }
    const ImageFileContent before = ReadImageFile(path);
    QVERIFY(before.ok());
    // Starts at a value that is not success, so that the later check proves that Open() set it.
    int error = -1;
    const std::unique_ptr<ImagePages> pages = ImagePages::Open(path, error);
    QVERIFY(pages);
    QCOMPARE(error, 0);
    QCOMPARE(pages->Count(), 3);

    const QString saved = dir.filePath(QStringLiteral("saved.tif"));
    // Only page 1 is given new pixels. Pages 0 and 2 must come from the document opened at `path`,
    // while the result goes to a second file so that both can be compared afterwards.
    QCOMPARE(WriteImagePages(saved, *pages, {{1, GreyPage()}}, "tiff",
                             {static_cast<TiffCompression>(saveCompression), 90})
                 .error,
             0);
    const ImageFileContent after = ReadImageFile(saved);
    QVERIFY(after.ok());
    QCOMPARE(int(after.pages.size()), 3);
    QVERIFY(SamePixels(after.pages[1], GreyPage()));
    for (const int page : {0, 2}) {
        // Exact equality, also for the JPEG row: pixels decoded from the same compressed data are
        // the same, whereas a second lossy encoding would change some.
        QCOMPARE(after.pages[std::size_t(page)], before.pages[std::size_t(page)]);
        QCOMPARE(ImageResolution(after.pages[std::size_t(page)]), ImageResolution(before.pages[std::size_t(page)]));
        QCOMPARE(int(StoredCompression(saved, page)), unchangedCompression);
        // Checked in both directions: a Group 4 page saved as Group 3 must not have the source's
        // strips, just as a page that already has the asked compression must keep them.
        QCOMPARE(StoredStrips(saved, page) == StoredStrips(path, page), copiedAsStored);
    }
}

void ImageLayerTest::resolutionKeptOrAbsent()
{
    QTemporaryDir dir;
    // 0 stands for a page without a resolution, and it must come back as 0, not as some default.
    for (const int dpi : {0, 200, 300}) {
        QImage page = BilevelPage();
        SetImageResolution(page, dpi);
        const QString path = dir.filePath(QStringLiteral("r%1.tif").arg(dpi));
        QCOMPARE(WriteImageFile(path, {page}, "tiff", {TiffCompression::Group3, 75}).error, 0);
        ImageControl control;
        QVERIFY(control.SetFileName(path));
        QCOMPARE(control.Resolution(), dpi);
    }

    // JPEG and PNG: what the header states, also Qt's own default of 96 dpi, and 0 where it states none.
    struct Case {
        const char *name;
        int dpi;
        // When false, the statement is taken out of the finished file below, because QImage writes
        // one each time.
        bool stated;
        int expected;
    };
    for (const Case &c : {Case{"a.jpg", 96, true, 96}, Case{"b.jpg", 200, true, 200}, Case{"c.jpg", 96, false, 0},
                          Case{"d.png", 96, true, 96}, Case{"e.png", 300, true, 300}, Case{"f.png", 96, false, 0}}) {
        QImage page = ColourPage();
        // QImage keeps whole dots per metre: 96 dpi is 3779.5, stored as 3780, which turns back
        // into 96.01. The reader therefore has to round to give the expected whole number.
        const int dotsPerMeter = int(std::nearbyint(c.dpi / 0.0254));
        page.setDotsPerMeterX(dotsPerMeter);
        page.setDotsPerMeterY(dotsPerMeter);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QVERIFY(page.save(path));
        if (!c.stated) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            if (path.endsWith(".jpg")) {
                // The length of 5 takes in the zero byte that ends the JFIF mark. Two version
                // bytes follow it, so the unit of the density is at offset 7 from the J.
                const int jfif = bytes.indexOf(QByteArray("JFIF", 5));
                QVERIFY(jfif > 0);
                bytes[jfif + 7] = 0;  // density without a unit
            } else {
                const int phys = bytes.indexOf("pHYs");
                QVERIFY(phys > 0);
                // The search finds the chunk's type, and its length field lies 4 bytes before
                // that. Length, type and checksum make 12 bytes and the data 9, so 21 go. PNG
                // checksums cover one chunk each, so the others stay valid.
                bytes.remove(phys - 4, 12 + 9);  // the whole chunk
            }
            // Emptied first: the PNG bytes are now 21 shorter, and writing over the old content
            // would leave its tail in place.
            file.resize(0);
            file.write(bytes);
        }
        ImageControl control;
        QVERIFY2(control.SetFileName(path), c.name);
        QCOMPARE(control.Resolution(), c.expected);
    }
}

void ImageLayerTest::readByContentNotName()
{
    QTemporaryDir dir;
    // A held JPEG scan filed under a ".tif" name, and a TIFF under ".jpg".
    const QString jpegAsTif = dir.filePath(QStringLiteral("z7.tif"));
    // The writer is given the format by name, which takes precedence over the ".tif" suffix.
    QVERIFY(QImageWriter(jpegAsTif, "jpeg").write(ColourPage()));
    const QString tiffAsJpg = dir.filePath(QStringLiteral("00000009.jpg"));
    QCOMPARE(WriteImageFile(tiffAsJpg, {BilevelPage()}, "tiff", {TiffCompression::Group4, 75}).error, 0);

    // One control loads both files in turn, so the second load also shows that format and page are
    // replaced and not left over from the first.
    ImageControl control;
    QVERIFY(control.SetFileName(jpegAsTif));
    QCOMPARE(control.FileFormat(), QByteArray("jpeg"));
    QCOMPARE(control.ImageWidth(), 64);
    QVERIFY(control.SetFileName(tiffAsJpg));
    QCOMPARE(control.FileFormat(), QByteArray("tiff"));
    QCOMPARE(control.Image().depth(), 1);
}

void ImageLayerTest::namesThatAreNoUtf8_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("tooLarge");
    // The small rows must open and the bombs be refused under equally odd names, so neither
    // reading nor the budget check may depend on the name being text.
    QTest::newRow("TIFF") << QByteArray("scan\xFF.tif") << TiffClaiming(2, 64, 48, true, 70) << false;
    QTest::newRow("JPEG, Latin-1") << QByteArray("caf\xE9.jpg") << JpegClaiming(64, 48) << false;
    QTest::newRow("TIFF bomb") << QByteArray("bomb\xFE.tif") << TiffClaiming(1, 100000, 100000, false) << true;
    QTest::newRow("PNG bomb") << QByteArray("bomb\xFE.png") << PngClaiming(100000, 100000) << true;
}

// The file's bytes are reached, not a name with the odd bytes replaced.
void ImageLayerTest::namesThatAreNoUtf8()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, tooLarge);
    // Declared before the guard that unlinks the file and so destroyed after it: the folder is
    // empty by the time its own removal runs.
    QTemporaryDir dir;
    const QByteArray bytes = QFile::encodeName(dir.path()) + '/' + name;
    // QTemporaryDir cannot name it to remove it.
    const auto removed = qScopeGuard([&bytes] { ::unlink(bytes.constData()); });
    QFile file;
    // Created through the system call with the raw bytes, as a QString made from them in the usual
    // way would not keep 0xFF or 0xE9. QFile then takes over the descriptor, and AutoCloseHandle
    // lets file.close() close it.
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(file.write(content), content.size());
    file.close();
    // From here on the name travels as a QString that still leads back to the exact bytes. The
    // control must return this same string from FileName().
    const QString path = FileNameFromBytes(bytes);

    ImageControl thumbnail;
    thumbnail.resize(100, 100);
    QCOMPARE(thumbnail.SetFileName(path), !tooLarge);
    if (!tooLarge) {
        QCOMPARE(thumbnail.Image().size(), QSize(64, 48));
        QCOMPARE(thumbnail.FileName(), path);
    }
    QCOMPARE(ReadImageFile(path).error, tooLarge ? ImageError::InvalidPicture : 0);
}

void ImageLayerTest::filesWithoutPagesFail()
{
    QTemporaryDir dir;
    // Four ways to have no page: a file of no bytes, a TIFF header whose first directory offset is
    // 0, plain text under a picture's name, and no file at all. Only the last has an error code of
    // its own.
    const struct {
        const char *name;
        QByteArray bytes;
        int error;
    } cases[] = {{"empty.tif", QByteArray(), ImageError::InvalidPicture},
                 {"header.tif", QByteArray("II*\0\0\0\0\0", 8), ImageError::InvalidPicture},
                 {"text.jpg", QByteArray("not a picture"), ImageError::InvalidPicture},
                 {"missing.tif", QByteArray(), ImageError::FileNotFound}};
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // The missing file is the one that is not created; "empty.tif" has the same empty bytes
        // but does exist.
        if (c.error != ImageError::FileNotFound) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        QCOMPARE(ReadImageFile(path).error, c.error);
        ImageControl control;
        QVERIFY2(!control.SetFileName(path), c.name);
        QCOMPARE(control.PageCount(), 0);
        QCOMPARE(control.LastError(), c.error);
    }
}

void ImageLayerTest::savesWhereNamesAreNoUtf8_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("TIFF") << QByteArray("tiff");
    QTest::newRow("PNG") << QByteArray("png");
}

// A save into a folder and a file whose names are no UTF-8 replaces that very file, with
// its permissions, and leaves nothing beside it.
void ImageLayerTest::savesWhereNamesAreNoUtf8()
{
    QFETCH(QByteArray, format);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/scans \xFF";
    const QByteArray name = "caf\xE9." + format;
    const QByteArray file = folder + '/' + name;
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    // QTemporaryDir cannot name them to remove them.
    const auto removed = qScopeGuard([&] {
        ::unlink(file.constData());
        ::rmdir(folder.constData());
    });
    const QString path = FileNameFromBytes(file);
    const ImageSaveSettings settings{TiffCompression::PackBits, 75};
    QCOMPARE(WriteImageFile(path, {ColourPage()}, format, settings).error, 0);
    // 0640 is neither the 0600 usual for a temporary file nor the common 0644, so the mode checked
    // later can only have been carried over from the file that was replaced.
    QVERIFY(::chmod(file.constData(), 0640) == 0);

    QCOMPARE(WriteImageFile(path, {GreyPage()}, format, settings).error, 0);

    struct stat status {};
    QVERIFY(::stat(file.constData(), &status) == 0);
    // The mask drops the bits for the file's type and leaves the permissions.
    QCOMPARE(status.st_mode & 0777, mode_t(0640));
    const ImageFileContent read = ReadImageFile(path);
    QCOMPARE(read.error, 0);
    QVERIFY(SamePixels(read.pages.front(), GreyPage()));
    QStringList files;
    // One entry means that the second save replaced the file under its exact bytes and did not add
    // a second one under a similar name.
    QVERIFY(ReadFolder(FileNameFromBytes(folder), &files, nullptr));
    QCOMPARE(files.size(), 1);
    QCOMPARE(FileNameBytes(files.front()), name);
}

void ImageLayerTest::failedWriteLeavesOriginal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("00000001.tif"));
    QCOMPARE(WriteImageFile(path, {BilevelPage()}, "tiff", {TiffCompression::Group4, 75}).error, 0);
    const QByteArray before = FileBytes(path);
    {
        // The disk refuses the new file half-way.
        FileSizeLimit limit(before.size() + 64);
        // The new page needs 800 * 600 pixels uncompressed, over a megabyte even at three bytes
        // each, while the limit is 64 bytes above the small original. The write is thus sure to
        // fail after it has begun.
        QCOMPARE(WriteImageFile(path, {ColourPage().scaled(800, 600)}, "tiff", {TiffCompression::None, 75}).error,
                 ImageError::AccessError);
    }
    QCOMPARE(FileBytes(path), before);
    // A format that cannot be written has an error of its own, and the existing file must survive
    // that refusal too.
    QCOMPARE(WriteImageFile(path, {ColourPage()}, "gif", {}).error, ImageError::InvalidFormat);
    QCOMPARE(FileBytes(path), before);
    // Hidden files are listed as well, so a half-written temporary file left behind would be
    // counted.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void ImageLayerTest::libtiffsOwnRefusalClaimsNoSystemReason_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("a new file") << "new file";
    QTest::newRow("a page appended") << "append";
    QTest::newRow("a document's pages saved") << "document";
}

// A page libtiff refuses by itself (wider than a JPEG page can be), with errno still telling
// of an earlier call that failed: the write gives no system's reason, the disk is not blamed.
void ImageLayerTest::libtiffsOwnRefusalClaimsNoSystemReason()
{
    QFETCH(QString, write);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("00000001.tif"));
    const ImageSaveSettings jpeg{TiffCompression::PackBits, 75, COMPRESSION_JPEG};
    QCOMPARE(WriteImageFile(path, {ColourPage()}, "tiff", jpeg).error, 0);
    // 70000 is over the 65535 that a JPEG's 16-bit width can state. Two rows keep the page itself
    // small, so memory is not what fails.
    const QImage tooWide = ColourPage().scaled(70000, 2);
    int openError = 0;
    const std::unique_ptr<ImagePages> document = ImagePages::Open(path, openError);
    QVERIFY(document);

    // Set last before the write, so that it is the stale value a careless reading of errno would
    // turn into "no space left".
    errno = ENOSPC;
    // The document case names only PackBits in its settings. The page it replaces is stored as
    // JPEG, and the same refusal is expected there as in the other two cases.
    const ImageWriteResult result =
        write == "new file" ? WriteImageFile(path, {tooWide}, "tiff", jpeg)
        : write == "append" ? AppendTiffPage(path, tooWide, jpeg)
                            : WriteImagePages(path, *document, {{0, tooWide}}, "tiff", {TiffCompression::PackBits, 75});

    // The write still reports a failure; only the text of the reason must leave out the system's
    // message.
    QCOMPARE(result.error, ImageError::AccessError);
    QVERIFY2(!result.reason.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(result.reason));
}

void ImageLayerTest::checkedWriteAtItsOwnPath_data()
{
    // The fault makes the page writer misbehave without reporting it, so the error has to come
    // from checking what was written. The last row has a faultless writer and an unusable page
    // instead.
    QTest::addColumn<PageWriteFault>("writerFault");
    QTest::addColumn<QImage>("changedPage");
    QTest::addColumn<int>("error");
    QTest::newRow("written whole") << PageWriteFault::None << GreyPage() << 0;
    QTest::newRow("a page left out") << PageWriteFault::PageLeftOut << GreyPage() << ImageError::InvalidPicture;
    QTest::newRow("a page without pixels") << PageWriteFault::PageWithoutPixels << GreyPage()
                                           << ImageError::InvalidPicture;
    QTest::newRow("a changed page null") << PageWriteFault::None << QImage() << ImageError::InvalidPicture;
}

void ImageLayerTest::checkedWriteAtItsOwnPath()
{
    QFETCH(PageWriteFault, writerFault);
    QFETCH(QImage, changedPage);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.tif"));
    QCOMPARE(WriteImageFile(path, {BilevelPage(), BilevelPage(150, 90), BilevelPage(90, 150)}, "tiff",
                            {TiffCompression::Group4, 75}).error,
             0);
    const QByteArray before = FileBytes(path);
    int openError = -1;
    const std::unique_ptr<ImagePages> pages = ImagePages::Open(path, openError);
    QVERIFY(pages);

    // A hidden name of the caller's own, as a new version of a data file is written.
    const QString newPath = dir.filePath(QStringLiteral(".new-version"));
    {
        // The fault lasts only for this block, so the reading further down is done with everything
        // back to normal.
        const FaultyPageWriter writer(writerFault);
        // The target is not the document's own path: whatever happens here, the file the pages
        // come from must keep its bytes.
        QCOMPARE(WriteCheckedImagePages(newPath, *pages, {{1, changedPage}}, "tiff", {TiffCompression::Group3, 75}).error,
                 error);
    }
    QCOMPARE(FileBytes(path), before);
    if (error) {
        // On an error nothing may remain at the new path, or a caller could take a broken file for
        // a finished version.
        QVERIFY(!QFile::exists(newPath));
        return;
    }
    const ImageFileContent written = ReadImageFile(newPath);
    QVERIFY(written.ok());
    QCOMPARE(int(written.pages.size()), 3);
    QVERIFY(SamePixels(written.pages[1], changedPage));
}

void ImageLayerTest::leastDepthOfDrawnPage()
{
    QImage drawn = BilevelPage().convertToFormat(QImage::Format_RGB32);
    SetImageResolution(drawn, 200);
    // The page is 32-bit but holds only black and white, so one bit a pixel is enough. The
    // resolution must survive the change of format.
    QImage reduced = WithLeastDepth(drawn);
    QCOMPARE(reduced.depth(), 1);
    QVERIFY(SamePixels(reduced, drawn));
    QCOMPARE(ImageResolution(reduced), 200);

    // The painter is a temporary that ends with this statement, so the image is free again before
    // it is examined. The page gains content step by step: one grey patch raises the least depth
    // from 1 bit to 8.
    QPainter(&drawn).fillRect(5, 5, 3, 3, QColor(128, 128, 128));
    QCOMPARE(WithLeastDepth(drawn).format(), QImage::Format_Grayscale8);
    QVERIFY(SamePixels(WithLeastDepth(drawn), drawn));

    // Yellow has unequal red, green and blue, which no grey can show, so a single small patch
    // keeps the whole page at 32 bits.
    QPainter(&drawn).fillRect(20, 5, 3, 3, Qt::yellow);
    QCOMPARE(WithLeastDepth(drawn).depth(), 32);
}

void ImageLayerTest::sourceRectangleCutsThePage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.tif"));
    QCOMPARE(WriteImageFile(path, {ColourPage()}, "tiff", {}).error, 0);
    ImageControl control;
    QVERIFY(control.SetFileName(path));
    // The rectangle is only noted here; handing the control its own page again is what applies it.
    // Pixel (0, 0) of the result is then the page's (10, 5).
    control.SetSourceRect(QRect(10, 5, 20, 15));
    control.SetPageImage(control.PageImage());
    QCOMPARE(control.Image().size(), QSize(20, 15));
    QCOMPARE(control.Image().pixel(0, 0), ColourPage().pixel(10, 5));
    // The rectangle applies once.
    control.SetPageImage(control.PageImage());
    QCOMPARE(control.Image().size(), QSize(20, 15));
}

void ImageLayerTest::rotationTurnsQuarterAndKeepsDepth()
{
    QImage page = BilevelPage(30, 20);
    page.fill(0);
    // A single marked corner tells the two directions apart: turned anticlockwise, (x, y) goes to
    // (y, 29 - x), so (0, 0) lands at (0, 29). Clockwise it would be at (19, 0).
    page.setPixel(0, 0, 1);  // black in the top-left corner
    SetImageResolution(page, 300);
    ImageControl control;
    // The page is handed over in memory, with error 0, so no file has to exist under this name.
    control.SetDocument(QStringLiteral("x.tif"), ImageFileContent{"tiff", {page}, 0});
    // Anticlockwise: the top-left corner goes to the bottom-left.
    control.Rotate(QColor(255, 0, 0), 9000);
    QCOMPARE(control.Image().size(), QSize(20, 30));
    QCOMPARE(control.Image().depth(), 1);
    QCOMPARE(qGray(control.Image().pixel(0, 29)), 0);
    QCOMPARE(control.Resolution(), 300);
    // 9000 made a quarter turn and 27000 makes the other three, so the page must be back as it
    // was, pixel for pixel.
    control.Rotate(QColor(255, 0, 0), 27000);
    QVERIFY(SamePixels(control.Image(), page));
}

// A bilevel page of `width` by `height`, white where `black` says no; its padding bits are
// black, so that a reduction that counted them would show a dark edge.
template <typename Black> QImage RuledPage(int width, int height, bool whiteIsOne, Black black)
{
    QImage page(width, height, QImage::Format_Mono);
    page.setColorTable(whiteIsOne ? QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}
                                  : QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Fills with the index that means black, the padding included. The loops below set only pixels
    // within the width, so the padding stays black: 21 bits a row for a width of 1003, as rows are
    // filled up to 1024.
    page.fill(whiteIsOne ? 0 : 1);
    // The comparison picks the index for either colour table. With white as 0, a black pixel gives
    // true != false, so 1; with white as 1, it gives true != true, so 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            page.setPixel(x, y, black(x, y) != whiteIsOne ? 1 : 0);
    return page;
}

void ImageLayerTest::reducedBilevelPages_data()
{
    QTest::addColumn<QImage>("page");
    QTest::addColumn<QSize>("view");
    // Where the reduced page must be dark (below 240) and where it must be white, in the
    // view's pixels; and the grey the whole view must keep within 3 of, or -1.
    QTest::addColumn<QPoint>("dark");
    // A point of (-1, -1) means that the row makes no such check.
    QTest::addColumn<QPoint>("white");
    QTest::addColumn<int>("evenGrey");
    const auto rowAt503 = [](int, int y) { return y == 503; };
    const auto columnAt503 = [](int x, int) { return x == 503; };
    QTest::newRow("one-pixel row") << RuledPage(1000, 1000, false, rowAt503) << QSize(100, 100) << QPoint(50, 50)
                                   << QPoint(50, 10) << -1;
    QTest::newRow("one-pixel column inside a byte")
        << RuledPage(1000, 1000, false, columnAt503) << QSize(100, 100) << QPoint(50, 50) << QPoint(10, 50) << -1;
    QTest::newRow("white stored as one")
        << RuledPage(1000, 1000, true, columnAt503) << QSize(100, 100) << QPoint(50, 50) << QPoint(10, 50) << -1;
    // The white point is in the last column, where counted padding would show first, and the even
    // grey of 255 asks for a view without a dark edge.
    QTest::newRow("width not a whole byte, padding black")
        << RuledPage(1003, 1003, false, [](int, int) { return false; }) << QSize(100, 100) << QPoint(-1, -1)
        << QPoint(99, 50) << 255;
    // Tall enough to be reduced in several bands of rows side by side.
    QTest::newRow("half black in every band")
        << RuledPage(1000, 2000, false, [](int x, int y) { return (x + y) % 2 == 0; }) << QSize(250, 500)
        << QPoint(-1, -1) << QPoint(-1, -1) << 127;
}

void ImageLayerTest::reducedBilevelPages()
{
    QFETCH(QImage, page);
    QFETCH(QSize, view);
    QFETCH(QPoint, dark);
    QFETCH(QPoint, white);
    QFETCH(int, evenGrey);
    ImageControl control;
    control.resize(view);
    control.SetDocument(QStringLiteral("x.tif"), ImageFileContent{"tiff", {page}, 0});
    // The viewport is drawn off screen at the size of the view, so the test sees the reduced
    // picture as it is painted.
    const QImage shown = control.viewport()->grab().toImage();
    QCOMPARE(shown.size(), view);
    if (dark.x() >= 0) {
        // The stroke falls in one row or column of the view; look along the other side.
        int darkest = 255;
        // One pass looks along the row and down the column through the point, so the stroke is
        // found even if rounding moved it by a pixel. One index serves both because the views with
        // a dark point are square.
        for (int across = 0; across < view.width(); ++across)
            darkest = std::min({darkest, qGray(shown.pixel(across, dark.y())), qGray(shown.pixel(dark.x(), across))});
        QVERIFY2(darkest < 240, qPrintable(QStringLiteral("darkest %1").arg(darkest)));
    }
    if (white.x() >= 0)
        QCOMPARE(qGray(shown.pixel(white)), 255);
    if (evenGrey >= 0)
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                QVERIFY2(std::abs(qGray(shown.pixel(x, y)) - evenGrey) <= 3,
                         qPrintable(QStringLiteral("grey %1 at %2,%3").arg(qGray(shown.pixel(x, y))).arg(x).arg(y)));
}

namespace {
// A grey page near the budget, PackBits rows of one shade: a few megabytes on disk.
bool WriteGreyPage(const QString &path, uint32_t width, uint32_t height)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    // Each row of one shade packs into runs of 128 bytes: a width of 16000 takes 125 runs of two
    // bytes, 250 bytes in all.
    SetEightBitPageFields(tif, width, height, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, 64);
    std::vector<uchar> row(width, uchar(0x60));
    bool written = true;
    // Stops at the first row that fails, and the file is closed either way.
    for (uint32_t y = 0; y < height && written; ++y)
        written = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
    TIFFClose(tif);
    return written;
}
}

// Columns of black and white shown at a quarter of their size: every screen pixel the grey
// between them, none a column picked out.
void ImageLayerTest::greyPageReducedToItsAverage()
{
    // At a quarter of the size each screen pixel covers two black and two white columns, an
    // average of 127.5. Picking single columns would give 0 or 255 instead.
    QImage page(400, 200, QImage::Format_Grayscale8);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.scanLine(y)[x] = x % 2 ? 255 : 0;
    ImageControl thumbnail;
    thumbnail.resize(100, 50);
    thumbnail.SetDocument(QStringLiteral("stripes.tif"), ImageFileContent{"tiff", {page}, 0});
    const QImage shown = thumbnail.grab().toImage();
    // Two points near opposite corners and one in the middle, each allowed 126 to 130 for
    // rounding.
    for (const QPoint at : {QPoint(3, 3), QPoint(50, 25), QPoint(97, 46)})
        QVERIFY2(qAbs(qGray(shown.pixel(at)) - 128) <= 2, qPrintable(QString::number(qGray(shown.pixel(at)))));
}

void ImageLayerTest::greyPageShownWithinItsOwnMemory_data()
{
    QTest::addColumn<QString>("shownIn");
    QTest::newRow("thumbnail") << "thumbnail";
    QTest::newRow("viewer") << "viewer";
}

// Shown reduced, a grey page takes little more than itself: no 32-bit copy of it whole.
void ImageLayerTest::greyPageShownWithinItsOwnMemory()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("The address sanitizer's own memory hides what the page takes.");
#endif
    QFETCH(QString, shownIn);
    // 512 million pixels, 500000 kB at one byte each. The growth must lie from there to under
    // 625000 kB, while a 32-bit copy would add 2000000 kB.
    constexpr uint32_t kWidth = 16000, kHeight = 32000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grey.tif"));
    QVERIFY(WriteGreyPage(path, kWidth, kHeight));

    // Shown in a fresh process, so that memory the earlier tests took and gave back does not blur
    // the two readings.
    QProcess driver;
    driver.start(QStringLiteral(PAGE_MEMORY_DRIVER), {path, shownIn});
    QVERIFY(driver.waitForFinished(90000));
    QVERIFY2(driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0,
             driver.readAllStandardError().constData());
    // The driver prints lines of a name, a colon and a number; "before" and "after" are the two
    // used here.
    QMap<QString, qint64> said;
    for (const QString &line : QString::fromLocal8Bit(driver.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        said[line.section(u':', 0, 0)] = line.section(u':', 1).trimmed().toLongLong();
    // Checked first, because asking the map for a missing key gives 0 and the growth would then
    // look small.
    QVERIFY2(said.contains("after"), "the page was not shown");
    const qint64 pageKb = qint64(kWidth) * kHeight / 1024;
    const qint64 grownKb = said["after"] - said["before"];
    // The page at one byte a pixel, and a quarter more for the rest; a 32-bit copy alone is
    // four times the page.
    QVERIFY2(grownKb < pageKb * 5 / 4, qPrintable(QStringLiteral("grew by %1 kB for a page of %2 kB").arg(grownKb).arg(pageKb)));
    // A lower bound as well: a driver that showed nothing, or only part of the page, would
    // otherwise pass with ease.
    QVERIFY2(grownKb >= pageKb, "the page was not decoded whole");
}

void ImageLayerTest::pagesDecodeIntoMemoryAlreadyHeld_data()
{
    // The last row gives the store pages already in memory. Nothing is decoded for them, so no
    // buffer may be made ready either.
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("long scan") << 7 << true;
    QTest::newRow("two pages") << 2 << true;
    QTest::newRow("one page") << 1 << true;
    QTest::newRow("pages held, not read") << 4 << false;
}

void ImageLayerTest::pagesDecodeIntoMemoryAlreadyHeld()
{
    QFETCH(int, pages);
    QFETCH(bool, fromFile);
    // Neighbouring pages differ by 30 in red and 20 in green, well over the 8 allowed below for
    // JPEG loss, so a page cannot pass for the one beside it.
    const auto colourOf = [](int page) { return qRgb(30 * page, 200 - 20 * page, 90); };
    std::vector<QImage> scan;
    for (int page = 0; page < pages; ++page) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(colourOf(page));
        scan.push_back(image);
    }
    const auto near = [](QRgb shown, QRgb written) {
        return std::abs(qRed(shown) - qRed(written)) < 8 && std::abs(qGreen(shown) - qGreen(written)) < 8 &&
               std::abs(qBlue(shown) - qBlue(written)) < 8;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.tif"));
    QVERIFY(WriteJpegTiff(path, scan));
    PageStore store;
    if (fromFile) {
        int error = 0;
        store.Reset(ImagePages::Open(path, error));
        QCOMPARE(error, 0);
    } else {
        store.Reset(ImagePages::Held(ImageFileContent{"tiff", scan, 0}));
    }

    const QImage *first = store.Show(0);
    QVERIFY(first);
    // Done once, after the first page is shown, so that the memory for the next one is taken
    // before the page change and not during it.
    store.MakeBufferReady();
    // Every buffer a page was decoded into, starting with the first page's.
    std::set<const uchar *> used{first->constBits()};
    // A buffer waits for the first page change only where one will come and decode from the file.
    QCOMPARE(store.ReadyMemory() != nullptr, fromFile && pages > 1);
    for (int page = 1; page < pages; ++page) {
        // Read before Show(), which may use up the ready buffer; afterwards there would be nothing
        // to compare with.
        const uchar *ready = store.ReadyMemory();
        const QImage *shown = store.Show(page);
        QVERIFY(shown);
        QVERIFY2(near(shown->pixel(320, 240), colourOf(page)), qPrintable(QString::number(page + 1)));
        if (!fromFile)
            continue;
        // Into the buffer made ready while the page before was shown, or one let go: never
        // memory taken afresh.
        QVERIFY2(ready ? shown->constBits() == ready : used.count(shown->constBits()) == 1,
                 qPrintable(QString::number(page + 1)));
        // A buffer that was ready joins the set here, so a later page may be decoded into it
        // again.
        used.insert(shown->constBits());
    }
    // No buffer was made beyond those the pages held now fill, and none waits unused.
    QCOMPARE(store.ReadyMemory(), nullptr);
    // Each buffer that was ever filled must hold a page now: if three buffers served seven pages,
    // three pages must be held. A larger set would mean that memory was given up and taken anew.
    if (fromFile)
        QCOMPARE(int(used.size()), store.HeldCount());
    // The pages still held show their own pixels, not those decoded after them.
    for (int page = 0; page < pages; ++page)
        if (const QImage *held = store.Held(page))
            QVERIFY2(near(held->pixel(320, 240), colourOf(page)), qPrintable(QString::number(page + 1)));
}

// The tests create and paint widgets, which need an application object; with Qt Widgets in the
// build this macro makes a QApplication before the first slot runs.
QTEST_MAIN(ImageLayerTest)
#include "tst_imagelayer.moc"
