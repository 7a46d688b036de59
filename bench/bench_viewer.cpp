// Opens a 50-page A4 bilevel Group 4 TIFF at 300 dpi in the viewer and pages through it:
// the time to open, each page change (repaint included) and the peak memory, beside the
// bare libtiff decoding of the same file measured in the same run. Also the main window's
// thumbnail of the same file, which a row change loads, beside the bare decoding of its
// first page.
#include "platform/ImageControl.h"
#include "platform/ImageFiles.h"
#include "viewer/frmDocView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kPages = 50;
constexpr QSize kA4At300(2480, 3508);
constexpr double kOpenLimitMs = 2000;
constexpr double kPageLimitMs = 200;
constexpr long kMemoryLimitMb = 400;
constexpr double kThumbnailLimitMs = 100;

// A page of typed lines, like a scanned letter.
QImage LetterPage(int number)
{
    QImage page(kA4At300, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    QImage text(kA4At300, QImage::Format_RGB32);
    text.fill(Qt::white);
    QPainter painter(&text);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(42);
    painter.setFont(font);
    painter.drawText(200, 250, QStringLiteral("Page %1").arg(number));
    for (int y = 400; y < 3300; y += 60)
        painter.drawText(200, y, QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit %1").arg(y));
    painter.end();
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            if (qGray(text.pixel(x, y)) < 128)
                page.setPixel(x, y, 1);
    SetImageResolution(page, 300);
    return page;
}

// The bare decoding: the strips of every page, or of the first `pages`, read by libtiff,
// nothing else.
double BareDecodeMs(const QString &path, int pages = kPages)
{
    QElapsedTimer timer;
    timer.start();
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    std::vector<unsigned char> buffer;
    do {
        buffer.resize(std::size_t(TIFFStripSize(tif)));
        for (tstrip_t strip = 0; strip < TIFFNumberOfStrips(tif); ++strip)
            TIFFReadEncodedStrip(tif, strip, buffer.data(), tmsize_t(buffer.size()));
    } while (--pages > 0 && TIFFReadDirectory(tif));
    TIFFClose(tif);
    return timer.nsecsElapsed() / 1e6;
}

long PeakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}
}

int main(int argc, char **argv)
{
    // Run by hand, also where no display is: the painting is timed off screen, as the others are.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("00000001.tif"));
    const QImage page = LetterPage(1);
    for (int number = 1; number <= kPages; ++number)
        if (AppendTiffPage(path, page, {TiffCompression::Group4, 75}) != 0) {
            std::fprintf(stderr, "cannot write the test file\n");
            return 2;
        }
    const long memoryBeforeMb = PeakMemoryMb();
    const double bareMs = BareDecodeMs(path);
    const double bareFirstPageMs = BareDecodeMs(path, 1);

    ImageControl thumbnail;
    thumbnail.resize(200, 280);
    QElapsedTimer thumbnailTimer;
    thumbnailTimer.start();
    if (!thumbnail.SetFileName(path))
        return 2;
    const double thumbnailMs = thumbnailTimer.nsecsElapsed() / 1e6;

    frmDocView viewer;
    viewer.resize(1280, 960);
    viewer.show();
    QElapsedTimer timer;
    timer.start();
    if (!viewer.LoadImage(path, true))
        return 2;
    viewer.ImgEdtView->viewport()->grab();
    const double openMs = timer.nsecsElapsed() / 1e6;

    double slowestPageMs = 0, totalPageMs = 0;
    for (int step = 1; step < kPages; ++step) {
        timer.restart();
        viewer.tbarView_ButtonClick(12);
        viewer.ImgEdtView->viewport()->grab();
        const double ms = timer.nsecsElapsed() / 1e6;
        slowestPageMs = std::max(slowestPageMs, ms);
        totalPageMs += ms;
    }
    const long peakMb = PeakMemoryMb();

    std::printf("file: %d pages, %dx%d bilevel, Group 4, %lld KB\n", kPages, kA4At300.width(), kA4At300.height(),
                QFile(path).size() / 1024);
    std::printf("bare libtiff decode of all pages: %.0f ms\n", bareMs);
    std::printf("open in the viewer:               %.0f ms (%.2fx the bare decode; limit %.0f ms)\n", openMs,
                openMs / bareMs, kOpenLimitMs);
    std::printf("page change: mean %.1f ms, slowest %.1f ms (limit %.0f ms)\n", totalPageMs / (kPages - 1),
                slowestPageMs, kPageLimitMs);
    std::printf("peak memory: %ld MB (%ld MB before opening; limit %ld MB)\n", peakMb, memoryBeforeMb, kMemoryLimitMb);
    std::printf("thumbnail:   %.1f ms (%.2fx the bare decode of the first page, %.1f ms; limit %.0f ms)\n", thumbnailMs,
                thumbnailMs / bareFirstPageMs, bareFirstPageMs, kThumbnailLimitMs);
    const bool met = openMs < kOpenLimitMs && slowestPageMs < kPageLimitMs && peakMb < kMemoryLimitMb &&
                     thumbnailMs < kThumbnailLimitMs;
    std::printf("%s\n", met ? "within limits" : "LIMIT MISSED");
    return met ? 0 : 1;
}
