// One operation that writes the data folder, run in a process of its own through the
// library's own functions, so that a test can kill it with SIGKILL at any moment; and the
// next start's repair, run after the kill.
//
//   kill_recovery_driver MODE APPFOLDER [ARGUMENT...]
//
//   import SOURCES FOLDERKEY [FILES]
//                                   the import dialog's Import of every file of SOURCES,
//                                   FILES a transaction where given
//   kelpra-import SOURCES FOLDERKEY [FILES]
//                                   Kelpra's Import of the same, with Kelpra's data lock
//   purge KEY                       Delete of a recycle-bin item (e.g. "000005CR")
//   file-held FOLDERID              Transfer of every held scan into the folder, one by one
//   delete-held                     Delete of every held item, one by one
//   save-as-tiff FOLDERID           the viewer's Save of every GIF document of the folder,
//                                   which stores each as a TIFF, one by one
//   save-in-place FOLDERID          the viewer's Save of every TIFF document of the folder
//                                   that opens, which writes each again over itself, one by one
//   append-page FOLDERID            a scan's next page added to every TIFF document of the
//                                   folder that opens, one by one
//   scan FOLDERKEY ITEMS            ITEMS new one-page scans filed into the folder from the
//                                   document dialog, one by one, from SANE's test scanner
//                                   as the SANE_CONFIG_DIR of the environment sets it
//   backup ARCHIVE                  Back Up to ARCHIVE, over an existing one
//   restore ARCHIVE                 Restore Database from ARCHIVE (ends the program)
//   recover                         the start-up repair, under the exclusive data lock
//   survivor ARCHIVE                a Vobix running beside another one that is killed: on
//                                   the line "go" it backs up to ARCHIVE and prints "backed
//                                   up" or "backup failed"; on the next "go" it restores
//                                   that archive
//   keep-open                       a second program holding the database open: it reads
//                                   a row now and then until its standard input closes
//   try-link                        links a new file of the data folder to a second name and
//                                   prints "linked" or "refused: <reason>": whether this
//                                   process can make hard links there
//
// Prints "ready" once the database is open and the work begins, and "done" when it has
// finished. Exit 0 when it did what was asked with no critical box; every box and notice is
// printed to the standard error, the boxes answered Yes where they ask, else by default.
#include "admin/Backup.h"
#include "admin/Restore.h"
#include "admin/StartupRecovery.h"
#include "capture/frmScan.h"
#include "core/datafolder/DataFileRemoval.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "core/Globals.h"
#include "core/TextBox.h"
#include "core/HoldingArea.h"
#include "importer/KelpraDatabase.h"
#include "importer/KelpraImport.h"
#include "importer/KelpraStartup.h"
#include "intake/ImportFiling.h"
#include "platform/AppFolder.h"
#include "platform/DataLock.h"
#include "platform/DbError.h"
#include "core/datafolder/DataFiles.h"
#include "platform/ImageControl.h"
#include "platform/ImageFiles.h"
#include "platform/MsgBox.h"
#include "platform/Termination.h"
#include "platform/TreeControl.h"
#include "recyclebin/RecycleBin.h"
#include "scanning/ScanFiling.h"
#include "transfer/TransferRules.h"
#include "viewer/LoadedDocument.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <poll.h>
#include <unistd.h>

