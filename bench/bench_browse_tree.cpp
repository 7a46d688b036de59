// Loads the main window on a large filing and reports how long the load takes and the
// peak memory: 20 cabinets, 200 drawers, 2,000 folders and 100,000 documents.
#include "DatabaseBuilder.h"
#include "core/Database.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "platform/TreeControl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {
constexpr int kCabinets = 20;
constexpr int kDrawersPerCabinet = 10;
constexpr int kFoldersPerDrawer = 10;
constexpr int kDocumentsPerFolder = 50;

QString Id(int number, int width) { return QString::number(number).rightJustified(width, u'0'); }

void FillDatabase()
{
    gcnDB.BeginTrans();
    int drawer = 1, folder = 1, document = 0;
    for (int c = 0; c < kCabinets; ++c) {
        const QString cabinetId = Id(c + 3, 6);
        gcnDB.Execute(QStringLiteral("INSERT INTO Cabinet (CabinetID, Name) VALUES ('%1', 'Cabinet %1')").arg(cabinetId));
        for (int d = 0; d < kDrawersPerCabinet; ++d) {
            const QString drawerId = Id(++drawer, 6);
            gcnDB.Execute(QStringLiteral("INSERT INTO Drawer (CabinetID, DrawerID, Name) VALUES ('%1', '%2', 'Drawer %2')")
                              .arg(cabinetId, drawerId));
            for (int f = 0; f < kFoldersPerDrawer; ++f) {
                const QString folderId = Id(++folder, 6);
                gcnDB.Execute(QStringLiteral("INSERT INTO Folder (DrawerID, FolderID, Name) VALUES ('%1', '%2', 'Folder %2')")
                                  .arg(drawerId, folderId));
                for (int n = 0; n < kDocumentsPerFolder; ++n) {
                    const QString documentId = Id(++document, 8);
                    gcnDB.Execute(QStringLiteral("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, "
                                                 "FileSize) VALUES ('%1', '%2', 'Document %1', '%1.tif', 1, 40000)")
                                      .arg(documentId, folderId));
                }
            }
        }
    }
    gcnDB.CommitTrans();
    std::printf("filing: %d cabinets, %d drawers, %d folders, %d documents\n", kCabinets, drawer - 1, folder - 1, document);
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    SetAppFolder(folder.path());
    const QString database = QDir(folder.path()).filePath(QStringLiteral("data/VOBIX.db"));
    QDir().mkpath(QFileInfo(database).absolutePath());
    const QString error = BuildDatabaseFile(QStringLiteral(VOBIX_SCHEMA_PATH), database, QString::fromLatin1(kDatabasePassword));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    gcnDB.Open(database, QString::fromLatin1(kDatabasePassword));
    FillDatabase();
    gcnDB.Close();

    const long before = PeakKilobytes();
    QElapsedTimer clock;
    clock.start();
    frmMain main;
    main.MDIForm_Load();
    const qint64 elapsed = clock.elapsed();
    std::printf("main window load: %lld ms (target: under 1000 ms)\n", elapsed);
    std::printf("tree nodes: %d\n", main.ptrvwVobix[0]->NodeCount());
    std::printf("peak memory: %ld MiB (%ld MiB before the load)\n", PeakKilobytes() / 1024, before / 1024);
    return elapsed < 1000 ? 0 : 1;
}
