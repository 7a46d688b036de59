// What the export does with the listed files: the copies on disk with and without the
// structure, the destination picker and its new-folder dialog, and the mail through the
// recording shell.
#include "support/ImageFixtures.h"
#include "support/SampleWindow.h"
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "export/ExportFiles.h"
#include "export/ExportList.h"
#include "export/frmDir.h"
#include "export/frmExport.h"
#include "export/frmFile.h"
#include "platform/DbError.h"
#include "platform/FileNameBytes.h"
#include "platform/FolderListBox.h"
#include "platform/TreeControl.h"
#include "views/DataGrid.h"
#include "views/GridDataControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {
// Every file below a folder, by its path relative to it.
QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    // Hidden files are asked for because a copy such as .tif.tif begins with a dot and would
    // otherwise be missed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, so the list is sorted and callers sort their expected names
    // too.
    files.sort();
    return files;
}

// Every file below a folder given in bytes, by its path's bytes relative to it, read
// straight from the system so that no name codec stands between.
QList<QByteArray> FileBytesBelow(const QByteArray &folder, const QByteArray &relative = {})
{
    // The method calls itself for each subfolder: folder stays the same while relative grows, so a
    // result reads Home/Bills/x.tif and not just x.tif. A folder that cannot be opened gives an
    // empty list, which then fails the comparison with the expected files.
    QList<QByteArray> files;
    DIR *directory = ::opendir((folder + '/' + relative).constData());
    if (!directory)
        return files;
    while (const dirent *entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        // Following these two entries would lead back to the same folder or its parent, and the
        // recursion would not end.
        if (name == "." || name == "..")
            continue;
        const QByteArray path = relative.isEmpty() ? name : relative + '/' + name;
        if (entry->d_type == DT_DIR)
            files << FileBytesBelow(folder, path);
        else
            files << path;
    }
    ::closedir(directory);
    std::sort(files.begin(), files.end());
    return files;
}

// Removes what a folder given in bytes holds, which QTemporaryDir cannot name.
void RemoveAllIn(const QByteArray &folder)
{
    // The folder itself is left in place, for the QTemporaryDir that owns it to remove.
    DIR *directory = ::opendir(folder.constData());
    if (!directory)
        return;
    while (const dirent *entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        if (entry->d_type == DT_DIR) {
            // rmdir takes only an empty folder, so the contents have to go first.
            RemoveAllIn(path);
            ::rmdir(path.constData());
        } else {
            ::unlink(path.constData());
        }
    }
    ::closedir(directory);
}

// The file is opened by its raw bytes, since a QFile given a name would pass it through the name
// codec. AutoCloseHandle makes the QFile close the descriptor. A file that cannot be opened gives
// an empty array, the same as an empty file, so callers compare with content that is not empty.
QByteArray ContentAtBytes(const QByteArray &path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY);
    return fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ? file.readAll() : QByteArray();
}

// One cabinet, drawer and folder of the given names, each document in it listed in turn.
struct Filing {
    Filing(const QString &cabinet, const QString &drawer, const QString &folder)
    {
        // The member env is constructed before this body runs, so the database is ready for the
        // inserts. The three rows share the id 000003 in separate tables, and each names the one
        // above it as its parent.
        gcnDB.RunPrepared("INSERT INTO Cabinet (CabinetID, Name, Del) VALUES ('000003', ?, 0)", {cabinet});
        gcnDB.RunPrepared("INSERT INTO Drawer (DrawerID, CabinetID, Name, Del) VALUES ('000003', '000003', ?, 0)",
                          {drawer});
        gcnDB.RunPrepared("INSERT INTO Folder (FolderID, DrawerID, Name, Del) VALUES ('000003', '000003', ?, 0)",
                          {folder});
        // The export list is not part of this struct, so it is emptied before a test lists its own
        // documents.
        ClearExportList();
    }
    // Files a document with its stored file and lists it.
    void List(const QString &name, const QString &fileName, const QByteArray &content)
    {
        // The number is raised before use and padded to eight digits, so the first document is
        // 00000001 and the second 00000002. Tests rely on this when they mark a document deleted
        // by its id.
        const QString id = QStringLiteral("%1").arg(++number, 8, 10, QLatin1Char('0'));
        // Without a file name the id is used, here and for the file written below, so that the row
        // and the disk agree.
        gcnDB.RunPrepared("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, Del) "
                          "VALUES (?, '000003', ?, ?, 5, 0)",
                          {id, name, fileName.isEmpty() ? id : fileName});
        env.WriteDataFile(fileName.isEmpty() ? id : fileName, content);
        // The keys lead from the cabinet down to the document, each an id plus its kind letter,
        // such as 00000001O. A failing QVERIFY marks the test as failed but returns only from
        // List(), so the caller goes on.
        QVERIFY(AddDocumentToExport({"000003C", "000003D", "000003F", id + "O", name}, counters) >= 0);
    }
    TestEnvironment env;
    ExportCounters counters;
    int number = 0;
};
}