namespace {
bool criticalBoxShown = false;

void Say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void AnswerBoxesOnStandardError()
{
    SetMsgBoxAnswerer([](const MsgBoxRequest &request) {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        criticalBoxShown = criticalBoxShown || request.icon == MsgIcon::Critical;
        const bool asks = request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel;
        return asks ? MsgResult::Yes : request.defaultButton;
    });
    SetMessageWindowHook([](const QString &text) { std::fprintf(stderr, "notice: %s\n", qPrintable(text)); });
}

// The sequence numbers of every held item, in order.
QList<int> HeldItems()
{
    QList<int> seqNums;
    Recordset rst;
    rst.Open(QStringLiteral("SELECT SeqNum FROM OnHold ORDER BY SeqNum"), gcnDB);
    for (; !rst.Eof(); rst.MoveNext())
        seqNums << rst.Field(0).toInt();
    return seqNums;
}

bool Import(bool kelpra, const QString &sources, const QString &folderKey, const ImportBatching &batching)
{
    const QStringList names = QDir(sources).entryList(QDir::Files, QDir::Name);
    std::unique_ptr<DataLock> lock;
    if (kelpra) {
        lock = Kelpra::HoldDataLock();
        if (!lock || !Kelpra::OpenDatabase())
            return false;
    } else {
        OpenDatabase();
    }
    Say("ready");
    const ImportRun run = kelpra ? Kelpra::ImportFiles(sources, names, folderKey, nullptr, batching)
                                 : ImportFiles(sources, names, folderKey, nullptr, batching);
    return run.imported == names.size();
}

// The default batching, or FILES a transaction when `files` gives it.
ImportBatching BatchingOf(const QStringList &files)
{
    ImportBatching batching;
    if (!files.isEmpty())
        batching.files = files[0].toInt();
    return batching;
}

bool Purge(const QString &key)
{
    OpenDatabase();
    TreeControl tree;
    Say("ready");
    const bool purged = PurgeCabinet(key, tree);
    // As the program ends: its files gone while it still holds the data.
    FinishDataFileRemovals();
    return purged;
}

bool FileEveryHeldScan(const QString &folderId)
{
    OpenDatabase();
    const QList<int> held = HeldItems();
    Say("ready");
    for (const int seqNum : held)
        if (!FileHeldDocument(seqNum, folderId))
            return false;
    return true;
}

bool DeleteEveryHeldItem()
{
    OpenDatabase();
    const QList<int> held = HeldItems();
    TreeControl tree;
    Say("ready");
    for (const int seqNum : held)
        if (!DeleteOnHoldDocument(QString::number(seqNum) + QStringLiteral("OH"), tree))
            return false;
    return true;
}

// The database opened and the files of the folder's documents whose names end in
// `extension`, in their order; "ready" said.
QStringList ReadyWithFilesOf(const QString &folderId, const QString &extension)
{
    OpenDatabase();
    QStringList files;
    Recordset rst;
    rst.Open(QStringLiteral("SELECT FileName FROM Document WHERE FileName LIKE ") + SqlValue(u'%' + extension, SqlKind::Text) +
                 QStringLiteral(" AND FolderID=") + SqlValue(folderId, SqlKind::Text) + QStringLiteral(" ORDER BY DocumentID"),
             gcnDB);
    for (; !rst.Eof(); rst.MoveNext())
        files << rst.Field(0).toString();
    rst.Close();
    Say("ready");
    return files;
}

// The stored file `path` opened into `view` as the viewer opens it; false when it cannot be read.
bool OpenAsViewed(const QString &path, LoadedDocument &document, ImageControl &view)
{
    LoadedDocument::Opened opened = LoadedDocument::Open(path);
    if (path.isEmpty() || !opened.pages || view.LoadPages(path, std::move(opened.pages)) != 0)
        return false;
    document = std::move(opened.document);
    return true;
}

bool SaveEveryGifAsTiff(const QString &folderId)
{
    for (const QString &file : ReadyWithFilesOf(folderId, QStringLiteral(".gif"))) {
        const QString path = StoredDataFilePath(file);
        ImageControl view;
        LoadedDocument document;
        if (!OpenAsViewed(path, document, view))
            return false;
        if (const SaveResult saved = document.Save(view.Pages(), view.ChangedPages()); saved.error != 0) {
            std::fprintf(stderr, "cannot save %s as TIFF: %d %s\n", qPrintable(file), saved.error, qPrintable(saved.reason));
            return false;
        }
    }
    return true;
}

// Runs `each` on every TIFF document of the folder whose file opens, in their order; false at
// the first for which it fails. Files named as TIFFs without a picture in them are passed over.
bool ForEveryTiffThatOpens(const QString &folderId,
                           const std::function<bool(const QString &file, LoadedDocument &document, ImageControl &view)> &each)
{
    for (const QString &file : ReadyWithFilesOf(folderId, QStringLiteral(".tif"))) {
        const QString path = StoredDataFilePath(file);
        ImageControl view;
        if (path.isEmpty())
            return false;
        LoadedDocument document;
        if (!OpenAsViewed(path, document, view))
            continue;
        if (!each(file, document, view))
            return false;
    }
    return true;
}

bool SaveEveryTiffInPlace(const QString &folderId)
{
    return ForEveryTiffThatOpens(folderId, [](const QString &file, LoadedDocument &document, ImageControl &view) {
        if (const SaveResult saved = document.Save(view.Pages(), view.ChangedPages()); saved.error != 0) {
            std::fprintf(stderr, "cannot save %s: %d %s\n", qPrintable(file), saved.error, qPrintable(saved.reason));
            return false;
        }
        return true;
    });
}

// Each TIFF document grows by a page, as a multi-page scan's next page does.
bool AppendPageToEveryTiff(const QString &folderId)
{
    QImage page(200, 100, QImage::Format_Mono);
    page.fill(1);
    return ForEveryTiffThatOpens(folderId, [&page](const QString &file, LoadedDocument &, ImageControl &) {
        const QString documentId =
            FirstValue(QStringLiteral("SELECT DocumentID FROM Document WHERE FileName=") + SqlValue(file, SqlKind::Text));
        AppendPageToScan(FiledScan{documentId, 0, file}, page, ImageSaveSettings{TiffCompression::Group3});
        return true;
    });
}

int DocumentCount() { return FirstValue(QStringLiteral("SELECT count(*) FROM Document")).toInt(); }

bool ScanNewDocuments(const QString &folderKey, int items)
{
    // The test backend's reader writes into a pipe that a cancelled frame closes.
    std::signal(SIGPIPE, SIG_IGN);
    OpenDatabase();
    gsDeviceName = QStringLiteral("test:1");
    const int before = DocumentCount();
    Say("ready");
    for (int item = 1; item <= items; ++item) {
        frmScan dialog;
        dialog.msKey = folderKey;
        dialog.SetNewItemToScan();
        dialog.optScan[0]->setChecked(true);
        dialog.chkScan[0]->setChecked(false);
        dialog.txtScan[0]->setText(QStringLiteral("Scan %1").arg(item));
        dialog.cmdScan_Click(0);
    }
    return DocumentCount() == before + items;
}

// A user's second program, open beside the writer: while any connection is open, no writer's
// close checkpoints the journal away, so its last commits are still in it. Reads now and
// then, as a program refreshing its lists does, until its standard input closes.
bool KeepOpenUntilInputCloses()
{
    constexpr int kReadEveryMs = 100;
    OpenDatabase();
    DocumentCount();
    Say("ready");
    pollfd input{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&input, 1, kReadEveryMs);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
        DocumentCount();
    }
}

