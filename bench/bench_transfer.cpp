// Opens the transfer dialog on a large filing (20 cabinets, 200 drawers, 2,000 folders and
// 100,000 documents) in the transfer mode and reports how long its load and four fills take
// (both trees hold the whole filing), beside the browse tree's load on the same file.
#include "BenchSupport.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "platform/TreeControl.h"
#include "transfer/frmXfer.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {
constexpr int kRuns = 5;
constexpr qint64 kTargetMs = 1500;

// One measurement in a fresh process: the main window loaded as the program starts, then
// the dialog loaded and filled. Prints "browse dialog nodes peak-KiB".
int Measure(const QString &appFolder)
{
    SetAppFolder(appFolder);
    QElapsedTimer clock;
    clock.start();
    frmMain main;
    main.MDIForm_Load();
    const qint64 browse = clock.restart();
    frmXfer dialog(&main);
    dialog.Fill();
    dialog.show();
    QApplication::processEvents();
    const qint64 ready = clock.elapsed();
    std::printf("%lld %lld %d %ld\n", browse, ready, dialog.ptrvwXfer[0]->NodeCount() + dialog.ptrvwXfer[1]->NodeCount(),
                PeakKilobytes());
    return 0;
}
}

int main(int argc, char *argv[])
{
    return LargeFilingBenchMain(argc, argv, kRuns, 4, Measure, [](const Runs &runs) {
        const qint64 browseMs = Median(Column(runs, 0)), readyMs = Median(Column(runs, 1));
        std::printf("main window built and loaded (the browse tree's fills): %lld ms\n", browseMs);
        std::printf("transfer dialog loaded and filled, both trees: %lld ms\n", readyMs);
        std::printf("dialog tree nodes: %lld\n", runs.back()[2]);
        std::printf("peak memory: %lld MiB\n", Median(Column(runs, 3)) / 1024);
        // Its two trees hold the filing twice over: beside the main window's one.
        return EndWithRatios({UnderLimit("transfer dialog ready", double(readyMs), double(kTargetMs), "ms",
                                         "the main window's load", double(browseMs))});
    });
}
