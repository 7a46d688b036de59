// The backup dialog: its two modes, browsing for the archive, and the main window's
// commands and exit reminder that open it.
#include "ArchiveFixtures.h"
#include "support/DatabaseRows.h"
#include "support/WidgetLook.h"
#include "support/LockHolder.h"
#include "support/SampleWindow.h"

#include "admin/frmBackup.h"
#include "core/Database.h"
#include "platform/PictureButton.h"
#include "views/GridDataControl.h"

#include <QClipboard>
#include <QtEndian>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

namespace {
struct Captions {
    QString window, title, heading, pathLabel, path, run, browse;
    bool operator==(const Captions &) const = default;
};

Captions CaptionsOf(const frmBackup &dialog)
{
    return {dialog.windowTitle(),        dialog.lblBackup[2]->text(), dialog.lblBackup[1]->text(),
            dialog.lblBackup[0]->text(), dialog.txtBackup->text(),    dialog.cmdBackup[0]->text(),
            dialog.cmdBackup[3]->text()};
}

// Chooses `path` in the next file dialog, or cancels it when `path` is empty.
[[nodiscard]] std::unique_ptr<ModalWatch> ChooseInFileDialog(const QString &path, QString *filter = nullptr)
{
    return WhenModalShown([path, filter](QWidget *modal) {
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        QVERIFY(chooser);
        if (filter)
            *filter = chooser->nameFilters().join(u';');
        if (path.isEmpty()) {
            chooser->reject();
            return;
        }
        chooser->selectFile(path);
        QMetaObject::invokeMethod(chooser, "accept");
    });
}

// Backs the sample filing up into the default archive, then changes the filing, as a restore
// of that archive would undo. The archive's path.
QString BackUpThenChange(LoadedSampleWindow &w)
{
    frmBackup backup(&w.main);
    backup.cmdBackup_Click(0);
    gcnDB.Execute("UPDATE Cabinet SET Name='Filed since' WHERE CabinetID='000003'");
    return w.env.AppFolder() + "/VobixBU.vxb";
}

// The bytes of a zip archive holding `entries`, compressed by `method`.
QByteArray ZipBytes(const QList<ArchiveEntry> &entries, zip_int32_t method = ZIP_CM_STORE)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath("made.zip");
    QFile file(path);
    return MakeArchive(path, entries, method) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `zip` with its entry `name` declaring `size` bytes in its local and its central header, its
// bytes as they were.
QByteArray DeclaringSize(QByteArray zip, const QByteArray &name, quint32 size)
{
    const auto declare = [&](const QByteArray &header, int nameAt, int sizeAt) {
        for (qsizetype at = zip.indexOf(header); at >= 0; at = zip.indexOf(header, at + 1))
            if (zip.mid(at + nameAt, name.size()) == name)
                qToLittleEndian(size, zip.data() + at + sizeAt);
    };
    declare(QByteArray("PK\x03\x04", 4), 30, 22);
    declare(QByteArray("PK\x01\x02", 4), 46, 24);
    return zip;
}

// What else is there when the restore is asked for.
enum class Beside { Nothing, AnotherVobix, Kelpra, SmallDisk, SmallTemporaryDisk };

// The dialog over the sample filing's main window, in restore mode or in backup mode.
struct SampleDialog {
    explicit SampleDialog(bool restoreMode)
    {
        if (restoreMode)
            dialog.SetRestoreMode();
    }
    LoadedSampleWindow w;
    frmBackup dialog{&w.main};
};

// The dialog in restore mode with `archive` chosen through its Open button.
void ChooseToRestore(frmBackup &dialog, const QString &archive)
{
    dialog.SetRestoreMode();
    const auto watch = ChooseInFileDialog(archive);
    dialog.cmdBackup_Click(3);
}
}

Q_DECLARE_METATYPE(Beside)