bool Backup(QString archive)
{
    OpenDatabase();
    Say("ready");
    return BackupDatabase(archive) == BackupOutcome::Succeeded;
}

// A finished restore ends the program: "done" then, unless it refused the archive.
bool RestoreToTheEnd(const QString &archive)
{
    SetEndProgramHandler([](EndStatus) {
        if (!criticalBoxShown)
            Say("done");
        std::_Exit(criticalBoxShown ? 1 : 0);
    });
    RestoreDatabase(archive);
    return false;
}

bool Restore(const QString &archive)
{
    OpenDatabase();
    Say("ready");
    return RestoreToTheEnd(archive);
}

// Whether the test has said "go" on the standard input.
bool ToldToGoOn()
{
    std::string line;
    return std::getline(std::cin, line) && line == "go";
}

// The program that outlives another one killed beside it: it holds its run lock and its
// connection while the other works, so no start repairs what the kill left; then its user
// backs up and, once the test has looked at the data folder, restores that backup.
bool BackUpAndRestoreWhenTold(const QString &archive)
{
    OpenDatabase();
    Say("ready");
    if (!ToldToGoOn())
        return false;
    QString path = archive;
    const BackupOutcome outcome = BackupDatabase(path);
    if (outcome == BackupOutcome::Stopped)
        return false;
    Say(outcome == BackupOutcome::Succeeded ? "backed up" : "backup failed");
    return outcome == BackupOutcome::Succeeded && ToldToGoOn() && RestoreToTheEnd(path);
}

