// The search on a large filing (20 cabinets, 200 drawers, 2,000 folders and 100,000
// documents, or as many as --documents N says), each measurement in a fresh process that
// loads the main window as the program does:
// - List with a word, a date range and an amount range, until the result tree and the
//   result grid are painted, against the bare statement of that search run to its last row
//   on the same database;
// - List with every field blank, until both are painted, against the main window's load in
//   the same process, and that process's peak memory after it.
#include "BenchSupport.h"
#include "core/Database.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "platform/TreeControl.h"
#include "search/SearchQuery.h"
#include "views/BrowseTree.h"
#include "views/DataGrid.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kProcesses = 3;
constexpr int kRuns = 9;
constexpr int kBlankRuns = 3;
constexpr double kTargetMs = 50;
constexpr double kTargetRatio = 1.5;
// Below a million documents the bare statement takes a millisecond or two, against which
// painting the tree and the grid alone would miss any ratio: only the time counts there.
constexpr int kRatioFrom = 1000000;
constexpr double kBlankTargetRatio = 2;
constexpr double kBlankPeakTargetMB = 300;
// The blank List's targets hold at the default size; at a million documents the process
// would hold two trees of a million nodes, which nobody lists whole.
constexpr int kBlankListUpTo = kLargeFilingDocuments;

// Notes the paint events of the widgets it watches, and when the last of them to paint
// had finished painting: the event loop's next turn after that paint.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::initializer_list<QWidget *> widgets) : watched_(widgets.begin(), widgets.end())
    {
        for (QWidget *widget : watched_)
            widget->installEventFilter(this);
    }
    void Forget(const QElapsedTimer &clock)
    {
        painted_.clear();
        clock_ = &clock;
        paintedAtUs_ = -1;
    }
    bool AllPainted() const { return paintedAtUs_ >= 0; }
    qint64 PaintedAtUs() const { return paintedAtUs_; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || painted_.contains(object))
            return false;
        painted_.insert(object);
        if (painted_.size() == qsizetype(watched_.size()))
            QMetaObject::invokeMethod(
                this, [this] { paintedAtUs_ = clock_->nsecsElapsed() / 1000; }, Qt::QueuedConnection);
        return false;
    }

private:
    std::vector<QWidget *> watched_;
    QSet<QObject *> painted_;
    const QElapsedTimer *clock_ = nullptr;
    qint64 paintedAtUs_ = -1;
};

// The query typed into the search view's fields.
void TypeQuery(frmMain &main, const SearchFields &fields)
{
    main.txtVobix[0]->setText(fields.words);
    main.txtVobix[1]->setText(fields.dateFrom);
    main.txtVobix[2]->setText(fields.amountFrom);
    main.txtVobix[4]->setText(fields.amountTo);
    main.txtVobix[5]->setText(fields.dateTo);
}