class BackupDialogTest : public QObject {
    Q_OBJECT
private slots:
    void modesFromTheMainWindow();
    void helpTopicByMode();
    void hoverColours();
    void browseInBackupMode_data();
    void browseInBackupMode();
    void browseInRestoreMode();
    void backupRefreshesTheGridAndCloses();
    void restoreRefusalKeepsTheDialogOpen();
    void enterPressesTheRunButton_data();
    void enterPressesTheRunButton();
    void typingIntoThePathBoxChangesNothing_data();
    void typingIntoThePathBoxChangesNothing();
    void restoreAsksBeforeReplacingTheFiling_data();
    void restoreAsksBeforeReplacingTheFiling();
    void restoreRefusedBeforeTheQuestion_data();
    void restoreRefusedBeforeTheQuestion();
    void exitReminderOpensTheBackup();
};

void BackupDialogTest::modesFromTheMainWindow()
{
    LoadedSampleWindow w;
    const QString folder = w.env.AppFolder();
    const Captions backup{"Backup Database", "Backup Database", "Backup Current Database:", "Destination File:",
                          folder + "/VobixBU.vxb", "Backup", "C&hange"};
    const Captions restore{"Restore database", "Restore database", "Restore database from a file", "Filename:", "",
                           "&Restore", "&Open"};
    struct Opener {
        const char *name;
        std::function<void()> open;
        Captions expected;
    } openers[] = {{"File > Back Up", [&] { w.main.mnuFileBackUp->trigger(); }, backup},
                   {"toolbar button 10", [&] { w.main.cmdTBarBtns[10]->click(); }, backup},
                   {"File > Restore Database", [&] { w.main.mnuFileRestore->trigger(); }, restore}};
    for (const Opener &opener : openers) {
        std::optional<Captions> seen;
        const auto watch = WhenModalShown([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<frmBackup *>(modal))
                seen = CaptionsOf(*dialog);
            modal->close();
        });
        opener.open();
        QVERIFY2(seen.has_value(), opener.name);
        QVERIFY2(*seen == opener.expected, opener.name);
    }
    QVERIFY(w.env.boxes.isEmpty());
}

void BackupDialogTest::helpTopicByMode()
{
    TestEnvironment env;
    frmBackup backup;
    backup.Form_KeyUp(112);
    frmBackup restore;
    restore.SetRestoreMode();
    restore.Form_KeyUp(112);
    QCOMPARE(env.openedUrls.size(), 2);
    QCOMPARE(HelpTopicOf(env.openedUrls[0]), QString("1023"));
    QCOMPARE(HelpTopicOf(env.openedUrls[1]), QString("1024"));
}

void BackupDialogTest::hoverColours()
{
    TestEnvironment env;
    frmBackup dialog;
    const QColor entered[] = {QColor(0, 153, 0), QColor(255, 51, 51), QColor(255, 51, 51), QColor(0, 153, 153)};
    for (int index = 0; index < 4; ++index) {
        const QImage normal = dialog.cmdBackup[index]->Picture().toImage();
        dialog.cmdBackup_MouseEnter(index);
        QCOMPARE(dialog.cmdBackup[index]->TextColor(), entered[index]);
        QVERIFY(dialog.cmdBackup[index]->Picture().toImage() != normal);
        dialog.cmdBackup_MouseLeave(index);
        QCOMPARE(dialog.cmdBackup[index]->TextColor(), QColor(Qt::black));
        QCOMPARE(dialog.cmdBackup[index]->Picture().toImage(), normal);
    }
}

void BackupDialogTest::browseInBackupMode_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("pathBox");
    QTest::newRow("no extension: appended, case kept") << "Saves/Week1" << "Saves/Week1.vxb";
    QTest::newRow("upper-case extension as chosen") << "Saves/Week2.VXB" << "Saves/Week2.VXB";
    QTest::newRow("cancelled") << "" << "VobixBU.vxb";
}