class ExportFilesTest : public QObject {
    Q_OBJECT
private slots:
    // Points the cache at a temporary folder, so the copies made for mail stay out of the user's
    // own cache and mailOfTheList can check where they went.
    void init() { qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path())); }
    void layoutOnDisk_data();
    void layoutOnDisk();
    void deletedDocumentStopsTheRun();
    void intoAFolderNamedInBytes_data();
    void intoAFolderNamedInBytes();
    void pickerInAFolderNamedInBytes();
    void diskFromTheDialog();
    void pickerCancelledKeepsTheList();
    void pickerDrives();
    void newFolderDialog_data();
    void newFolderDialog();
    void mailOfTheList_data();
    void mailOfTheList();
    void mailFailures();

private:
    // Belongs to the test object, so all tests share this one folder and it is removed when the
    // object goes.
    QTemporaryDir cache;
};

// Each row describes one export: the names above the documents, the documents themselves, and how
// often the same export runs into the same folder. The expected paths need no sorting here,
// because layoutOnDisk sorts them.
void ExportFilesTest::layoutOnDisk_data()
{
    QTest::addColumn<QStringList>("containers");  // cabinet, drawer, folder names
    QTest::addColumn<QStringList>("documents");   // "name|stored file name", in list order
    QTest::addColumn<bool>("structure");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QStringList>("files");  // below the chosen folder
    const QStringList plain{"Home", "Bills", "Power"};
    QTest::newRow("flat") << plain << QStringList{"Invoice|00000001.tif"} << false << 1
                          << QStringList{"Invoice.tif"};
    // The top folder is named after the month, day and year of the date passed in: 7 March 2026
    // gives 03072026.
    QTest::newRow("structure") << plain << QStringList{"Invoice|00000001.tif"} << true << 1
                               << QStringList{"Vobix-03072026/Home/Bills/Power/Invoice.tif"};
    // The extension comes from the stored file and not from the title, so "v1.2 final" keeps its
    // dot and gains .doc, while a stored file without an extension adds nothing.
    QTest::newRow("no dot, dots in the name")
        << plain << QStringList{"Notes|00000001", "v1.2 final|00000002.doc"} << false << 1
        << QStringList{"Notes", "v1.2 final.doc"};
    // An imported document keeps its file's extension in its name: the copy takes it once.
    QTest::newRow("names ending with the extension")
        << plain
        << QStringList{"receipt.jpg|00000001.jpg", "NOTE.TXT|00000002.txt", "receipt.jpg|00000003.jpg",
                       "photo.jpg|00000004.png", "archive.tar|00000005.gz", ".tif|00000006.tif"}
        << false << 1
        << QStringList{"receipt.jpg", "NOTE.TXT", "receipt (2).jpg", "photo.jpg.png", "archive.tar.gz", ".tif.tif"};
    // The number goes before the extension, so the second copy keeps its file type.
    QTest::newRow("collision") << plain << QStringList{"Invoice|00000001.tif", "Invoice|00000002.tif"} << false
                               << 1 << QStringList{"Invoice (2).tif", "Invoice.tif"};
    // Free numbers are sought among the files already in the folder. The first run makes Scan,
    // Scan (2) and Scan (3); the second goes on with (4) to (6), while Other gets its first
    // number.
    QTest::newRow("three of one name, twice")
        << plain << QStringList{"Scan|00000001.tif", "Scan|00000002.tif", "Other|00000003.tif", "Scan|00000004.tif"}
        << false << 2
        << QStringList{"Other (2).tif", "Other.tif", "Scan (2).tif", "Scan (3).tif", "Scan (4).tif", "Scan (5).tif",
                       "Scan (6).tif", "Scan.tif"};
    // A second run on one day reuses the dated folder, so the number goes to the file and not to
    // the folder.
    QTest::newRow("second run the same day")
        << plain << QStringList{"Invoice|00000001.tif"} << true << 2
        << QStringList{"Vobix-03072026/Home/Bills/Power/Invoice (2).tif",
                       "Vobix-03072026/Home/Bills/Power/Invoice.tif"};
    // The container names "..", "a/b" and "" become _, a_b and _, so none can leave the chosen
    // folder or add a level. In a title only the slashes change, which turns ../../evil into
    // .._.._evil, and a title of just ".." falls back to the stored file name.
    QTest::newRow("hostile names") << QStringList{"..", "a/b", ""}
                                   << QStringList{"../../evil|00000001.tif", "..|00000002.tif"} << true << 1
                                   << QStringList{"Vobix-03072026/_/a_b/_/.._.._evil.tif",
                                                  "Vobix-03072026/_/a_b/_/00000002.tif"};
    // A single slash becomes _ and still takes its extension, while a title of blanks falls back
    // to the stored name.
    QTest::newRow("hostile names, flat") << plain << QStringList{"/|00000001.tif", "  |00000002"} << false << 1
                                         << QStringList{"00000002", "_.tif"};
    // Linux takes 255 bytes of UTF-8 for one name: longer titles are cut at a character,
    // keeping the extension and the number of a second copy.
    const QString ascii(300, 'x');
    const QString twoByte(200, QChar(0xE9));                                 // 400 bytes
    const QString fourByte = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(70);  // 280 bytes, surrogate pairs
    // The extension and the number count towards the 255 bytes. With .tif 251 letters remain, and
    // with " (2)" as well 247. Of the two-byte character 125 fit before .pdf (250 + 4 = 254), as
    // one more would make 256. Of the four-byte one 62 fit (248 + 4 = 252); left() is given twice
    // that, because QString counts a surrogate pair as two.
    QTest::newRow("long names, flat")
        << plain
        << QStringList{ascii + "|00000001.tif", ascii + "|00000002.tif", ascii + "|00000003",
                       twoByte + "|00000004.pdf", twoByte + "|00000005.pdf", fourByte + "|00000006.txt"}
        << false << 1
        << QStringList{QString(251, 'x') + ".tif", QString(247, 'x') + " (2).tif", QString(255, 'x'),
                       QString(125, QChar(0xE9)) + ".pdf", QString(123, QChar(0xE9)) + " (2).pdf",
                       fourByte.left(2 * 62) + ".txt"};
    // Each level of the path has the limit to itself. Folders carry no extension, so 255 letters,
    // 127 two-byte characters (254 bytes) or 63 four-byte ones (252 bytes) fit.
    QTest::newRow("long container names")
        << QStringList{ascii, twoByte, fourByte} << QStringList{ascii + "|00000001.tif"} << true << 1
        << QStringList{"Vobix-03072026/" + QString(255, 'x') + '/' + QString(127, QChar(0xE9)) + '/'
                       + fourByte.left(2 * 63) + '/' + QString(251, 'x') + ".tif"};
}

