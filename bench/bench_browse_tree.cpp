// Loads the main window on a large filing (20 cabinets, 200 drawers, 2,000 folders and
// 100,000 documents) and reports how long the load takes against the bare statements of
// its nine tree fills, run to their last row on the same file, and the peak memory.
#include "BenchSupport.h"
#include "core/Database.h"
#include "mainwindow/BrowseTree.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "platform/TreeControl.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kRuns = 5;

// One measurement as the program meets it once at start-up: a fresh process, the bare
// statements first, then the window built and loaded. Prints "bare built load peak".
int Measure(const QString &appFolder)
{
    SetAppFolder(appFolder);
    const QString database = DatabasePath();
    // A first, untimed run pays for setting up the SQLite and crypto libraries in the
    // process, which the load, coming after the bare statements, never pays: both are
    // then timed warm.
    BareStatementsMs(database, BrowseTreeStatements());
    const qint64 bare = BareStatementsMs(database, BrowseTreeStatements());
    const long before = PeakKilobytes();
    QElapsedTimer clock;
    clock.start();
    frmMain main;
    const qint64 built = clock.restart();
    main.MDIForm_Load();
    const qint64 load = clock.elapsed();
    std::printf("%lld %lld %lld %ld %ld %d\n", bare, built, load, before / 1024, PeakKilobytes() / 1024,
                main.ptrvwVobix[0]->NodeCount());
    return 0;
}
}

int main(int argc, char *argv[])
{
    return LargeFilingBenchMain(argc, argv, kRuns, 6, Measure, [](const Runs &runs) {
        const qint64 bareMs = Median(Column(runs, 0));
        const qint64 loadMs = Median(Column(runs, 2));
        const qint64 totalMs = Median(Column(runs, 1)) + loadMs;
        const double ratio = double(loadMs) / double(std::max<qint64>(bareMs, 1));
        std::printf("bare statements of the nine fills, with opening the file: %lld ms\n", bareMs);
        std::printf("main window load: %lld ms, %.2f times the bare statements (target: at most 2)\n", loadMs, ratio);
        std::printf("window built and loaded: %lld ms (target: under 1000 ms)\n", totalMs);
        std::printf("tree nodes: %lld\n", runs.back()[5]);
        std::printf("peak memory: %lld MiB (%lld MiB before the window)\n", runs.back()[4], runs.back()[3]);
        return ratio <= 2.0 && totalMs < 1000 ? 0 : 1;
    });
}