void BackupDialogTest::browseInBackupMode()
{
    QFETCH(QString, chosen);
    QFETCH(QString, pathBox);
    TestEnvironment env;
    QVERIFY(QDir(env.AppFolder()).mkdir("Saves"));
    frmBackup dialog;
    QString filter;
    const auto watch = ChooseInFileDialog(chosen.isEmpty() ? QString() : env.AppFolder() + u'/' + chosen, &filter);

    dialog.cmdBackup_Click(3);

    QVERIFY(watch->Acted());
    QCOMPARE(dialog.txtBackup->text(), env.AppFolder() + u'/' + pathBox);
    QVERIFY(!filter.contains("vxb"));
    QVERIFY(env.boxes.isEmpty());
    // Browsing writes nothing.
    QCOMPARE(QDir(env.AppFolder() + "/Saves").entryList(QDir::Files), QStringList());
}

void BackupDialogTest::browseInRestoreMode()
{
    TestEnvironment env;
    const QString other = env.AppFolder() + "/archive.zip";
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    frmBackup dialog;
    dialog.SetRestoreMode();

    QString filter;
    auto watch = ChooseInFileDialog(env.AppFolder() + "/Missing.vxb", &filter);
    dialog.cmdBackup_Click(3);
    QCOMPARE(filter, QString("Vobix backup (*.vxb)"));
    QCOMPARE(env.BoxTexts(), QStringList{"File: " + env.AppFolder() + "/Missing.vxb doesnot exists. Please try again."});
    QCOMPARE(env.boxes[0].icon, MsgIcon::Information);
    QCOMPARE(dialog.txtBackup->text(), QString());

    // Any existing file, whatever its extension, is taken as it is.
    watch = ChooseInFileDialog(other);
    dialog.cmdBackup_Click(3);
    QCOMPARE(dialog.txtBackup->text(), other);
    QCOMPARE(env.boxes.size(), 1);
}

void BackupDialogTest::backupRefreshesTheGridAndCloses()
{
    LoadedSampleWindow w;
    const int listed = w.main.adatDocs->RecordCount();
    QVERIFY(listed > 0);
    gcnDB.Execute("UPDATE SelectedKey SET UsedCount=9");
    // The grid emptied, as it would be after a change elsewhere; the backup lists it again.
    w.main.GetDocsForFolder("-1", w.main.tdbgrdVobix, w.main.lblVobix[8], w.main.lblVobix[9]);
    QCOMPARE(w.main.adatDocs->RecordCount(), 0);
    frmBackup dialog(&w.main);
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    dialog.cmdBackup_Click(0);

    QCOMPARE(w.env.BoxTexts(), QStringList{"Backup operation successful."});
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(w.main.adatDocs->RecordCount(), listed);
    QCOMPARE(Row("SELECT UsedCount FROM SelectedKey").value(0).toInt(), 0);
    QVERIFY(ArchiveContents(w.env.AppFolder() + "/VobixBU.vxb").contains("VOBIX.db"));
}

void BackupDialogTest::restoreRefusalKeepsTheDialogOpen()
{
    LoadedSampleWindow w;
    frmBackup dialog(&w.main);
    dialog.SetRestoreMode();
    QSignalSpy finished(&dialog, &QDialog::finished);

    dialog.cmdBackup_Click(0);

    QCOMPARE(w.env.BoxTexts(), QStringList{"Invalid path. Please try again."});
    QCOMPARE(finished.size(), 0);
    QVERIFY(gcnDB.IsOpen());
}

void BackupDialogTest::enterPressesTheRunButton_data()
{
    QTest::addColumn<bool>("restoreMode");
    QTest::addColumn<QString>("box");  // what the run button answers
    QTest::newRow("Backup") << false << "Backup operation successful.";
    QTest::newRow("Restore, no file named") << true << "Invalid path. Please try again.";
}

void BackupDialogTest::enterPressesTheRunButton()
{
    QFETCH(bool, restoreMode);
    QFETCH(QString, box);
    SampleDialog sample(restoreMode);
    auto &[w, dialog] = sample;
    QStringList opened;
    const auto watch = WhenEachModalShown([&opened](QWidget *modal) {
        opened << modal->objectName();
        modal->close();
    });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The dialog opens with the focus in the path box.
    QTRY_COMPARE(QApplication::focusWidget(), dialog.txtBackup);

    QTest::keyClick(dialog.txtBackup, Qt::Key_Return);

    QCOMPARE(opened, QStringList());
    QCOMPARE(w.env.BoxTexts(), QStringList{box});
}