void ExportFilesTest::layoutOnDisk()
{
    QFETCH(QStringList, containers);
    QFETCH(QStringList, documents);
    QFETCH(bool, structure);
    QFETCH(int, runs);
    QFETCH(QStringList, files);
    Filing filing(containers[0], containers[1], containers[2]);
    // The whole entry also becomes the file's content, so every copy can be traced to the row's
    // documents at the end.
    for (const QString &document : documents)
        filing.List(document.section('|', 0, 0), document.section('|', 1), document.toUtf8());
    // The chosen folder lies in a folder of its own, so anything written beside it shows.
    QTemporaryDir outside;
    const QString chosen = outside.filePath("chosen");
    QVERIFY(QDir().mkdir(chosen));
    for (int run = 0; run < runs; ++run)
        CopyExportListToDisk(chosen, structure, QDate(2026, 3, 7));
    files.sort();
    QCOMPARE(FilesBelow(chosen), files);
    // Finding only the chosen folder here shows that no name led the export one level up.
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"chosen"});
    // Each copy holds bytes of its own document.
    for (const QString &file : files)
        QVERIFY(documents.contains(QString::fromUtf8(FileBytes(chosen + '/' + file))));
}

void ExportFilesTest::deletedDocumentStopsTheRun()
{
    Filing filing("Home", "Bills", "Power");
    filing.List("First", "00000001.tif", "one");
    filing.List("Gone", "00000002.tif", "two");
    filing.List("Last", "00000003.tif", "three");
    // Marked as deleted after it was listed, so the list still names it and the run meets it as
    // its second entry.
    gcnDB.Execute("UPDATE Document SET Del=1 WHERE DocumentID='00000002'");
    QTemporaryDir chosen;
    // The exception stops the run where it is, without undoing it: First stays on the disk, and
    // Last is not copied although nothing is wrong with it.
    QVERIFY_THROWS_EXCEPTION(DbError, CopyExportListToDisk(chosen.path(), false, QDate(2026, 3, 7)));
    QCOMPARE(FilesBelow(chosen.path()), QStringList{"First.tif"});
    QCOMPARE(FileBytes(chosen.filePath("First.tif")), QByteArray("one"));
}

