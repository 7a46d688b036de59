// Deletes and restores a cabinet of 10,000 documents and restores one document, on the
// large filing in a loaded main window, and reports each time against its target. The
// message window's two seconds are left out: its notices go to a hook.
#include "BenchSupport.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"
#include "recyclebin/RecycleBin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!BuildLargeFiling(folder.path()))
        return 1;
    SetAppFolder(folder.path());
    bool failed = false;
    SetMsgBoxAnswerer([&failed](const MsgBoxRequest &request) {
        std::printf("box: %s\n", qPrintable(request.text));
        failed = true;
        return MsgResult::Ok;
    });
    SetMessageWindowHook([](const QString &) {});

    frmMain main;
    main.MDIForm_Load();
    TreeControl &tree = *main.ptrvwVobix[0];
    // The first user cabinet takes the second one's drawers: 10,000 documents.
    const QString first = CabinetOfTenThousand();
    const QString documents = FirstValue(
        "SELECT count(*) FROM Document JOIN Folder ON Document.FolderID=Folder.FolderID JOIN Drawer ON "
        "Folder.DrawerID=Drawer.DrawerID WHERE Drawer.CabinetID=" + SqlValue(first, SqlKind::Text));
    // Names repeat within a folder in the large filing; this one must come back.
    const QString document = FirstValue("SELECT max(DocumentID) FROM Document");
    gcnDB.Execute("UPDATE Document SET Name='Benchmark document' WHERE DocumentID=" + SqlValue(document, SqlKind::Text));

    QElapsedTimer clock;
    clock.start();
    DeleteCabinet(first + "C", tree, main.Pictures);
    const qint64 deleteMs = clock.restart();
    RestoreCabinet(first + "CR", tree, main.Pictures);
    const qint64 restoreMs = clock.restart();
    DeleteDocument(document + "O", tree, main.Pictures);
    clock.restart();
    RestoreDocument(document + "OR", tree, main.Pictures);
    const qint64 restoreDocumentMs = clock.elapsed();

    std::printf("cabinet of %s documents deleted: %lld ms (target: under 2000 ms)\n", qPrintable(documents), deleteMs);
    std::printf("cabinet restored: %lld ms (target: under 2000 ms)\n", restoreMs);
    std::printf("one document restored among 100,000: %lld ms (target: under 500 ms)\n", restoreDocumentMs);
    if (failed || !tree.Exists(first + "C") || !tree.Exists(document + "O")) {
        std::printf("an operation failed\n");
        return 1;
    }
    return deleteMs < 2000 && restoreMs < 2000 && restoreDocumentMs < 500 ? 0 : 1;
}
