// Imports 1,000 files of 100 KB through the import dialog into one folder of the large
// filing (100,000 documents, their files in the data folder), with the main window loaded,
// and compares it with a plain `cp` of the same files into the same data folder, measured
// in the same run.
#include "BenchSupport.h"
#include "core/DialogServices.h"
#include "core/Database.h"
#include "intake/DialogTree.h"
#include "intake/frmImport.h"
#include "mainwindow/frmMain.h"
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
constexpr int kFileBytes = 100 * 1024;
constexpr int kRounds = 5;
constexpr int kDocuments = 100000;
constexpr double kTargetRatio = 1.5;

bool WriteSources(const QString &folder)
{
    QByteArray content(kFileBytes, Qt::Uninitialized);
    for (int file = 0; file < kFiles; ++file) {
        // Each file its own bytes, as scans and documents are.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(content.data()), kFileBytes / 4);
        QFile out(QStringLiteral("%1/Document %2.pdf").arg(folder).arg(file, 4, 10, QLatin1Char('0')));
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            return false;
    }
    return true;
}

// Reads every source once, so that neither measurement pays for the first read.
void ReadSources(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly))
            in.readAll();
    }
}

// `cp` of the files into the data folder, where the import puts them: the same disk and the
// same folder of 100,000 files. The copies are removed again afterwards.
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
    // The documents' files, so that the data folder is as large as the filing.
    if (!WriteEmptyDataFiles(kDocuments, ".tif") || !QDir().mkpath(sources) || !WriteSources(sources)) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    std::printf("data folder: %d files; sources: %d files of %d KB\n", kDocuments, kFiles, kFileBytes / 1024);
    QStringList paths;
    for (const QString &name : QDir(sources).entryList(QDir::Files, QDir::Name))
        paths << sources + u'/' + name;
    ReadSources(paths);

    // Nothing waits on a person or on the message window's two seconds.
    QStringList boxes, notices;
    SetMsgBoxAnswerer([&boxes](const MsgBoxRequest &request) {
        boxes << request.text;
        return request.defaultButton;
    });
    SetMessageWindowHook([&notices](const QString &text) { notices << text; });

    frmMain main;
    main.MDIForm_Load();
    std::vector<qint64> imports, copies;
    bool filed = true;
    for (int round = 0; round < kRounds; ++round) {
        const qint64 copy = CopyMs(paths);
        if (copy < 0) {
            std::fprintf(stderr, "cp failed\n");
            return 1;
        }
        copies.push_back(copy);

        // Each round into another folder of the filing, each holding its 50 documents.
        frmImport dialog(&main);
        const QString target = QStringLiteral("%1F").arg(round + 2, 6, 10, QLatin1Char('0'));
        dialog.fileImport->SetPath(sources);
        dialog.fileImport->selectAll();
        dialog.Tree->NodeClick(dialog.ptrvwImport[0]->Find(target));
        const int before = FirstValue(QStringLiteral("SELECT count(*) FROM Document")).toInt();
        QElapsedTimer clock;
        clock.start();
        dialog.cmdImport_Click(0);
        imports.push_back(clock.elapsed());
        filed = filed && FirstValue(QStringLiteral("SELECT count(*) FROM Document")).toInt() == before + kFiles &&
                main.ptrvwVobix[0]->Find(target)->childCount() == 50 + kFiles;
    }
    filed = filed && boxes.isEmpty() && notices.size() == kRounds;
    const qint64 copyMs = Median(copies), importMs = Median(imports);
    const double ratio = double(importMs) / double(std::max<qint64>(copyMs, 1));
    std::printf("cp of the files: %lld ms (median of %d)\n", copyMs, kRounds);
    std::printf("import of the files: %lld ms (median of %d), %.2f ms a file\n", importMs, kRounds,
                double(importMs) / kFiles);
    std::printf("ratio: %.2f (target: at most %.1f)\n", ratio, kTargetRatio);
    if (!filed) {
        std::fprintf(stderr, "not every file was filed: %s\n", qPrintable(boxes.join(u'\n')));
        return 1;
    }
    return ratio <= kTargetRatio ? 0 : 1;
}
