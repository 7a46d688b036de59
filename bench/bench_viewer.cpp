// The viewer on two scans of A4 at 300 dpi: a bilevel Group 4 one and a colour one of JPEG
// pages, each of 10, 50 and 200 pages. Each scan is opened three times, each opening in a fresh
// process of its own, so that its peak memory is its own, and the medians are taken: the
// time to open (first page painted), each page change
// (repaint included) and the peak memory; on the colour scans also Save after one page was
// drawn on, checked page by page afterwards. Beside them, measured in the same run with
// libtiff alone: walking every page's directory, decoding page 1 and decoding every page;
// beside Save, `cp` and `sync -f` of the same file and libtiff encoding the page drawn on.
#include "BenchSupport.h"
#include "platform/ImageControl.h"
#include "platform/ImageFiles.h"
#include "support/ImageFixtures.h"
#include "core/DialogServices.h"
#include "viewer/frmDocView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {
constexpr QSize kA4At300(2480, 3508);
constexpr double kOpenLimitMs = 500;
constexpr double kOpenLimitRatio = 3;
constexpr double kPageLimitMs = 150;
constexpr long kMemoryLimitMb = 300;
// How far apart the peaks of the page counts may lie and still count as flat: the noise of
// one process's allocator from one run to the next.
constexpr long kMemoryGrowthMb = 20;
// Save against what it must do at its best: `cp` and `sync -f` of the same file (the pages
// not drawn on, copied as they are stored) and libtiff encoding the page drawn on. Decoding
// every page alone, as a Save that encoded every page again would, took 9 times the copy at
// 50 pages and 27 at 200, and more on a quiet machine, whose disk copies faster.
constexpr double kSaveLimitRatio = 3;
// The viewer's JPEG quality for a page drawn on.
constexpr int kSaveQuality = 90;
constexpr double kThumbnailLimitMs = 100;
// The stroke drawn on the colour scan before Save, and where it is looked for afterwards.
constexpr int kDrawnPage = 2;
constexpr int kStrokeY = 1000;
constexpr QRgb kStrokeColour = qRgb(255, 255, 0);