void ExportFilesTest::intoAFolderNamedInBytes_data()
{
    QTest::addColumn<bool>("structure");
    QTest::addColumn<QByteArray>("below");  // where the copies go below the chosen folder
    QTest::newRow("flat") << false << QByteArray();
    // The path ends with a slash because the test joins it directly to the file names; for the
    // flat row it is empty.
    QTest::newRow("structure") << true << QByteArray("Vobix-03072026/Home/Bills/Power/");
}

// The chosen folder's name is no UTF-8: the copies land in it, not in a folder of a name
// with those bytes replaced, and a long name and a second copy of one name keep their rules.
void ExportFilesTest::intoAFolderNamedInBytes()
{
    QFETCH(bool, structure);
    QFETCH(QByteArray, below);
    Filing filing("Home", "Bills", "Power");
    filing.List("Invoice", "00000001.tif", "one");
    filing.List("Invoice", "00000002.tif", "two");
    filing.List(QString(300, 'x'), "00000003.pdf", "long");
    QTemporaryDir outside;
    // A lone E9 byte begins a UTF-8 sequence that is never completed, and FF does not occur in
    // UTF-8 at all, so decoding this name as UTF-8 and encoding it again would not give the same
    // bytes back.
    const QByteArray chosen = QFile::encodeName(outside.path()) + "/r\xE9sum\xE9s \xFF";
    QVERIFY(::mkdir(chosen.constData(), 0755) == 0);
    // Declared after outside and therefore run before its destructor, so the oddly named folder is
    // gone when QTemporaryDir removes its own.
    const auto removed = qScopeGuard([&outside] { RemoveAllIn(QFile::encodeName(outside.path())); });

    // The bytes travel inside a QString made by FileNameFromBytes, and the export has to recover
    // them unchanged to reach this folder.
    CopyExportListToDisk(FileNameFromBytes(chosen), structure, QDate(2026, 3, 7));

    QList<QByteArray> expected{below + "Invoice.tif", below + "Invoice (2).tif", below + QByteArray(251, 'x') + ".pdf"};
    // Sorted by byte value like the result of FileBytesBelow, so the order in which the copies
    // were made does not matter.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(FileBytesBelow(chosen), expected);
    // Nothing beside it, as a folder of the name with its odd bytes replaced would be.
    DIR *beside = ::opendir(QFile::encodeName(outside.path()).constData());
    QVERIFY(beside);
    QList<QByteArray> entries;
    while (const dirent *entry = ::readdir(beside))
        entries << QByteArray(entry->d_name);
    ::closedir(beside);
    // readdir also returns the entries for the folder itself and its parent, which say nothing
    // about what the export wrote.
    entries.removeAll(".");
    entries.removeAll("..");
    QCOMPARE(entries, QList<QByteArray>{chosen.mid(chosen.lastIndexOf('/') + 1)});
    // The numbered copy holds the bytes of the document listed second, so the first copy was
    // neither overwritten nor renamed.
    QCOMPARE(ContentAtBytes(chosen + '/' + below + "Invoice (2).tif"), QByteArray("two"));
}

