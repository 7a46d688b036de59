// Kelpra imports 1,000 files (or "--files N") of mixed kinds and sizes (about 200 MB a
// thousand) through its window into one folder of the large filing (100,000 documents, their files in the data folder), and is
// compared with a plain `cp` of the same files into the same data folder and `sync` of each
// copy, in the same run.
#include "BenchSupport.h"
#include "importer/KelpraWindows.h"
#include "platform/TreeControl.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>

namespace {
constexpr int kFiles = 1000;

// Scans, office files, web pages and notes: sizes from 4 KB to about 400 KB, 200 MB a thousand.
qint64 WriteSources(const QString &folder, int files)
{
    const char *const kinds[] = {"tif", "jpg", "pdf", "doc", "xls", "html", "txt", "backup"};
    qint64 total = 0;
    QByteArray content;
    for (int file = 0; file < files; ++file) {
        const int bytes = 4096 + (file * 7919) % (400 * 1024 - 4096);
        content.resize(bytes);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(content.data()), bytes / 4);
        QFile out(QStringLiteral("%1/File %2.%3").arg(folder).arg(file, 4, 10, QLatin1Char('0')).arg(kinds[file % 8]));
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            return -1;
        total += bytes;
    }
    return total;
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ImportAgainstCopy bench;
    bench.what = QStringLiteral("Kelpra's import");
    bench.files = CountAsked(argc, argv, "--files", kFiles);
    bench.targetRatio = 1.3;
    bench.writeSources = WriteSources;
    bench.importRound = [&bench](const QString &sources, const QString &target) -> qint64 {
        // As the desktop starts it on the folder.
        Kelpra::frmImport window(sources);
        const qint64 ms = TimeImportClick(window, target, bench.files);
        return ms >= 0 && window.ptrvwImport[0]->Find(target)->childCount() == bench.files ? ms : -1;
    };
    return RunImportAgainstCopy(bench);
}
