// Loads the main window on a large filing (20 cabinets, 200 drawers, 2,000 folders and
// 100,000 documents, or "--documents N") and reports how long the load takes against the
// bare statements of its nine tree fills, run to their last row on the same file; then
// starts the program as its own main() does, splash and all, and reports the time from the
// process's start to the main window's first paint after the load, and the program's peak
// memory.
#include "BenchSupport.h"
#include "admin/StartupRecovery.h"
#include "core/Application.h"
#include "core/Database.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSplash.h"
#include "platform/AppFolder.h"
#include "platform/TreeControl.h"
#include "platform/WebEngineStart.h"
#include "views/BrowseTree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {
constexpr int kRuns = 5;
constexpr double kTargetRatio = 2.0;
constexpr qint64 kTargetBuiltAndLoadedMs = 1000;

// One measurement as the program meets it once at start-up: a fresh process, the bare
// statements first, then the window built and loaded. Prints "bare built load".
int MeasureLoad(const QString &appFolder)
{
    SetAppFolder(appFolder);
    const QString database = DatabasePath();
    // A first, untimed run pays for setting up the SQLite and crypto libraries in the
    // process, which the load, coming after the bare statements, never pays: both are
    // then timed warm.
    BareStatementsMs(database, BrowseTreeStatements());
    const qint64 bare = BareStatementsMs(database, BrowseTreeStatements());
    QElapsedTimer clock;
    clock.start();
    frmMain main;
    const qint64 built = clock.restart();
    main.MDIForm_Load();
    const qint64 load = clock.elapsed();
    std::printf("%lld %lld %lld %d\n", bare, built, load, main.ptrvwVobix[0]->NodeCount());
    return 0;
}

// Milliseconds on the clock the kernel dates processes by.
double BootClockMs()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// When this process was started, on the same clock, to the kernel's tick: the loading of
// the libraries counts, as the user waits for it too.
double ProcessStartMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return BootClockMs();
    const QByteArray text = stat.readAll();
    // The fields after the command's name in parentheses start with the third; the start
    // time is the 22nd.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields[19].toDouble() * 1e3 / double(sysconf(_SC_CLK_TCK)) : BootClockMs();
}

// Waits for the main window's first paint after it is shown, then prints the figures and
// ends the process: "start-to-loaded show-to-painted peak", milliseconds and kilobytes.
class FirstPaint : public QObject {
public:
    FirstPaint(double startedMs, double loadedMs) : startedMs_(startedMs), loadedMs_(loadedMs) {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        frmMain *main = MainForm();
        if (!main)
            return false;
        if (shownMs_ < 0 && event->type() == QEvent::Show && object == main)
            shownMs_ = BootClockMs();
        const auto *widget = qobject_cast<QWidget *>(object);
        if (shownMs_ >= 0 && !painting_ && event->type() == QEvent::Paint && widget && widget->window() == main) {
            painting_ = true;
            // The window's widgets all paint in one pass before the event loop turns again.
            QTimer::singleShot(0, this, [this] { Report(); });
        }
        return false;
    }

private:
    void Report()
    {
        std::printf("%lld %lld %ld\n", qint64(loadedMs_ - startedMs_), qint64(BootClockMs() - shownMs_),
                    PeakKilobytes());
        std::fflush(stdout);
        // Nothing of the program's end is measured.
        std::_Exit(0);
    }

    double startedMs_, loadedMs_;
    double shownMs_ = -1;
    bool painting_ = false;
};

// The program's start, as its main() runs it, on the filing in `appFolder`.
int MeasureProgramStart(int argc, char *argv[], const QString &appFolder)
{
    const double startedMs = ProcessStartMs();
    PrepareWebEngine();
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Vobix"));
    SetAppFolder(appFolder);
    const std::unique_ptr<DataLock> lock = HoldDataLockForVobix();
    if (!lock)
        return 1;
    StartApplication();
    FirstPaint watch(startedMs, BootClockMs());
    app.installEventFilter(&watch);
    Application::exec();
    return 1;  // the window was never painted
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], "--start") == 0)
        return MeasureProgramStart(argc, argv, QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--measure") == 0)
        return MeasureLoad(QString::fromLocal8Bit(argv[2]));
    const int documents = CountAsked(argc, argv, "--documents", kLargeFilingDocuments);
    if (documents < 1) {
        std::fprintf(stderr, "usage: bench_browse_tree [--documents N]\n");
        return 2;
    }
    QTemporaryDir folder;
    // The median of the runs keeps a busy machine from deciding.
    const Runs loads = BuildLargeFiling(folder.path(), documents) ? MeasureInFreshProcesses(folder.path(), kRuns, 4)
                                                                   : Runs{};
    const Runs starts = loads.empty() ? Runs{} : MeasureInFreshProcesses(folder.path(), kRuns, 3, QStringLiteral("--start"));
    if (starts.empty())
        return 1;
    const qint64 bareMs = Median(Column(loads, 0));
    const qint64 loadMs = Median(Column(loads, 2));
    const qint64 totalMs = Median(Column(loads, 1)) + loadMs;
    const RatioResult load = WithinRatio("load", double(loadMs), "the bare statements", double(bareMs), kTargetRatio);
    const qint64 loadedMs = Median(Column(starts, 0));
    const qint64 paintMs = Median(Column(starts, 1));
    std::printf("median of %d runs, each in a fresh process\n", kRuns);
    std::printf("bare statements of the nine fills, with opening the file: %lld ms\n", bareMs);
    std::printf("main window load: %lld ms, %.2f times the bare statements (target: at most %.0f)\n", loadMs, load.ratio,
                kTargetRatio);
    // The one-second limit holds on the large filing; a larger one is measured for how the
    // load grows with it.
    const bool timeLimited = documents <= kLargeFilingDocuments;
    std::printf("window built and loaded: %lld ms (target: %s)\n", totalMs,
                timeLimited ? qPrintable(QStringLiteral("under %1 ms").arg(kTargetBuiltAndLoadedMs))
                            : "none above the large filing");
    std::printf("tree nodes: %lld\n", loads.back()[3]);
    std::printf("the program started as its main() does: first paint of the main window %lld ms after the process "
                "started (%lld ms until loaded, %lld ms from showing the window to painted; the splash's fixed five "
                "seconds between them aside)\n",
                loadedMs + paintMs, loadedMs, paintMs);
    std::printf("peak memory of the program: %lld MB\n", Median(Column(starts, 2)) * 1024 / 1000000);
    std::vector<RatioResult> results{load};
    if (timeLimited)
        results.push_back(UnderLimit("built and loaded", double(totalMs), double(kTargetBuiltAndLoadedMs), "ms",
                                     "the bare statements", double(bareMs)));
    return EndWithRatios(results);
}