// The next start of Vobix: its run lock, taken exclusively while no other program holds the
// data, repairs what a kill left before any connection is open.
bool Recover()
{
    const std::unique_ptr<DataLock> lock = HoldDataLockForVobix();
    if (!lock) {
        std::fprintf(stderr, "the data lock is held by another process\n");
        return false;
    }
    Say("ready");
    return true;
}

// Whether this process can give a file of the data folder a second name, as the folder's
// file system allows or not.
bool TryLink()
{
    const QByteArray file = QFile::encodeName(DataFolder() + QStringLiteral("link-probe"));
    const QByteArray link = file + QByteArrayLiteral("-linked");
    QFile probe(QFile::decodeName(file));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    if (::link(file.constData(), link.constData()) == 0)
        Say("linked");
    else
        std::printf("refused: %s\n", std::strerror(errno));
    ::unlink(link.constData());
    ::unlink(file.constData());
    return true;
}

bool Run(const QString &mode, const QStringList &arguments)
{
    if (mode == u"recover")
        return arguments.isEmpty() && Recover();
    if (mode == u"try-link")
        return arguments.isEmpty() && TryLink();
    // Every other Vobix mode runs as the program does, holding its run lock.
    std::unique_ptr<DataLock> vobixRun;
    if (mode != u"kelpra-import" && !(vobixRun = HoldDataLockForVobix()))
        return false;
    if (mode == u"import" || mode == u"kelpra-import")
        return (arguments.size() == 2 || arguments.size() == 3) &&
               Import(mode == u"kelpra-import", arguments[0], arguments[1], BatchingOf(arguments.mid(2)));
    if (mode == u"purge")
        return arguments.size() == 1 && Purge(arguments[0]);
    if (mode == u"file-held")
        return arguments.size() == 1 && FileEveryHeldScan(arguments[0]);
    if (mode == u"delete-held")
        return arguments.isEmpty() && DeleteEveryHeldItem();
    if (mode == u"save-as-tiff")
        return arguments.size() == 1 && SaveEveryGifAsTiff(arguments[0]);
    if (mode == u"save-in-place")
        return arguments.size() == 1 && SaveEveryTiffInPlace(arguments[0]);
    if (mode == u"append-page")
        return arguments.size() == 1 && AppendPageToEveryTiff(arguments[0]);
    if (mode == u"scan")
        return arguments.size() == 2 && ScanNewDocuments(arguments[0], arguments[1].toInt());
    if (mode == u"backup")
        return arguments.size() == 1 && Backup(arguments[0]);
    if (mode == u"restore")
        return arguments.size() == 1 && Restore(arguments[0]);
    if (mode == u"survivor")
        return arguments.size() == 1 && BackUpAndRestoreWhenTold(arguments[0]);
    if (mode == u"keep-open")
        return arguments.isEmpty() && KeepOpenUntilInputCloses();
    std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
    return false;
}
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    SetAppFolder(arguments[2]);
    AnswerBoxesOnStandardError();
    try {
        if (!Run(arguments[1], arguments.mid(3)) || criticalBoxShown)
            return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        return 1;
    }
    Say("done");
    return 0;
}