void BackupDialogTest::typingIntoThePathBoxChangesNothing_data() { enterPressesTheRunButton_data(); }

// Only the program writes the path box, and the box looks so: typed, deleted and pasted text
// changes nothing, and Enter runs on the path the box shows, never on one typed.
void BackupDialogTest::typingIntoThePathBoxChangesNothing()
{
    QFETCH(bool, restoreMode);
    QFETCH(QString, box);
    SampleDialog sample(restoreMode);
    auto &[w, dialog] = sample;
    QLineEdit editable(&dialog);
    QLineEdit disabled(&dialog);
    disabled.setEnabled(false);
    for (QLineEdit *other : {&editable, &disabled})
        other->setGeometry(dialog.txtBackup->geometry());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_COMPARE(QApplication::focusWidget(), dialog.txtBackup);
    const QString shown = dialog.txtBackup->text();
    const QString typed = w.env.AppFolder() + "/Typed.vxb";
    QGuiApplication::clipboard()->setText(typed);

    QTest::keyClicks(dialog.txtBackup, typed);
    QTest::keyClick(dialog.txtBackup, Qt::Key_Backspace);
    QTest::keyClick(dialog.txtBackup, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(dialog.txtBackup->text(), shown);
    QVERIFY(dialog.txtBackup->isReadOnly());
    // It looks like a box that takes no input, not like one that is typed in.
    QCOMPARE(BackgroundShown(*dialog.txtBackup), BackgroundShown(disabled));
    QVERIFY(BackgroundShown(*dialog.txtBackup) != BackgroundShown(editable));

    QTest::keyClick(dialog.txtBackup, Qt::Key_Return);

    QCOMPARE(w.env.BoxTexts(), QStringList{box});
    QVERIFY(!QFileInfo::exists(typed));
    if (!restoreMode)
        QVERIFY(ArchiveContents(shown).contains("VOBIX.db"));
}

void BackupDialogTest::restoreAsksBeforeReplacingTheFiling_data()
{
    QTest::addColumn<bool>("agreed");
    QTest::newRow("No, the default") << false;
    QTest::newRow("Yes") << true;
}

void BackupDialogTest::restoreAsksBeforeReplacingTheFiling()
{
    QFETCH(bool, agreed);
    LoadedSampleWindow w;
    const QString archive = BackUpThenChange(w);
    QVERIFY(QFileInfo::exists(archive));
    w.env.boxes.clear();
    frmBackup dialog(&w.main);
    ChooseToRestore(dialog, archive);
    QSignalSpy finished(&dialog, &QDialog::finished);
    if (agreed)
        w.env.answers = {MsgResult::Yes};

    if (agreed)
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, dialog.cmdBackup_Click(0));
    else
        dialog.cmdBackup_Click(0);

    QVERIFY(!w.env.boxes.isEmpty());
    QVERIFY2(w.env.boxes[0].text.contains(archive), qPrintable(w.env.boxes[0].text));
    QCOMPARE(w.env.boxes[0].buttons, MsgButtons::YesNo);
    QCOMPARE(w.env.boxes[0].defaultButton, MsgResult::No);
    const QString name = Row("SELECT Name FROM Cabinet WHERE CabinetID='000003'").value(0).toString();
    QCOMPARE(name, QString(agreed ? "Home" : "Filed since"));
    if (!agreed) {
        QCOMPARE(w.env.boxes.size(), 1);
        QCOMPARE(finished.size(), 0);
    }
}

