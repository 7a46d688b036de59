// The search on a large filing (20 cabinets, 200 drawers, 2,000 folders and 100,000
// documents): List with a word, a date range and an amount range, to a filled result tree
// and result grid, against the bare statement of that search run to its last row on the
// same database; and the search with every field blank.
#include "BenchSupport.h"
#include "core/Database.h"
#include "mainwindow/DataGrid.h"
#include "mainwindow/frmMain.h"
#include "platform/TreeControl.h"
#include "search/SearchQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRuns = 9;
constexpr double kTargetMs = 50;
constexpr double kTargetRatio = 3;

double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The query typed into the search view's fields.
void TypeQuery(frmMain &main, const SearchFields &fields)
{
    main.txtVobix[0]->setText(fields.words);
    main.txtVobix[1]->setText(fields.dateFrom);
    main.txtVobix[2]->setText(fields.amountFrom);
    main.txtVobix[4]->setText(fields.amountTo);
    main.txtVobix[5]->setText(fields.dateTo);
}

double ListMs(frmMain &main)
{
    QElapsedTimer clock;
    clock.start();
    main.cmdVobix_Click(0);
    return clock.nsecsElapsed() / 1e6;
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!BuildLargeFiling(folder.path()))
        return 1;

    frmMain main;
    main.MDIForm_Load();
    gsngTabX = 0;
    gsngTabY = 500;
    main.Image2_Click();  // the search view

    SearchFields fields;
    fields.words = QStringLiteral("Invoice");
    fields.dateFrom = QStringLiteral("01/01/2020");
    fields.dateTo = QStringLiteral("12/31/2020");
    fields.amountFrom = QStringLiteral("100");
    fields.amountTo = QStringLiteral("1,199.99");
    TypeQuery(main, fields);
    const QString bareSql = DocumentLevelStatement(fields);

    // A warm-up of each, so both are timed with the pages in the cache.
    StatementMs(gcnDB, bareSql);
    ListMs(main);
    std::vector<double> bare, list;
    for (int run = 0; run < kRuns; ++run) {
        bare.push_back(StatementMs(gcnDB, bareSql));
        list.push_back(ListMs(main));
    }
    const double bareMs = MedianOf(bare);
    const double listMs = MedianOf(list);
    const double ratio = listMs / std::max(bareMs, 0.001);
    const QString found = main.lblVobix[7]->text();
    const int nodes = main.ptrvwSearch[0]->NodeCount();
    const int rows = main.adatSearch->RecordCount();

    TypeQuery(main, SearchFields{});
    const double blankMs = ListMs(main);
    const int blankNodes = main.ptrvwSearch[0]->NodeCount();

    std::printf("search: words \"%s\", dates %s to %s, amounts %s to %s\n", qPrintable(fields.words),
                qPrintable(fields.dateFrom), qPrintable(fields.dateTo), qPrintable(fields.amountFrom),
                qPrintable(fields.amountTo));
    std::printf("%s, %d result-tree nodes, %d grid row(s)\n", qPrintable(found), nodes, rows);
    std::printf("median of %d runs after a warm-up\n", kRuns);
    std::printf("bare statement to its last row: %.2f ms\n", bareMs);
    std::printf("List to a filled result tree and grid: %.2f ms (target: under %.0f ms), %.2f times the bare "
                "statement (target: at most %.0f)\n",
                listMs, kTargetMs, ratio, kTargetRatio);
    std::printf("List with every field blank: %.0f ms, %d result-tree nodes (no target)\n", blankMs, blankNodes);
    if (rows < 1 || nodes < 100) {
        std::printf("the search found too little to measure\n");
        return 1;
    }
    return listMs < kTargetMs && ratio <= kTargetRatio ? 0 : 1;
}
