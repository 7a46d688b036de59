// Kelpra imports 1,000 files of mixed kinds and sizes (about 200 MB) through its window into
// one folder of the large filing (100,000 documents, their files in the data folder), and is
// compared with a plain `cp` of the same files into the same data folder, in the same run.
#include "BenchSupport.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "importer/KelpraWindows.h"
#include "intake/DialogTree.h"
#include "platform/AppFolder.h"
#include "platform/FileListBox.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {
constexpr int kFiles = 1000;
constexpr int kRounds = 3;
constexpr int kDocuments = 100000;
constexpr double kTargetRatio = 1.3;

// Scans, office files, web pages and notes: sizes from 4 KB to about 400 KB, 200 MB in all.
qint64 WriteSources(const QString &folder)
{
    const char *const kinds[] = {"tif", "jpg", "pdf", "doc", "xls", "html", "txt", "backup"};
    qint64 total = 0;
    QByteArray content;
    for (int file = 0; file < kFiles; ++file) {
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

void ReadSources(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly))
            in.readAll();
    }
}

// `cp` of the files into the data folder, where the import puts them; removed afterwards.
qint64 CopyMs(const QStringList &paths)
{
    QElapsedTimer clock;
    clock.start();
    QProcess cp;
    cp.start(QStringLiteral("cp"), QStringList(paths) << DataFolder());
    const bool copied = cp.waitForFinished(600000) && cp.exitCode() == 0;
    const qint64 ms = clock.elapsed();
    for (const QString &path : paths)
        QFile::remove(DataFolder() + QFileInfo(path).fileName());
    return copied ? ms : -1;
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!BuildLargeFiling(folder.path()))
        return 1;
    const QString sources = folder.filePath(QStringLiteral("sources"));
    const qint64 total = QDir().mkpath(sources) ? WriteSources(sources) : -1;
    if (!WriteEmptyDataFiles(kDocuments, ".tif") || total < 0) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    std::printf("data folder: %d files; sources: %d files, %.0f MB\n", kDocuments, kFiles, total / 1e6);
    QStringList paths;
    for (const QString &name : QDir(sources).entryList(QDir::Files, QDir::Name))
        paths << sources + u'/' + name;
    ReadSources(paths);

    QStringList boxes, notices;
    SetMsgBoxAnswerer([&boxes](const MsgBoxRequest &request) {
        boxes << request.text;
        return request.defaultButton;
    });
    SetMessageWindowHook([&notices](const QString &text) { notices << text; });

    std::vector<qint64> imports, copies;
    bool filed = true;
    for (int round = 0; round < kRounds; ++round) {
        const qint64 copy = CopyMs(paths);
        if (copy < 0) {
            std::fprintf(stderr, "cp failed\n");
            return 1;
        }
        copies.push_back(copy);

        // As the desktop starts it on the folder; each round into another folder of the filing.
        Kelpra::frmImport window(sources);
        const QString target = QStringLiteral("%1F").arg(round + 2, 6, 10, QLatin1Char('0'));
        window.fileImport->selectAll();
        window.Tree->NodeClick(window.ptrvwImport[0]->Find(target));
        const int before = FirstValue(QStringLiteral("SELECT count(*) FROM Document")).toInt();
        QElapsedTimer clock;
        clock.start();
        window.cmdImport_Click(0);
        imports.push_back(clock.elapsed());
        filed = filed && FirstValue(QStringLiteral("SELECT count(*) FROM Document")).toInt() == before + kFiles &&
                window.ptrvwImport[0]->Find(target)->childCount() == kFiles;
    }
    filed = filed && boxes.isEmpty() && notices.size() == kRounds;
    const qint64 copyMs = Median(copies), importMs = Median(imports);
    const double ratio = double(importMs) / double(std::max<qint64>(copyMs, 1));
    std::printf("cp of the files: %lld ms (median of %d)\n", copyMs, kRounds);
    std::printf("Kelpra's import of the files: %lld ms (median of %d), %.2f ms a file\n", importMs, kRounds,
                double(importMs) / kFiles);
    std::printf("ratio: %.2f (target: at most %.1f)\n", ratio, kTargetRatio);
    if (!filed) {
        std::fprintf(stderr, "not every file was filed: %s\n", qPrintable(boxes.join(u'\n')));
        return 1;
    }
    return ratio <= kTargetRatio ? 0 : 1;
}