void BackupDialogTest::restoreRefusedBeforeTheQuestion_data()
{
    QTest::addColumn<QByteArray>("replacement");  // the archive's bytes replaced; empty: the backup kept
    QTest::addColumn<Beside>("beside");
    QTest::addColumn<QString>("refusal");         // the box's first line; @ the archive
    QTest::addColumn<QString>("cause");           // its second line; empty: not looked at
    const QString noArchive = "File: @ is no backup archive. Please try again.";
    const QString noPlainName = "The archive holds an entry that is no plain file name.";
    const QString key = QString::fromLatin1(kDatabasePassword);
    const QByteArray database = DatabaseBytes(key);
    const QByteArray deflated = ZipBytes({{"VOBIX.db", database}}, ZIP_CM_DEFLATE);
    const auto declared = [&database](qsizetype size) {
        return QString("Cannot extract VOBIX.db: the entry holds %1 of the %2 bytes it declares")
            .arg(database.size())
            .arg(size);
    };
    QTest::newRow("another Vobix") << QByteArray() << Beside::AnotherVobix
                                   << "Another Vobix is using the data folder. Please close it and try again."
                                   << "";
    QTest::newRow("Kelpra") << QByteArray() << Beside::Kelpra
                            << "Kelpra is using the data folder. Please close Kelpra and try again." << "";
    QTest::newRow("a text file") << QByteArray("This is not an archive.\n") << Beside::Nothing << noArchive << "";
    QTest::newRow("a zip archive cut short") << QByteArray("PK\x03\x04") << Beside::Nothing << noArchive << "";
    // As "zip other.vxb d/a.txt" makes it.
    QTest::newRow("a zip of a file in a folder")
        << ZipBytes({{"d/a.txt", "x\n"}}) << Beside::Nothing << noArchive << noPlainName;
    QTest::newRow("a zip without the database") << ZipBytes({{"00000001.tif", "a document"}}) << Beside::Nothing
                                                << noArchive << "The archive holds no database (VOBIX.db).";
    QTest::newRow("a zip with an entry that leads out")
        << ZipBytes({{"VOBIX.db", "a database"}, {"../x", "escaped"}}) << Beside::Nothing << noArchive << noPlainName;
    QTest::newRow("a VOBIX.db that is no database")
        << ZipBytes({{"VOBIX.db", "This is not a database."}}) << Beside::Nothing << noArchive
        << "file is encrypted or is not a database";
    QTest::newRow("a VOBIX.db with another key")
        << ZipBytes({{"VOBIX.db", DatabaseBytes("another key")}}) << Beside::Nothing << noArchive
        << "file is encrypted or is not a database";
    QTest::newRow("a VOBIX.db with the key but not the filing's tables")
        << ZipBytes({{"VOBIX.db", DatabaseBytes(key, "DROP TABLE Export")}}) << Beside::Nothing << noArchive
        << "The file is not the expected database.";
    QTest::newRow("a VOBIX.db entry that declares more bytes than it holds")
        << DeclaringSize(deflated, "VOBIX.db", database.size() + 100) << Beside::Nothing << noArchive
        << declared(database.size() + 100);
    QTest::newRow("a VOBIX.db entry that holds more bytes than it declares")
        << DeclaringSize(deflated, "VOBIX.db", database.size() - 100) << Beside::Nothing << noArchive
        << QString("Cannot extract VOBIX.db: the entry holds more than the %1 bytes it declares")
               .arg(database.size() - 100);
    const QString noRoom = "File: @ does not fit on the disk. Please make room and try again.";
    QTest::newRow("a backup larger than the room on the data's disk")
        << QByteArray() << Beside::SmallDisk << noRoom << "";
    QTest::newRow("a database larger than the room in the temporary folder")
        << QByteArray() << Beside::SmallTemporaryDisk << noRoom << "";
}