// Microseconds from the click on List until the result tree and the grid have painted
// what it found, as the user sees it; -1 when they did not paint within ten seconds.
qint64 ListUntilPaintedUs(frmMain &main, PaintWatch &watch)
{
    QElapsedTimer clock;
    watch.Forget(clock);
    clock.start();
    main.cmdVobix_Click(0);
    const QDeadlineTimer deadline(10000);
    while (!watch.AllPainted() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return watch.PaintedAtUs();
}

qint64 Microseconds(double ms) { return qint64(ms * 1000); }

SearchFields WordDateAmountQuery()
{
    SearchFields fields;
    fields.words = QStringLiteral("Invoice");
    fields.dateFrom = QStringLiteral("01/01/2020");
    fields.dateTo = QStringLiteral("12/31/2020");
    fields.amountFrom = QStringLiteral("100");
    fields.amountTo = QStringLiteral("1,199.99");
    return fields;
}

enum Figure { Load, Bare, List, Found, Nodes, Rows, Blank, BlankNodes, Peak, FigureCount };

// One fresh process: the main window loaded and shown on the search view, then the
// searches. Prints the figures in the order of Figure, times in microseconds, the peak in
// kilobytes; the blank List's figures are 0 where it does not run.
int Measure(const QString &appFolder)
{
    SetAppFolder(appFolder);
    // As the browse tree's benchmark does: the SQLite and crypto libraries set up and the
    // file read once before the load is timed.
    BareStatementsMs(DatabasePath(), BrowseTreeStatements());
    frmMain main;
    QElapsedTimer clock;
    clock.start();
    main.MDIForm_Load();
    qint64 figures[FigureCount] = {clock.nsecsElapsed() / 1000};
    main.show();
    gsngTabX = 0;
    gsngTabY = 500;
    main.Image2_Click();  // the search view
    QCoreApplication::processEvents();
    PaintWatch watch{main.ptrvwSearch[0]->viewport(), main.tdbgrdSearch->viewport()};

    const SearchFields fields = WordDateAmountQuery();
    TypeQuery(main, fields);
    const QString bareSql = DocumentLevelStatement(fields);
    // A warm-up of each, so both are timed with the pages in the cache.
    StatementMs(gcnDB, bareSql);
    ListUntilPaintedUs(main, watch);
    std::vector<qint64> bare, list;
    for (int run = 0; run < kRuns; ++run) {
        bare.push_back(Microseconds(StatementMs(gcnDB, bareSql)));
        list.push_back(ListUntilPaintedUs(main, watch));
    }
    figures[Bare] = Median(bare);
    figures[List] = *std::min_element(list.begin(), list.end()) < 0 ? -1 : Median(list);
    figures[Found] = main.lblVobix[7]->text().section(u' ', -1).toLongLong();
    figures[Nodes] = main.ptrvwSearch[0]->NodeCount();
    figures[Rows] = main.adatSearch->RecordCount();

    Recordset documents;
    documents.Open(QStringLiteral("SELECT count(*) FROM Document"), gcnDB);
    if (documents.Field(0).toInt() <= kBlankListUpTo) {
        TypeQuery(main, SearchFields{});
        std::vector<qint64> blank;
        for (int run = 0; run < kBlankRuns; ++run)
            blank.push_back(ListUntilPaintedUs(main, watch));
        figures[Blank] = *std::min_element(blank.begin(), blank.end()) < 0 ? -1 : Median(blank);
        figures[BlankNodes] = main.ptrvwSearch[0]->NodeCount();
        figures[Peak] = PeakKilobytes();
    }
    for (qint64 figure : figures)
        std::printf("%lld ", figure);
    std::printf("\n");
    return 0;
}

double Ms(qint64 us) { return us / 1000.0; }

int Report(const Runs &runs, int documents)
{
    auto median = [&runs](Figure figure) { return Median(Column(runs, figure)); };
    const std::vector<qint64> &last = runs.back();
    if (median(List) < 0 || median(Blank) < 0) {
        std::printf("the result tree and grid did not paint\n");
        return 1;
    }
    const double bareMs = Ms(median(Bare));
    const double listMs = Ms(median(List));
    const bool ratioCounts = documents >= kRatioFrom;
    const RatioResult list =
        ratioCounts ? WithinRatioAndUnder("List", listMs, "its bare statement", bareMs, kTargetRatio, kTargetMs, "ms")
                    : UnderLimit("List", listMs, kTargetMs, "ms", "its bare statement", bareMs);
    const SearchFields fields = WordDateAmountQuery();
    std::printf("medians of %d fresh processes, each the median of %d runs after a warm-up\n", kProcesses, kRuns);
    std::printf("search: words \"%s\", dates %s to %s, amounts %s to %s\n", qPrintable(fields.words),
                qPrintable(fields.dateFrom), qPrintable(fields.dateTo), qPrintable(fields.amountFrom),
                qPrintable(fields.amountTo));
    std::printf("found %lld, %lld result-tree nodes, %lld grid row(s)\n", last[Found], last[Nodes], last[Rows]);
    std::printf("bare statement to its last row: %.2f ms\n", bareMs);
    std::printf("List until the result tree and grid are painted: %.2f ms (target: under %.0f ms), %.2f times the "
                "bare statement (target: at most %.1f from %d documents)\n",
                listMs, kTargetMs, list.ratio, kTargetRatio, kRatioFrom);
    const bool measurable = last[Found] >= 100 && last[Rows] >= 1;
    if (!measurable)
        std::printf("the search found too little to measure\n");
    std::vector<RatioResult> results{list};
    if (last[BlankNodes] > 0) {
        const double loadMs = Ms(median(Load));
        const double blankMs = Ms(median(Blank));
        const double peakMB = median(Peak) * 1024.0 / 1e6;
        const RatioResult blank = WithinRatio("blank List", blankMs, "the main window's load", loadMs, kBlankTargetRatio);
        std::printf("main window load: %.0f ms\n", loadMs);
        std::printf("List with every field blank until painted: %.0f ms, %lld result-tree nodes, %.2f times the main "
                    "window's load (target: at most %.0f)\n",
                    blankMs, last[BlankNodes], blank.ratio, kBlankTargetRatio);
        std::printf("peak memory of the process after it: %.0f MB (target: under %.0f MB)\n", peakMB,
                    kBlankPeakTargetMB);
        results.push_back(blank);
        results.push_back(UnderLimit("peak memory", peakMB, kBlankPeakTargetMB, "MB"));
    } else {
        std::printf("List with every field blank: not run above %d documents\n", kBlankListUpTo);
    }
    return EndWithRatios(results, measurable);
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--measure") == 0)
        return Measure(QString::fromLocal8Bit(argv[2]));
    const int documents = CountAsked(argc, argv, "--documents", kLargeFilingDocuments);
    if (documents < 1) {
        std::fprintf(stderr, "usage: bench_search [--documents N]\n");
        return 2;
    }
    QTemporaryDir folder;
    if (!BuildLargeFiling(folder.path(), documents))
        return 1;
    const Runs runs = MeasureInFreshProcesses(folder.path(), kProcesses, FigureCount);
    if (runs.empty())
        return 1;
    return Report(runs, documents);
}