// A page of typed lines, like a scanned letter; on colour pages a coloured letterhead and
// a tinted paper, so that JPEG has real work.
QImage LetterPage(int number, bool colour)
{
    QImage text(kA4At300, QImage::Format_RGB32);
    text.fill(colour ? QColor(250, 246, 235) : QColor(Qt::white));
    QPainter painter(&text);
    if (colour) {
        QLinearGradient gradient(0, 0, kA4At300.width(), 300);
        gradient.setColorAt(0, QColor(30, 80, 160));
        gradient.setColorAt(1, QColor(200, 60, 40));
        painter.fillRect(0, 0, kA4At300.width(), 300, gradient);
    }
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(42);
    painter.setFont(font);
    painter.drawText(200, 450, QStringLiteral("Page %1").arg(number));
    for (int y = 550; y < 3300; y += 60)
        painter.drawText(200, y, QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit %1").arg(y));
    painter.end();
    if (colour)
        return text;
    QImage page(kA4At300, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    for (int y = 0; y < text.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(text.constScanLine(y));
        for (int x = 0; x < text.width(); ++x)
            if (qGray(line[x]) < 128)
                page.setPixel(x, y, 1);
    }
    SetImageResolution(page, 300);
    return page;
}

bool WriteScan(const QString &path, int pages, bool colour)
{
    if (colour) {
        // A page at a time: this process's memory is where the measuring processes start.
        TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
        bool written = tif != nullptr;
        for (int number = 1; number <= pages && written; ++number)
            written = WriteJpegTiffPage(tif, LetterPage(number, true));
        if (tif)
            TIFFClose(tif);
        return written;
    }
    const QImage page = LetterPage(1, false);
    for (int number = 1; number <= pages; ++number)
        if (!AppendTiffPage(path, page, {TiffCompression::Group4, 75}).ok())
            return false;
    return true;
}

double MsSince(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e6; }

struct TiffCloser {
    void operator()(TIFF *tif) const { TIFFClose(tif); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

Tiff OpenTiff(const QString &path, const char *mode)
{
    return Tiff(TIFFOpen(QFile::encodeName(path).constData(), mode));
}

bool IsJpeg(TIFF *tif)
{
    uint16_t compression = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    return compression == COMPRESSION_JPEG;
}

// One page's pixels as libtiff alone hands them over: RGB for a JPEG page.
std::vector<unsigned char> BarePage(TIFF *tif)
{
    if (IsJpeg(tif))
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    std::vector<unsigned char> pixels(std::size_t(TIFFStripSize(tif)) * TIFFNumberOfStrips(tif));
    tmsize_t at = 0;
    for (tstrip_t strip = 0; strip < TIFFNumberOfStrips(tif); ++strip) {
        const tmsize_t read = TIFFReadEncodedStrip(tif, strip, pixels.data() + at, TIFFStripSize(tif));
        if (read < 0)
            return {};
        at += read;
    }
    pixels.resize(std::size_t(at));
    return pixels;
}

// Opening the file and reading every page's directory, nothing decoded.
double BareCheckMs(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    Tiff tif = OpenTiff(path, "r");
    while (tif && TIFFReadDirectory(tif.get())) {
    }
    return MsSince(timer);
}

// Decoding the first `pages` pages.
double BareDecodeMs(const QString &path, int pages)
{
    QElapsedTimer timer;
    timer.start();
    Tiff tif = OpenTiff(path, "r");
    do
        BarePage(tif.get());
    while (--pages > 0 && TIFFReadDirectory(tif.get()));
    return MsSince(timer);
}

// Encoding the decoded colour page `page` as a JPEG page of its own, at the quality the
// viewer saves with, into a new file beside `path`: what a Save must pay for the page drawn
// on, whatever it does with the others.
double BareEncodeMs(const QString &path, int page)
{
    std::vector<unsigned char> pixels;
    uint32_t width = 0, height = 0;
    {
        Tiff tif = OpenTiff(path, "r");
        if (!tif || !TIFFSetDirectory(tif.get(), uint16_t(page)))
            return -1;
        TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
        pixels = BarePage(tif.get());
    }
    const QString encoded = path + QStringLiteral(".encoded.tif");
    QElapsedTimer timer;
    timer.start();
    Tiff tif = OpenTiff(encoded, "w");
    TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tif.get(), TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField(tif.get(), TIFFTAG_JPEGQUALITY, kSaveQuality);
    TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, height);
    const bool written =
        TIFFWriteEncodedStrip(tif.get(), 0, pixels.data(), tmsize_t(pixels.size())) >= 0 && TIFFWriteDirectory(tif.get());
    tif.reset();
    const double ms = MsSince(timer);
    QFile::remove(encoded);
    return written ? ms : -1;
}

// A page decoded to 32-bit colour by libtiff alone, for checking what Save wrote.
QImage CheckedPage(const QString &path, int page)
{
    Tiff tif = OpenTiff(path, "r");
    if (!tif || !TIFFSetDirectory(tif.get(), uint16_t(page)))
        return {};
    uint32_t width = 0, height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    QImage image(int(width), int(height), QImage::Format_RGBA8888);
    if (!TIFFReadRGBAImageOriented(tif.get(), width, height, reinterpret_cast<uint32_t *>(image.bits()),
                                   ORIENTATION_TOPLEFT, 0))
        return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

int PageCount(const QString &path)
{
    Tiff tif = OpenTiff(path, "r");
    return tif ? TIFFNumberOfDirectories(tif.get()) : 0;
}

bool SyncFileSystem(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ::syncfs(file.handle()) == 0;
}

// One opening, in this process: prints its figures as name=value on one line.
int MeasureOpening(const QString &path, bool save)
{
    SetMessageWindowHook([](const QString &) {});
    // Save takes the compression of bilevel pages from the system settings, in the database
    // the program always has open.
    QTemporaryDir appFolder;
    if (save && !OpenEmptyDatabase(appFolder.path()))
        return 4;
    frmDocView viewer;
    viewer.resize(1280, 960);
    viewer.show();
    // Painted as on screen: into the shown window's own buffer, which it has from its first
    // paint on, as a user's viewer window has.
    while (!viewer.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
    const auto paint = [&viewer] { viewer.ImgEdtView->viewport()->repaint(); };
    QElapsedTimer timer;
    timer.start();
    if (!viewer.LoadImage(path, true))
        return 2;
    const double loadMs = MsSince(timer);
    paint();
    const double openMs = MsSince(timer);

    double slowestPageMs = 0, totalPageMs = 0;
    const int pages = viewer.mlPages;
    for (int step = 1; step < pages; ++step) {
        timer.restart();
        viewer.tbarView_ButtonClick(12);
        paint();
        const double ms = MsSince(timer);
        slowestPageMs = std::max(slowestPageMs, ms);
        totalPageMs += ms;
    }
    double saveMs = 0;
    if (save) {
        while (viewer.mlCurPage > kDrawnPage)
            viewer.tbarView_ButtonClick(10);
        viewer.SetDrawColor(QColor(kStrokeColour));
        viewer.SetDrawLTBS(20, true);
        viewer.ImgEdtView_MouseDown(100, kStrokeY);
        viewer.ImgEdtView_MouseMove(1200, kStrokeY);
        viewer.ImgEdtView_MouseUp(2300, kStrokeY);
        timer.restart();
        viewer.tbarView_ButtonClick(1);
        // Saving a stored document syncs what it wrote before its record names it; this
        // file lies outside the data folder, so it is synced here, as its copy was.
        if (!SyncFileSystem(path))
            return 3;
        saveMs = MsSince(timer);
    }
    std::printf("open=%.1f load=%.1f slowest=%.1f mean=%.1f peak=%ld save=%.1f\n", openMs, loadMs, slowestPageMs,
                totalPageMs / std::max(1, pages - 1), PeakKilobytes() / 1024, saveMs);
    return 0;
}

// Whether the saved scan holds every page, the stroke on its page and the page after it as
// it was before.
bool SavedCorrectly(const QString &path, int pages, const QImage &untouchedBefore)
{
    const QImage drawn = CheckedPage(path, kDrawnPage - 1);
    return PageCount(path) == pages && !drawn.isNull() && drawn.pixel(1200, kStrokeY) == kStrokeColour &&
           CheckedPage(path, kDrawnPage) == untouchedBefore;
}

std::map<QString, double> MeasureInFreshProcess(const QString &path, bool save)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--open"), path, save ? QStringLiteral("save") : QStringLiteral("look")});
    child.waitForFinished(-1);
    std::map<QString, double> figures;
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    for (const QString &pair : output.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        figures[pair.section(QLatin1Char('='), 0, 0)] = pair.section(QLatin1Char('='), 1).toDouble();
    if (child.exitCode() != 0 || figures.size() < 6) {
        std::fprintf(stderr, "the opening of %s failed: %s\n", qPrintable(path),
                     child.readAllStandardError().constData());
        return {};
    }
    return figures;
}

// One opening is one sample of a machine that other programs share: each scan is opened
// this many times, each time in a fresh process on a fresh copy (Save writes over it), and
// the median of each time is taken. The copy is made by `cp` and `sync -f`, timed: what a
// Save costs at the least, as it writes the file's bytes again and syncs them.
constexpr int kOpenings = 3;

// The openings of the scan at `path`: the median of each time (the copy's too), the highest
// peak, and whether every Save wrote the file correctly. Empty when a copy or an opening
// failed.
std::map<QString, double> MeasureOpenings(const QString &path, int pages, bool save, const QImage &untouchedBefore)
{
    std::map<QString, std::vector<double>> samples;
    bool saved = true;
    for (int opening = 0; opening < kOpenings; ++opening) {
        const QString copy = path + QStringLiteral(".opened.tif");
        QFile::remove(copy);
        const qint64 copyMs = CopyAndSyncMs({path}, copy);
        if (copyMs < 0)
            return {};
        std::map<QString, double> figures = MeasureInFreshProcess(copy, save);
        if (figures.empty())
            return {};
        figures["copy"] = double(copyMs);
        saved = saved && save && SavedCorrectly(copy, pages, untouchedBefore);
        QFile::remove(copy);
        for (const auto &[name, value] : figures)
            samples[name].push_back(value);
    }
    std::map<QString, double> result;
    for (auto &[name, values] : samples) {
        std::sort(values.begin(), values.end());
        result[name] = name == QLatin1String("peak") ? values.back() : values[values.size() / 2];
    }
    result["saved"] = saved;
    return result;
}

// Figures against their limits, and whether what was measured worked.
struct Measured {
    std::vector<RatioResult> ratios;
    bool worked = true;
};

// The page counts each scan is written with: the peak memory must stay flat over all of
// them, and the times are taken at the larger ones.
constexpr int kPageCounts[] = {10, 50, 200};
constexpr int kTimedFrom = 50;

// The figures of one scan's openings beside libtiff alone on the same file.
void ReportTimes(const QString &scan, int pages, std::map<QString, double> &figures, const QString &path,
                 bool colour, Measured &result)
{
    const double checkMs = figures["bare check"], firstPageMs = figures["bare page 1"];
    const QString name = QStringLiteral("%1 %2 pages").arg(scan).arg(pages);
    std::printf("\n%s scan, %d pages of %dx%d, %lld KB\n", qPrintable(scan), pages, kA4At300.width(),
                kA4At300.height(), QFile(path).size() / 1024);
    std::printf("  bare: directories %.1f ms, page 1 %.1f ms, all pages %.0f ms\n", checkMs, firstPageMs,
                figures["bare all"]);
    const RatioResult open = WithinRatioAndUnder(name + " open", figures["open"], "page 1 + directories",
                                                 firstPageMs + checkMs, kOpenLimitRatio, kOpenLimitMs, "ms");
    std::printf("  open: %.1f ms (painting %.1f ms of it), %.2fx page 1 + directories (limits %.0f ms, %.0fx)\n",
                figures["open"], figures["open"] - figures["load"], open.ratio, kOpenLimitMs, kOpenLimitRatio);
    std::printf("  page change: mean %.1f ms, slowest %.1f ms (limit %.0f ms)\n", figures["mean"],
                figures["slowest"], kPageLimitMs);
    result.ratios.push_back(open);
    result.ratios.push_back(UnderLimit(name + " slowest page change", figures["slowest"], kPageLimitMs, "ms",
                                       "page 1 decoded bare", firstPageMs));
    if (!colour)
        return;
    const double leastMs = figures["copy"] + figures["bare encode"];
    const RatioResult save = WithinRatio(name + " save", figures["save"], "cp and sync -f + one page encoded bare",
                                         leastMs, kSaveLimitRatio);
    std::printf("  save with page %d drawn on, synced: %.0f ms, %.2fx cp and sync -f of the file (%.0f ms) and the "
                "page encoded bare (%.0f ms) (limit %.1fx), %s\n",
                kDrawnPage, figures["save"], save.ratio, figures["copy"], figures["bare encode"], kSaveLimitRatio,
                figures["saved"] == 1 ? "pages checked" : "WRONG FILE");
    result.ratios.push_back(save);
}

Measured MeasureScan(const QTemporaryDir &folder, const char *name, bool colour)
{
    Measured result;
    const QString scan = QLatin1String(name);
    std::map<int, long> peaks;
    for (const int pages : kPageCounts) {
        const QString path = folder.filePath(QStringLiteral("%1-%2.tif").arg(QLatin1String(name)).arg(pages));
        if (!WriteScan(path, pages, colour)) {
            std::fprintf(stderr, "cannot write the %s scan\n", name);
            result.worked = false;
            return result;
        }
        // Each measurement starts with the files written on disk: the kernel writing back
        // hundreds of MB meanwhile would slow whichever measurement met it.
        ::sync();
        // The figures beside the timed scans' own, measured before Save writes over them.
        double checkMs = 0, firstPageMs = 0, allPagesMs = 0, encodeMs = 0;
        if (pages >= kTimedFrom) {
            checkMs = BareCheckMs(path);
            firstPageMs = BareDecodeMs(path, 1);
            allPagesMs = BareDecodeMs(path, pages);
            encodeMs = colour ? BareEncodeMs(path, kDrawnPage - 1) : 0;
            result.worked = result.worked && encodeMs >= 0;
        }
        const QImage untouchedBefore = colour ? CheckedPage(path, kDrawnPage) : QImage();
        std::map<QString, double> figures = MeasureOpenings(path, pages, colour, untouchedBefore);
        result.worked = result.worked && !figures.empty() && (!colour || figures["saved"] == 1);
        peaks[pages] = long(figures["peak"]);
        if (pages >= kTimedFrom && !figures.empty()) {
            figures["bare check"] = checkMs;
            figures["bare page 1"] = firstPageMs;
            figures["bare all"] = allPagesMs;
            figures["bare encode"] = encodeMs;
            ReportTimes(scan, pages, figures, path, colour, result);
        }
    }
    long lowest = peaks.begin()->second, highest = lowest;
    QStringList atCounts;
    for (const auto &[pages, peak] : peaks) {
        lowest = std::min(lowest, peak);
        highest = std::max(highest, peak);
        atCounts << QStringLiteral("%1 MB at %2 pages").arg(peak).arg(pages);
    }
    std::printf("\n%s scan, peak memory: %s (limit %ld MB, spread under %ld MB)\n", name,
                qPrintable(atCounts.join(QStringLiteral(", "))), kMemoryLimitMb, kMemoryGrowthMb);
    result.ratios.push_back(UnderLimit(scan + " peak memory", double(highest), double(kMemoryLimitMb), "MB"));
    result.ratios.push_back(UnderLimit(scan + " peak spread over 10 to 200 pages", double(highest - lowest),
                                       double(kMemoryGrowthMb), "MB"));
    return result;
}

// The main window's thumbnail of the bilevel scan, which a row change loads.
Measured MeasureThumbnail(const QString &path)
{
    const double firstPageMs = BareDecodeMs(path, 1);
    ImageControl thumbnail;
    thumbnail.resize(200, 280);
    QElapsedTimer timer;
    timer.start();
    const bool loaded = thumbnail.SetFileName(path);
    const double ms = MsSince(timer);
    const RatioResult result = UnderLimit("thumbnail", ms, kThumbnailLimitMs, "ms", "page 1 decoded bare", firstPageMs);
    std::printf("\nthumbnail: %.1f ms (%.2fx the bare decode of page 1, %.1f ms; limit %.0f ms)\n", ms, result.ratio,
                firstPageMs, kThumbnailLimitMs);
    return {{result}, loaded};
}
}

int main(int argc, char **argv)
{
    // Run by hand, also where no display is: the painting is timed off screen, as the others are.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--open")
        return MeasureOpening(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]) == "save");
    QTemporaryDir folder;
    std::vector<RatioResult> results;
    bool worked = true;
    for (const Measured &measured : {MeasureScan(folder, "bilevel", false), MeasureScan(folder, "colour", true),
                                     MeasureThumbnail(folder.filePath(QStringLiteral("bilevel-50.tif")))}) {
        results.insert(results.end(), measured.ratios.begin(), measured.ratios.end());
        worked = worked && measured.worked;
    }
    return EndWithRatios(results, worked);
}
