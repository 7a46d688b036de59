// Imports 1,000 files of 100 KB (or "--files N") through the import dialog into one folder
// of the large filing (100,000 documents, their files in the data folder), with the main
// window loaded, and compares it with a plain `cp` of the same files into the same data
// folder and `sync` of each copy, measured in the same run.
#include "BenchSupport.h"
#include "intake/frmImport.h"
#include "mainwindow/frmMain.h"
#include "platform/FileListBox.h"
#include "platform/TreeControl.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>

#include <memory>

namespace {
constexpr int kFiles = 1000;
constexpr int kFileBytes = 100 * 1024;

qint64 WriteSources(const QString &folder, int files)
{
    QByteArray content(kFileBytes, Qt::Uninitialized);
    for (int file = 0; file < files; ++file) {
        // Each file its own bytes, as scans and documents are.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(content.data()), kFileBytes / 4);
        QFile out(QStringLiteral("%1/Document %2.pdf").arg(folder).arg(file, 4, 10, QLatin1Char('0')));
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            return -1;
    }
    return qint64(files) * kFileBytes;
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::unique_ptr<frmMain> main;
    ImportAgainstCopy bench;
    bench.what = QStringLiteral("import");
    bench.files = CountAsked(argc, argv, "--files", kFiles);
    bench.writeSources = WriteSources;
    bench.prepare = [&main] {
        main = std::make_unique<frmMain>();
        main->MDIForm_Load();
    };
    bench.importRound = [&main, &bench](const QString &sources, const QString &target) -> qint64 {
        // Each target folder holds 50 documents of the filing.
        frmImport dialog(main.get());
        dialog.fileImport->SetPath(sources);
        const qint64 ms = TimeImportClick(dialog, target, bench.files);
        return ms >= 0 && main->ptrvwVobix[0]->Find(target)->childCount() == 50 + bench.files ? ms : -1;
    };
    return RunImportAgainstCopy(bench);
}
