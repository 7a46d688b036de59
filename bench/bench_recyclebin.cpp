// Deletes and restores a cabinet of 10,000 documents and restores one document, on the
// large filing in a loaded main window, and reports each time against its target; then
// purges a cabinet of 100,000 documents with and without their files, against each other. The
// message window's two seconds are left out: its notices go to a hook.
//
// With "--documents N" it measures instead how long another program has to wait to write
// while a cabinet of N documents is deleted, restored, deleted again and purged: the
// longest write transaction a user can start, which the connection's busy wait must outlast.
#include "BenchSupport.h"
#include "core/datafolder/DataFileRemoval.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"
#include "recyclebin/RecycleBin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {
// Every box is printed and fails the run; the message window's notices go to the hook.
void CountBoxesAsFailures(bool &failed)
{
    SetMsgBoxAnswerer([&failed](const MsgBoxRequest &request) {
        std::printf("box: %s\n", qPrintable(request.text));
        failed = true;
        return MsgResult::Ok;
    });
    SetMessageWindowHook([](const QString &) {});
}

// Another program's writer: on a connection of its own it begins and commits a write
// transaction again and again, and keeps the longest it had to wait for the lock.
class OtherWriter {
public:
    explicit OtherWriter(const QString &database) : thread_([this, database] { Run(database); }) {}
    ~OtherWriter()
    {
        stop_ = true;
        thread_.join();
    }
    // The longest wait since the last call, in milliseconds; -1 when a write failed.
    qint64 TakeLongestWaitMs() { return longest_.exchange(0); }

private:
    void Run(const QString &database)
    {
        try {
            Connection connection;
            ConnectDatabase(connection, database);
            // It measures the wait, so it waits as long as it takes.
            sqlite3_busy_timeout(connection.Handle(), 3600 * 1000);
            while (!stop_) {
                QElapsedTimer waited;
                waited.start();
                connection.Execute(QStringLiteral("BEGIN IMMEDIATE"));
                const qint64 ms = waited.elapsed();
                connection.Execute(QStringLiteral("COMMIT"));
                qint64 known = longest_;
                while (known >= 0 && ms > known && !longest_.compare_exchange_weak(known, ms)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        } catch (const DbError &error) {
            std::printf("the other writer failed: %s\n", qPrintable(error.description));
            longest_ = -1;
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<qint64> longest_{0};
    std::thread thread_;
};

// One cabinet of `documents` documents in 100 drawers of 100 folders, in the open database.
QString FillOneCabinet(int documents)
{
    const QString cabinet = QStringLiteral("000003");
    gcnDB.BeginTrans();
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('" + cabinet + "', 'Archive')");
    constexpr int kDrawers = 100, kFolders = 100;
    for (int d = 0; d < kDrawers; ++d) {
        const QString drawer = QString::number(2 + d).rightJustified(6, u'0');
        gcnDB.RunPrepared(QStringLiteral("INSERT INTO Drawer (CabinetID, DrawerID, Name) VALUES (?, ?, ?)"),
                          {cabinet, drawer, "Drawer " + drawer});
        for (int f = 0; f < kFolders; ++f) {
            const QString folder = QString::number(2 + d * kFolders + f).rightJustified(6, u'0');
            gcnDB.RunPrepared(QStringLiteral("INSERT INTO Folder (DrawerID, FolderID, Name) VALUES (?, ?, ?)"),
                              {drawer, folder, "Folder " + folder});
        }
    }
    for (int n = 1; n <= documents; ++n) {
        const QString id = QString::number(n).rightJustified(8, u'0');
        const QString folder = QString::number(2 + n % (kDrawers * kFolders)).rightJustified(6, u'0');
        gcnDB.RunPrepared(QStringLiteral("INSERT INTO Document (DocumentID, FolderID, Name, Description, DocDate, "
                                         "DocAmt, FileName, FileType, FileSize) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 40000)"),
                          {id, folder, "Letter " + id, "Document " + id,
                           kFirstDocumentDate.addDays(n % 3653).toString(Qt::ISODate), double(n % 200000) / 100,
                           id + ".tif"});
    }
    gcnDB.CommitTrans();
    std::printf("filing: one cabinet of %d documents in %d folders\n", documents, kDrawers * kFolders);
    return cabinet;
}

// The filing just written, its database closed, loaded into a main window whose boxes
// count as failures.
struct LoadedFiling {
    LoadedFiling()
    {
        gcnDB.Close();
        CountBoxesAsFailures(failed);
        main.MDIForm_Load();
    }
    bool failed = false;
    frmMain main;
    TreeControl &tree = *main.ptrvwVobix[0];
};

// Deletes the one cabinet of a new filing of `documents` documents to the recycle bin and
// purges it, each document's file in the data folder when `withFiles`: the purge's time, or
// -1 when it failed.
qint64 PurgeOneCabinetMs(int documents, bool withFiles)
{
    QTemporaryDir folder;
    if (!OpenEmptyDatabase(folder.path()))
        return -1;
    const QString cabinet = FillOneCabinet(documents);
    if (withFiles && !WriteEmptyDataFiles(documents, ".tif"))
        return -1;
    LoadedFiling filing;
    bool failed = !DeleteCabinet(cabinet + "C", filing.tree, filing.main.Pictures);
    QElapsedTimer clock;
    clock.start();
    failed = !PurgeCabinet(cabinet + "CR", filing.tree) || failed;
    const qint64 ms = clock.elapsed();
    // The files go after the commit, without the user; the folder is removed once they have.
    FinishDataFileRemovals();
    const bool filesGone = QDir(DataFolder()).entryList({"*.tif"}, QDir::Files | QDir::Hidden).isEmpty();
    return failed || filing.failed || !filesGone ? -1 : ms;
}

int MeasureLongestWrites(int documents)
{
    QTemporaryDir folder;
    if (!OpenEmptyDatabase(folder.path()))
        return 1;
    const QString cabinet = FillOneCabinet(documents);
    LoadedFiling filing;
    bool &failed = filing.failed;
    frmMain &main = filing.main;
    TreeControl &tree = filing.tree;
    OtherWriter other(DatabasePath());
    qint64 longest = 0;
    const auto measure = [&](const char *what, const std::function<bool()> &operation) {
        other.TakeLongestWaitMs();
        QElapsedTimer clock;
        clock.start();
        failed = !operation() || failed;
        const qint64 ms = clock.elapsed();
        // The other writer's turn after the commit ends its last wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const qint64 waited = other.TakeLongestWaitMs();
        failed = failed || waited < 0;
        longest = std::max(longest, waited);
        std::printf("%s: %lld ms; the other program waited up to %lld ms to write\n", what, ms, waited);
    };
    measure("cabinet deleted", [&] { return DeleteCabinet(cabinet + "C", tree, main.Pictures); });
    measure("cabinet restored", [&] { return RestoreCabinet(cabinet + "CR", tree, main.Pictures); });
    measure("cabinet deleted again", [&] { return DeleteCabinet(cabinet + "C", tree, main.Pictures); });
    measure("cabinet purged", [&] { return PurgeCabinet(cabinet + "CR", tree); });
    std::printf("longest wait for the write lock: %lld ms\n", longest);
    return failed ? 1 : 0;
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--documents") == 0)
        return MeasureLongestWrites(QByteArray(argv[2]).toInt());
    QTemporaryDir folder;
    if (!BuildLargeFiling(folder.path()))
        return 1;
    SetAppFolder(folder.path());
    bool failed = false;
    CountBoxesAsFailures(failed);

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

    // A purge removes each document's file with its row: it must cost little more than the
    // rows alone, however many files go.
    // One purge each swings with the machine's load by more than the margin: three each,
    // alternately first, their medians compared.
    constexpr int kPurged = 100000;
    const auto purges = RunInTurn(3, {[](int) { return PurgeOneCabinetMs(kPurged, false); },
                                      [](int) { return PurgeOneCabinetMs(kPurged, true); }});
    const qint64 purgeBareMs = purges.empty() ? -1 : Median(purges[0]);
    const qint64 purgeFilesMs = purges.empty() ? -1 : Median(purges[1]);
    if (!purges.empty())
        std::printf("cabinet of %d documents purged, medians of 3, alternately first: %lld ms without files (%s), "
                    "%lld ms with their files (%s)\n",
                    kPurged, purgeBareMs, qPrintable(InRoundOrder(purges[0])), purgeFilesMs,
                    qPrintable(InRoundOrder(purges[1])));

    std::printf("cabinet of %s documents deleted: %lld ms\n", qPrintable(documents), deleteMs);
    std::printf("cabinet restored: %lld ms\n", restoreMs);
    std::printf("one document restored among 100,000: %lld ms\n", restoreDocumentMs);
    const bool worked = !failed && tree.Exists(first + "C") && tree.Exists(document + "O") && purgeBareMs >= 0 &&
                        purgeFilesMs >= 0;
    if (!worked)
        std::printf("an operation failed\n");
    return EndWithRatios({UnderLimit("cabinet deleted", double(deleteMs), 2000, "ms"),
                          UnderLimit("cabinet restored", double(restoreMs), 2000, "ms"),
                          UnderLimit("document restored", double(restoreDocumentMs), 500, "ms"),
                          WithinRatio("cabinet purged with its files", double(purgeFilesMs),
                                      "the same purge without files", double(purgeBareMs), 1.5)},
                         worked);
}