// The picker opens the folder it was started in, below one named in bytes, shows its way
// there, hands over the folder by its bytes, and makes a new folder inside it.
void ExportFilesTest::pickerInAFolderNamedInBytes()
{
    LoadedSampleWindow w;
    frmExport dialog(&w.main);
    QTemporaryDir outside;
    const QByteArray named = QFile::encodeName(outside.path()) + "/caf\xE9";
    QVERIFY(::mkdir(named.constData(), 0755) == 0);
    const auto removed = qScopeGuard([&outside] { RemoveAllIn(QFile::encodeName(outside.path())); });
    QVERIFY(::mkdir((named + "/inner").constData(), 0755) == 0);
    // Started in it, the picker opens there.
    const QByteArray startedIn = QFile::encodeName(QDir::currentPath());
    QVERIFY(::chdir((named + "/inner").constData()) == 0);
    // The working folder belongs to the whole process and has to be restored however the test
    // ends. Declared after the removing guard, this one runs first, so the process has left the
    // folder before it is deleted.
    const auto back = qScopeGuard([&startedIn] { QVERIFY(::chdir(startedIn.constData()) == 0); });
    // The picker takes its starting folder from the process while it is constructed, so the chdir
    // has to come before.
    frmFile picker(&dialog);
    QCOMPARE(FileNameBytes(picker.dirFile->Path()), named + "/inner");

    // Its way down, each folder one entry, the odd byte shown as it can be.
    const int innerRow = picker.dirFile->currentRow();
    QCOMPARE(picker.dirFile->item(innerRow)->text().trimmed(), QString("inner"));
    // The replacement character appears only in the shown text; the path behind the entry keeps
    // the E9 byte, as DiskPath() proves below.
    QCOMPARE(picker.dirFile->item(innerRow - 1)->text().trimmed(), QString::fromUtf8("caf\uFFFD"));
    // The open folder is the last entry, because it has no subfolders yet that would be listed
    // after it.
    QCOMPARE(picker.dirFile->count(), innerRow + 1);
    // Confirming takes the selected entry and not the opened folder: inner is open, but its parent
    // is selected and handed over.
    picker.dirFile->item(innerRow - 1)->setSelected(true);
    picker.cmdFile_Click(0);
    QCOMPARE(FileNameBytes(dialog.DiskPath()), named);

    // With no entry selected, the new folder goes into the one that is open.
    picker.dirFile->clearSelection();
    // The click below blocks until the modal dialog closes, so its handling has to be arranged
    // before.
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *create = qobject_cast<frmDir *>(modal);
        QVERIFY(create);
        QCOMPARE(create->lblDir[2]->text(), ShownFileName(FileNameFromBytes(named + "/inner")));
        create->txtDir[1]->setText("Exports");
        create->cmdDir_Click(0);
    });
    picker.cmdFile_Click(2);
    // A failing check inside the handler leaves only the handler, and a dialog that never came up
    // would run no check at all; this line covers the second case.
    QVERIFY(watch->Acted());
    struct stat made {};
    QVERIFY(::stat((named + "/inner/Exports").constData(), &made) == 0 && S_ISDIR(made.st_mode));
    // After making the folder the picker moves into it, so a following confirmation can use it at
    // once.
    QCOMPARE(FileNameBytes(picker.dirFile->Path()), named + "/inner/Exports");
    QCOMPARE(w.env.BoxTexts(), QStringList{});
}