void BackupDialogTest::restoreRefusedBeforeTheQuestion()
{
    QFETCH(QByteArray, replacement);
    QFETCH(Beside, beside);
    QFETCH(QString, refusal);
    QFETCH(QString, cause);
    LoadedSampleWindow w;
    // A document of two megabytes, which deflate cannot shrink: the backup needs more than
    // the megabyte that the small disk has free beside the data.
    if (beside == Beside::SmallDisk)
        w.env.WriteDataFile("00000090.tif", RandomBytes(2 * 1024 * 1024, 90));
    const QString archive = BackUpThenChange(w);
    QVERIFY(QFileInfo::exists(archive));
    if (!replacement.isEmpty()) {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(replacement), replacement.size());
    }
    refusal.replace("@", archive);
    std::unique_ptr<LockHolder> other;
    if (beside == Beside::AnotherVobix || beside == Beside::Kelpra) {
        other = std::make_unique<LockHolder>(beside == Beside::Kelpra ? LockHolder::As::Kelpra : LockHolder::As::Vobix);
        QVERIFY(other->held);
    }
    std::unique_ptr<SmallDisk> disk;
    if (beside == Beside::SmallDisk) {
        disk = DiskWithRoomForData();
        if (!disk)
            QSKIP("the system does not let this test mount a file system");
        QVERIFY(!MoveDataOnto(*disk).isEmpty());
    }
    // Temporary files go to a disk of 16 kB, too small for the database.
    const QByteArray temporaryFolder = qgetenv("TMPDIR");
    const auto restoreTemporaryFolder = qScopeGuard([&temporaryFolder] { qputenv("TMPDIR", temporaryFolder); });
    if (beside == Beside::SmallTemporaryDisk) {
        disk = std::make_unique<SmallDisk>(16 * 1024);
        if (!disk->Mounted())
            QSKIP("the system does not let this test mount a file system");
        qputenv("TMPDIR", QFile::encodeName(disk->Path()));
    }
    frmBackup dialog(&w.main);
    ChooseToRestore(dialog, archive);
    QCOMPARE(dialog.txtBackup->text(), archive);
    w.env.boxes.clear();
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_COMPARE(QApplication::focusWidget(), dialog.txtBackup);
    const QMap<QString, QByteArray> data = FolderContents(w.env.DataFile(""));
    const QDir temporary(QDir::tempPath());
    const QStringList temporaryNames = temporary.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QVERIFY_THROWS_NO_EXCEPTION(QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return));

    // The refusal alone: no question whose answer could not count.
    QCOMPARE(w.env.boxes.size(), 1);
    QCOMPARE(w.env.boxes[0].text.section(u'\n', 0, 0), refusal);
    if (!cause.isEmpty())
        QCOMPARE(w.env.boxes[0].text.section(u'\n', 1), cause);
    QCOMPARE(w.env.boxes[0].icon, MsgIcon::Information);
    QCOMPARE(finished.size(), 0);
    QVERIFY(gcnDB.IsOpen());
    QCOMPARE(Row("SELECT Name FROM Cabinet WHERE CabinetID='000003'").value(0).toString(), QString("Filed since"));
    QCOMPARE(FolderContents(w.env.DataFile("")), data);
    // Nothing left where the archive's database was checked.
    QCOMPARE(temporary.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), temporaryNames);
}

void BackupDialogTest::exitReminderOpensTheBackup()
{
    LoadedSampleWindow w;
    gcnDB.Execute("UPDATE SelectedKey SET UsedCount=15");
    w.env.answers = {MsgResult::Yes};
    bool backupShown = false;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<frmBackup *>(modal);
        backupShown = dialog && dialog->cmdBackup[0]->text() == "Backup";
        if (dialog)
            dialog->cmdBackup_Click(0);
        else
            modal->close();
    });

    w.main.MDIForm_Unload();

    QVERIFY(backupShown);
    QCOMPARE(w.env.BoxTexts(), (QStringList{"Do you want to backup now?", "Backup operation successful."}));
    QVERIFY(ArchiveContents(w.env.AppFolder() + "/VobixBU.vxb").contains("VOBIX.db"));
    // The exit went on after the dialog.
    QVERIFY(!gcnDB.IsOpen());
}

QTEST_MAIN(BackupDialogTest)
#include "tst_backupdialog.moc"
