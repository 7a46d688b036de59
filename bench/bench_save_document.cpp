// Opens the save-document dialog on a large filing (20 cabinets, 200 drawers, 2,000
// folders and 100,000 documents) and reports how long it takes to be filled and ready,
// against the bare statements of its four tree fills run on the same file.
#include "BenchSupport.h"
#include "core/Database.h"
#include "intake/DialogTree.h"
#include "intake/frmInternetSave.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "platform/TreeControl.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kRuns = 5;
constexpr qint64 kTargetMs = 1000;

// One measurement in a fresh process: the bare statements, then the main window loaded as
// the program starts, then the dialog built, filled and shown. Prints "bare ready nodes".
int Measure(const QString &appFolder)
{
    SetAppFolder(appFolder);
    const QString database = DatabasePath();
    BareStatementsMs(database, DialogTree::Statements());  // sets up the libraries, untimed
    const qint64 bare = BareStatementsMs(database, DialogTree::Statements());
    frmMain main;
    main.MDIForm_Load();
    QElapsedTimer clock;
    clock.start();
    frmInternetSave dialog(&main);
    dialog.show();
    QApplication::processEvents();
    const qint64 ready = clock.elapsed();
    std::printf("%lld %lld %d\n", bare, ready, dialog.ptrvwImport[0]->NodeCount());
    return 0;
}
}

int main(int argc, char *argv[])
{
    return LargeFilingBenchMain(argc, argv, kRuns, 3, Measure, [](const Runs &runs) {
        const qint64 bareMs = Median(Column(runs, 0));
        const qint64 readyMs = Median(Column(runs, 1));
        std::printf("bare statements of the four fills, with opening the file: %lld ms\n", bareMs);
        std::printf("save-document dialog filled and shown: %lld ms\n", readyMs);
        std::printf("tree nodes: %lld\n", runs.back()[2]);
        return EndWithRatios({UnderLimit("dialog ready", double(readyMs), double(kTargetMs), "ms",
                                         "the bare statements", double(bareMs))});
    });
}