void ExportFilesTest::diskFromTheDialog()
{
    LoadedSampleWindow w;
    frmExport dialog(&w.main);
    // Disk on an empty list shows no picker.
    {
        // Should a dialog appear after all, it is rejected at once, so the test fails on the count
        // below instead of waiting.
        const auto watch = WhenEachModalShown([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
        dialog.cmdExport_Click(5);
        QCOMPARE(watch->Times(), 0);
    }
    // Selecting the folder and clicking button 0 puts its three documents on the list; button 5
    // then exports to disk.
    dialog.ptrvwExport[0]->SelectNode("000002F");
    dialog.cmdExport_Click(0);
    // Deleted only after listing, so the export itself meets the gap and not the building of the
    // list.
    gcnDB.Execute("UPDATE Document SET Del=1 WHERE DocumentID='00000003'");
    QTemporaryDir chosen;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *picker = qobject_cast<frmFile *>(modal);
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), QString("Save To"));
        QVERIFY(picker->drvFile->findData("/") >= 0);
        QVERIFY(!picker->chkFile->isChecked());
        QVERIFY(picker->dirFile->SetPath(chosen.path()));
        picker->cmdFile_Click(0);
    });
    dialog.cmdExport_Click(5);
    QVERIFY(watch->Acted());
    // "Contract" (first by name) was copied; the deleted "Invoice April" stopped the run.
    QCOMPARE(FilesBelow(chosen.path()), QStringList{"Contract.doc"});
    QCOMPARE(w.env.BoxTexts().size(), 1);
    QVERIFY(w.env.BoxTexts()[0].startsWith("Error: "));
    QVERIFY(w.env.BoxTexts()[0].endsWith(" Failed to export the files."));
    QVERIFY(w.env.notices.isEmpty());
    // A failed export ends the dialog as accepted all the same; pickerCancelledKeepsTheList shows
    // that a cancelled picker does not.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // With the structure, all three, and the success notice.
    gcnDB.Execute("UPDATE Document SET Del=0 WHERE DocumentID='00000003'");
    frmExport again(&w.main);
    // Choosing the cabinet reaches the same three documents from two levels higher.
    again.ptrvwExport[0]->SelectNode("000003C");
    again.cmdExport_Click(0);
    QTemporaryDir second;
    const auto structured = WhenModalShown([&](QWidget *modal) {
        auto *picker = qobject_cast<frmFile *>(modal);
        picker->dirFile->SetPath(second.path());
        picker->chkFile->setChecked(true);
        picker->cmdFile_Click(0);
    });
    again.cmdExport_Click(5);
    // The dialog exports under the current date, so the expected folder is built from the clock
    // and not from a fixed day.
    const QString folder = "Vobix-" + QDate::currentDate().toString("MMddyyyy") + "/Home/Bills/Electricity/";
    QCOMPARE(FilesBelow(second.path()),
             (QStringList{folder + "Contract.doc", folder + "Invoice April.jpg", folder + "Invoice March.tif"}));
    QCOMPARE(FileBytes(second.filePath(folder + "Invoice March.tif")), FileBytes(w.env.DataFile("00000001.tif")));
    QCOMPARE(w.env.notices, QStringList{"Successfully exported all the selected files."});
}

void ExportFilesTest::pickerCancelledKeepsTheList()
{
    LoadedSampleWindow w;
    frmExport dialog(&w.main);
    dialog.ptrvwExport[0]->SelectNode("000002F");
    dialog.cmdExport_Click(0);
    const auto watch = WhenModalShown([](QWidget *modal) { qobject_cast<frmFile *>(modal)->cmdFile_Click(1); });
    dialog.cmdExport_Click(5);
    QVERIFY(watch->Acted());
    // A cancelled picker hands over no folder, and the list keeps its three entries for another
    // try.
    QVERIFY(dialog.DiskPath().isEmpty());
    QCOMPARE(dialog.adatExport->RecordCount(), 3);
    QVERIFY(dialog.result() != QDialog::Accepted);
    QVERIFY(w.env.boxes.isEmpty());
}

void ExportFilesTest::pickerDrives()
{
    LoadedSampleWindow w;
    frmExport dialog(&w.main);
    frmFile picker(&dialog);
    // It opens on the process's folder, on the drive that holds it.
    QCOMPARE(picker.dirFile->Path(), QDir::currentPath());
    const QString root = picker.drvFile->currentData().toString();
    // The root "/" already ends with a slash and any other root gets one, so that a drive at
    // /mnt/a is not taken to hold /mnt/ab.
    QVERIFY(QDir::currentPath() == root || QDir::currentPath().startsWith(root.endsWith('/') ? root : root + '/'));
    // Another drive: its root opens.
    QTemporaryDir mounted;
    // A temporary folder plays the second drive: the entry shows a text, and the path to open is
    // kept as its data.
    picker.drvFile->addItem("mounted", mounted.path());
    picker.drvFile->setCurrentIndex(picker.drvFile->count() - 1);
    QCOMPARE(picker.dirFile->Path(), mounted.path());
    QVERIFY(w.env.boxes.isEmpty());
    // A drive that cannot be read: the box without an icon, the folder list where it was.
    picker.drvFile->addItem("gone", mounted.path() + "/gone");
    picker.drvFile->setCurrentIndex(picker.drvFile->count() - 1);
    QCOMPARE(w.env.BoxTexts(), QStringList{"Failed to get the directory listings"});
    QCOMPARE(w.env.boxes[0].icon, MsgIcon::None);
    QCOMPARE(picker.dirFile->Path(), mounted.path());
    // After the failure the drive box keeps the new choice while the folder list stays on the
    // former drive, so the two need not agree.
    QCOMPARE(picker.drvFile->currentText(), QString("gone"));
}

