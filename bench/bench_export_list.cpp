// Lists a cabinet of 10,000 documents in the export dialog, on the large filing of 100,000
// documents, as ">" on the cabinet's node does: each document's row, its file measured,
// the counters and the grid kept up to date.
#include "ExportBench.h"
#include "export/ExportFiles.h"

#include <QApplication>
#include <QElapsedTimer>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ExportBench bench(0);
    if (!bench.Ready())
        return 1;
    constexpr qint64 kTargetMs = 5000;
    QElapsedTimer clock;
    clock.start();
    bench.ListCabinet();
    const qint64 listMs = clock.elapsed();
    const qint64 listed = bench.Listed();
    std::printf("cabinet listed: %lld documents in %lld ms, %.0f us a document\n", listed, listMs,
                listed ? 1000.0 * double(listMs) / double(listed) : 0.0);
    // Beside the bare statement that reads what was listed, as the copy to disk does.
    const double statementMs = StatementMs(gcnDB, ListedFilesStatement());
    return EndWithRatios({UnderLimit("listing", double(listMs), double(kTargetMs), "ms",
                                     "the listed rows' statement", statementMs)},
                         !bench.failed && listed == 10000);
}
