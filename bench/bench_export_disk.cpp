// Copies the listed 10,000 documents of a cabinet (8 KiB each) to disk with the
// cabinet/drawer/folder structure, on the large filing of 100,000 documents, against `cp`
// of the same files measured in the same run, six times each, alternately first.
#include "ExportBench.h"
#include "export/ExportFiles.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <vector>

#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ExportBench bench(8192);
    if (!bench.Ready())
        return 1;
    bench.ListCabinet();
    if (bench.Listed() != 10000) {
        std::printf("listed %lld documents, not 10,000\n", bench.Listed());
        return 1;
    }
    constexpr double kTargetRatio = 1.2;
    constexpr int kRuns = 6;  // even, so that each goes first as often
    QTemporaryDir targets;
    std::vector<qint64> exportCpuMs, copyCpuMs, flatMs;
    // Processor time (user and system) of this process or of its children, in ms: what the
    // shared machine's load does not stretch.
    const auto cpuMs = [](int who) {
        rusage usage{};
        getrusage(who, &usage);
        const auto ms = [](const timeval &t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
        return ms(usage.ru_utime) + ms(usage.ru_stime);
    };
    QElapsedTimer clock;
    const Contender copyWithCp = [&](int run) -> qint64 {
        const QString copies = targets.filePath(QStringLiteral("cp%1").arg(run));
        QDir().mkpath(copies);
        // Each starts with the other's writes on disk, not still being written back.
        ::sync();
        const qint64 cpuBefore = cpuMs(RUSAGE_CHILDREN);
        clock.start();
        const int status = QProcess::execute("cp", QStringList{"-t", copies} + bench.storedFiles);
        const qint64 ms = clock.elapsed();
        copyCpuMs.push_back(cpuMs(RUSAGE_CHILDREN) - cpuBefore);
        return status == 0 ? ms : -1;
    };
    const Contender exportToDisk = [&](int run) -> qint64 {
        const QString exported = targets.filePath(QStringLiteral("export%1").arg(run));
        const QString flat = targets.filePath(QStringLiteral("flat%1").arg(run));
        QDir().mkpath(exported);
        QDir().mkpath(flat);
        try {
            // Without the structure too, for where the time goes; not part of the target.
            ::sync();
            clock.start();
            CopyExportListToDisk(flat, false, QDate::currentDate());
            flatMs.push_back(clock.elapsed());
            ::sync();
            const qint64 cpuBefore = cpuMs(RUSAGE_SELF);
            clock.start();
            CopyExportListToDisk(exported, true, QDate::currentDate());
            const qint64 ms = clock.elapsed();
            exportCpuMs.push_back(cpuMs(RUSAGE_SELF) - cpuBefore);
            return ms;
        } catch (...) {
            return -1;
        }
    };
    if (qEnvironmentVariableIsSet("EXPORT_PROFILE")) {
        for (int run = 0; run < qEnvironmentVariableIntValue("EXPORT_PROFILE") - 1; ++run)
            exportToDisk(100 + run);
        return 0;
    }
    // Alternately first, so neither always meets the machine as the other left it.
    const auto figures = RunInTurn(kRuns, {copyWithCp, exportToDisk});
    if (figures.empty()) {
        std::printf("a copy failed\n");
        return 1;
    }
    const double statementMs = StatementMs(gcnDB, ListedFilesStatement());
    std::printf("the list's statement alone: %.0f ms\n", statementMs);
    const qint64 exportMedian = Median(figures[1]), copyMedian = Median(figures[0]);
    std::printf("structured export of 10,000 files: %lld ms; cp of the same files: %lld ms (medians of %d)\n",
                exportMedian, copyMedian, kRuns);
    std::printf("processor time: export %lld ms, cp %lld ms\n", Median(exportCpuMs), Median(copyCpuMs));
    std::printf("flat export, into one folder like cp: %lld ms\n", Median(flatMs));
    return EndWithRatios({WithinRatio("structured export", double(exportMedian), "cp -t", double(copyMedian),
                                      kTargetRatio)},
                         !bench.failed);
}