void ExportFilesTest::newFolderDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");    // the message shown, empty for none
    QTest::addColumn<QString>("made");   // the folder made, relative to the parent; empty for none
    QTest::newRow("new") << "Exports" << "" << "Exports";
    QTest::newRow("leading blanks kept") << "  Exports" << "" << "  Exports";
    // The test compares only the end of the message, so the two rows below leave out whatever
    // comes before their text.
    QTest::newRow("blank") << "   " << "Please enter the folder name." << "";
    QTest::newRow("exists") << "existing" << " Failed to create the folder." << "";
    // Taken as a path, this text would make a folder beside the parent, which the test looks for
    // one level up.
    QTest::newRow("a path") << "../outside" << " Failed to create the folder." << "";
}

void ExportFilesTest::newFolderDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, box);
    QFETCH(QString, made);
    LoadedSampleWindow w;
    frmExport dialog(&w.main);
    QTemporaryDir outside;
    const QString parent = outside.filePath("parent");
    QVERIFY(QDir().mkpath(parent + "/existing"));
    frmFile picker(&dialog);
    QVERIFY(picker.dirFile->SetPath(parent));
    bool closed = false;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *create = qobject_cast<frmDir *>(modal);
        QVERIFY(create);
        QCOMPARE(create->lblDir[2]->text(), parent);
        create->txtDir[1]->setText(typed);
        create->cmdDir_Click(0);
        // Success closes the dialog within the click, while a refusal leaves it open. In that case
        // it is closed through button 1, since the modal call would otherwise not return.
        closed = !create->isVisible();
        if (!closed)
            create->cmdDir_Click(1);
    });
    picker.cmdFile_Click(2);
    QVERIFY(watch->Acted());
    QCOMPARE(w.env.BoxTexts().size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QVERIFY2(w.env.BoxTexts()[0].endsWith(box), qPrintable(w.env.BoxTexts()[0]));
    QCOMPARE(closed, !made.isEmpty());
    // Anything besides parent here would mean that the typed text had been followed as a path.
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"parent"});
    QStringList expected{"existing"};
    if (!made.isEmpty()) {
        expected << made;
        QCOMPARE(picker.dirFile->Path(), parent + '/' + made);
        QCOMPARE(w.env.notices, QStringList{"Created folder: " + typed});
    } else {
        QCOMPARE(picker.dirFile->Path(), parent);
    }
    QStringList entries = QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    entries.sort();
    expected.sort();
    QCOMPARE(entries, expected);
}

void ExportFilesTest::mailOfTheList_data()
{
    QTest::addColumn<QStringList>("documents");  // "name|stored file name|bytes"
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("attached");    // the copies' names, in list order
    QTest::newRow("2,048 bytes") << QStringList{"Invoice|00000001.tif|2048"} << "# Of Files: 1, Total File size: 2 KB"
                                 << QStringList{"Invoice.tif"};
    // The size is given in whole KB, and for 300 bytes no digit remains, which leaves two blanks
    // before KB.
    QTest::newRow("300 bytes") << QStringList{"Note|00000001.txt|300"} << "# Of Files: 1, Total File size:  KB"
                               << QStringList{"Note.txt"};
    // Together the three files have 2,100 bytes, about 2.05 KB, shown as 2. The names are cleaned
    // and numbered as on disk.
    QTest::newRow("same name twice, no extension, a slash")
        << QStringList{"Scan|00000001.tif|1000", "Scan|00000002.tif|1000", "a/b|00000003|100"}
        << "# Of Files: 3, Total File size: 2 KB" << QStringList{"Scan.tif", "Scan (2).tif", "a_b"};
    // The extension is compared without regard to case, so Note.TXT does not gain a second one.
    // File names do differ by case, so receipt.JPG needs no number beside receipt.jpg, and the .2
    // of v1.2 is not the stored extension, so .pdf is added.
    QTest::newRow("names ending with the extension")
        << QStringList{"receipt.jpg|00000001.jpg|100", "Note.TXT|00000002.txt|100", "receipt.JPG|00000003.jpg|100",
                       "v1.2|00000004.pdf|100"}
        << "# Of Files: 4, Total File size:  KB"
        << QStringList{"receipt.jpg", "Note.TXT", "receipt.JPG", "v1.2.pdf"};
    const QString longTitle(300, 'x');
    QTest::newRow("long names cut to what the file system takes")
        << QStringList{longTitle + "|00000001.tif|100", longTitle + "|00000002.tif|100", longTitle + "|00000003|100"}
        << "# Of Files: 3, Total File size:  KB"
        << QStringList{QString(251, 'x') + ".tif", QString(247, 'x') + " (2).tif", QString(255, 'x')};
}

void ExportFilesTest::mailOfTheList()
{
    QFETCH(QStringList, documents);
    QFETCH(QString, summary);
    QFETCH(QStringList, attached);
    Filing filing("Home", "Bills", "Power");
    // The third part is a size in bytes. The content repeats one letter, a for the first document
    // and b for the second, so copies of equal size cannot be mistaken for each other.
    for (const QString &document : documents)
        filing.List(document.section('|', 0, 0), document.section('|', 1, 1),
                    QByteArray(document.section('|', 2).toInt(), char('a' + filing.number)));
    MailExportListFiles(filing.counters.mlFileCount, filing.counters.mlFileSize);
    QCOMPARE(filing.env.startedPrograms.size(), 1);
    QCOMPARE(filing.env.startedPrograms[0].program, QString("xdg-email"));
    const QStringList arguments = filing.env.startedPrograms[0].arguments;
    QCOMPARE(arguments.mid(0, 4), (QStringList{"--subject", summary, "--body", summary}));
    // Four arguments carry the subject and the body; then each file adds --attach and its path,
    // which puts the path of file i at 5 + 2 * i.
    QCOMPARE(arguments.size(), 4 + 2 * attached.size());
    for (int i = 0; i < attached.size(); ++i) {
        QCOMPARE(arguments[4 + 2 * i], QString("--attach"));
        const QFileInfo copy(arguments[5 + 2 * i]);
        QCOMPARE(copy.fileName(), attached[i]);
        QVERIFY(copy.absoluteFilePath().startsWith(cache.path() + "/vobix/mail/"));
        const QString stored = documents[i].section('|', 1, 1);
        QCOMPARE(FileBytes(copy.absoluteFilePath()), FileBytes(filing.env.DataFile(stored)));
    }
    // One folder for the message.
    if (attached.size() > 1)
        QCOMPARE(QFileInfo(arguments[5]).absolutePath(), QFileInfo(arguments.last()).absolutePath());
}

void ExportFilesTest::mailFailures()
{
    LoadedSampleWindow w;
    // An empty list: nothing at all.
    {
        frmExport dialog(&w.main);
        // Button 4 mails the list. With nothing listed it neither starts a program nor shows a
        // box, and the dialog is not accepted.
        dialog.cmdExport_Click(4);
        QVERIFY(w.env.startedPrograms.isEmpty());
        QVERIFY(w.env.boxes.isEmpty());
        QVERIFY(dialog.result() != QDialog::Accepted);
    }
    // Lists a folder and mails it. The dialog ends as accepted even when the mail program does not
    // start, which is how it is used below.
    const auto mailFolder = [&] {
        frmExport dialog(&w.main);
        dialog.ptrvwExport[0]->SelectNode("000002F");
        dialog.cmdExport_Click(0);
        dialog.cmdExport_Click(4);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    };
    // No mail client: it is told so.
    w.env.programsStart = false;
    mailFolder();
    // The attempt is recorded although it fails, so one entry is expected and the box tells the
    // user the rest.
    QCOMPARE(w.env.startedPrograms.size(), 1);
    QCOMPARE(w.env.BoxTexts(), QStringList{"No mail program is set up on this computer."});
    QCOMPARE(w.env.boxes[0].icon, MsgIcon::Exclamation);
    // A listed document deleted since: the same boxes, and no message started.
    w.env.programsStart = true;
    // The parts of this test share one environment, so earlier boxes and starts are cleared or
    // they would be counted again.
    w.env.boxes.clear();
    w.env.startedPrograms.clear();
    frmExport dialog(&w.main);
    dialog.ptrvwExport[0]->SelectNode("000002F");
    dialog.cmdExport_Click(0);
    gcnDB.Execute("UPDATE Document SET Del=1 WHERE DocumentID='00000002'");
    dialog.cmdExport_Click(4);
    // One missing document stops the whole message: nothing is sent with the remaining ones alone,
    // and two boxes report it in the order below.
    QVERIFY(w.env.startedPrograms.isEmpty());
    QCOMPARE(w.env.BoxTexts(), (QStringList{"Failed to email.", "Failed to send the mail."}));
}

QTEST_MAIN(ExportFilesTest)
#include "tst_exportfiles.moc"
