// The system settings dialog: its load and save through the real database, the object-type
// presets, the user-field captions in both rows and both grids, the folder entry that goes
// with the flag, and the commands that open the dialog.
#include "support/DatabaseRows.h"
#include "support/SampleWindow.h"
#include "support/TestEnvironment.h"
#include "support/UserFolders.h"

#include "admin/frmFileTypeExt.h"
#include "admin/frmSettings.h"
#include "capture/frmScan.h"
#include "capture/frmScanDocs.h"
#include "core/FolderMenuEntry.h"
#include "core/frmSetPwd.h"
#include "core/TextBox.h"
#include "platform/PictureButton.h"
#include "views/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>

namespace {
// A settings row as text, Null spelt out.
QStringList StoredRow(int idxFld)
{
    // The order of the columns is a contract: the tests pick values out by position. Index 2 is
    // the compression, 6 the pages, 7 the flag, and mid(8) gives the two captions. Null becomes
    // the word "Null" so that it can be told from a stored empty text.
    QStringList texts;
    const QVariantList values =
        Row(QString("SELECT ObjectType,ColorType,CompressionType,FileType,Resolution,Quality,Pages,"
                    "ShowOnRightClick,Field1Caption,Field2Caption FROM ScannerSetting WHERE IdxFld=%1")
                .arg(idxFld));
    for (const QVariant &value : values)
        texts << (value.isNull() ? QString("Null") : value.toString());
    return texts;
}

// An empty string leaves the row as the environment set it up. The assignments are pasted in as
// SQL, so text values bring their own quotes. They must hold no % followed by a digit, because the
// second arg() would take it for its own place marker.
void Store(int idxFld, const QString &assignments)
{
    if (!assignments.isEmpty())
        gcnDB.Execute(QString("UPDATE ScannerSetting SET %1 WHERE IdxFld=%2").arg(assignments).arg(idxFld));
}

// What the dialog shows, in the order of StoredRow.
QStringList Shown(const frmSettings &dialog)
{
    QStringList texts;
    // The four lists stand in the order object type, colours, compression, file type, the same as
    // the first four columns of StoredRow. Their texts are compared, not their positions, so a
    // test sees what the user reads.
    for (QComboBox *list : dialog.cboSettings)
        texts << list->currentText();
    // The resolution and the quality are read from the labels beside the sliders, so a label that
    // does not follow its slider shows up as a wrong value here.
    texts << dialog.lblSettings[0]->text() << dialog.lblSettings[8]->text();
    // With neither button checked the entry is an empty text, which matches no expected list, so a
    // load that sets no page type is noticed.
    texts << (dialog.optSettings[6]->isChecked() ? "Single Page" : dialog.optSettings[7]->isChecked() ? "Multi-page" : "");
    texts << (dialog.chkSettings[0]->isChecked() ? "ticked" : "cleared");
    texts << dialog.txtSettings[3]->text() << dialog.txtSettings[4]->text();
    return texts;
}

// Picks an entry as a user would, so the list's change handler runs. Choosing the entry that is
// already current changes nothing and sends no signal: callers that want a preset must start from
// another object type. A text the list lacks fails the test, but QVERIFY2 returns from this helper
// only, and the caller runs on.
void Choose(QComboBox *list, const QString &text)
{
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
}

// A settings table written by a tool that let the flag column hold Null.
void AllowNullFlag()
{
    // CREATE TABLE AS SELECT copies the columns and rows but not the NOT NULL rules, keys or
    // triggers, so the table that takes the old name accepts a Null flag. Call it before the
    // UPDATE that stores the Null.
    gcnDB.Execute("CREATE TABLE Loose AS SELECT * FROM ScannerSetting");
    gcnDB.Execute("DROP TABLE ScannerSetting");
    gcnDB.Execute("ALTER TABLE Loose RENAME TO ScannerSetting");
}

// A valid entry for folders whose command points to another program path. The tests compare its
// bytes before and after a save to tell an untouched entry from a rewritten one.
const QString kOtherInstallationsEntry =
    "[Desktop Entry]\nType=Application\nName=Vobix\nExec=\"/opt/old/kelpra\" %f\nMimeType=inode/directory;\n";

void WriteFile(const QString &path, const QByteArray &content)
{
    // Missing parent folders are made first. The folder entry test relies on this: writing to
    // "<entry>/inside" turns the entry's own path into a folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is closed, and so flushed, when the QFile goes out of scope at the end of the
    // helper. What is read afterwards finds the whole content.
    file.write(content);
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A file that is missing or cannot be opened gives the same empty array as an empty file.
    // Where the difference matters, the tests ask for the file's existence instead.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looks through every recorded box for one that has both this exact text and this icon, so other
// boxes before or after it do not matter.
bool BoxShown(const TestEnvironment &env, const QString &text, MsgIcon icon)
{
    for (const MsgBoxRequest &box : env.boxes)
        if (box.text == text && box.icon == icon)
            return true;
    return false;
}

// Compares just the start and the end of the text and leaves what stands between them open.
// Callers pass the sentence with its leading blank, so it has to be a separate sentence at the
// end.
bool ErrorShown(const TestEnvironment &env, const QString &sentence)
{
    for (const MsgBoxRequest &box : env.boxes)
        if (box.icon == MsgIcon::Critical && box.text.startsWith("Error: ") && box.text.endsWith(sentence))
            return true;
    return false;
}
}

// Has no fields: each test makes its environment or its sample window as a local, before the first
// dialog, because the dialog reads its row on construction. Qt Test finds the rows of a test by
// name, so a test and its _data slot must be renamed together.
class SystemSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void presets_data();
    void presets();
    void openingAndDefaultsApplyNoPreset();
    void unreadableRowLeavesTheDialogUsable_data();
    void unreadableRowLeavesTheDialogUsable();
    void failedUpdateStoresNothing_data();
    void failedUpdateStoresNothing();
    void folderEntry_data();
    void folderEntry();
    void captionsReachBothRowsAndBothGrids_data();
    void captionsReachBothRowsAndBothGrids();
    void captionsAfterARestart();
    void captionBoxLimits();
    void passwordButton();
    void openers();
};

void SystemSettingsTest::roundTrip_data()
{
    QTest::addColumn<QString>("stored");  // row 2 before the dialog opens
    QTest::addColumn<bool>("nullFlag");   // ShowOnRightClick Null
    // Given in the order of Shown, while "saved" is in the order of StoredRow. Both orders are the
    // same column by column, which lets one row be read as text above and number below.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("saved");  // row 2 after an unchanged save

    // The numbers behind the texts, as the rows here and below use them: object type 0 Document, 1
    // Photo (256), 2 Photo (Full Color); colours 0 Black & White, 1 Grey, 3 Palette Color;
    // compression 0 none, 3 and 4 the CCITT groups; file type 0 bitmap, 1 JPEG, 2 TIFF.
    QTest::newRow("shipped row")
        << "" << false
        << QStringList{"Document", "Black & White", "CCITT Group 4", "TIFF (.tif)", "200", "75", "Single Page",
                       "cleared", "Field1", "Field2"}
        << QStringList{"0", "0", "4", "2", "200", "75", "1", "0", "Field1", "Field2"};
    // Every column differs from the shipped row, so a column that the load or the save forgets
    // cannot pass by chance. Quality 0 is a real value here and must not be taken for a missing
    // one.
    QTest::newRow("every list at another place, ticked, multi-page")
        << "ObjectType=2,ColorType=1,CompressionType=0,FileType=0,Resolution=300,Quality=0,Pages=2,"
           "ShowOnRightClick=1,Field1Caption='Client',Field2Caption='Paid on'"
        << false
        << QStringList{"Photo (Full Color)", "Grey", "No Compression", "Bitmap (.bmp)", "300", "0", "Multi-page",
                       "ticked", "Client", "Paid on"}
        << QStringList{"2", "1", "0", "0", "300", "0", "2", "1", "Client", "Paid on"};
    // The columns not named keep their shipped values, hence the single page, the cleared box and
    // the captions Field1 and Field2.
    QTest::newRow("last entries, top quality")
        << "ObjectType=1,ColorType=3,CompressionType=3,FileType=1,Resolution=1,Quality=99" << false
        << QStringList{"Photo (256)", "Palette Color", "CCITT Group 3", "JPEG (.jpg)", "1", "99", "Single Page",
                       "cleared", "Field1", "Field2"}
        << QStringList{"1", "3", "3", "1", "1", "99", "1", "0", "Field1", "Field2"};
    // The load treats every number but 1 as multi-page, and the save writes 2 for multi-page. The
    // 7 therefore comes back as 2 although the user changed nothing.
    QTest::newRow("Pages other than 1 is multi-page")
        << "Pages=7" << false
        << QStringList{"Document", "Black & White", "CCITT Group 4", "TIFF (.tif)", "200", "75", "Multi-page",
                       "cleared", "Field1", "Field2"}
        << QStringList{"0", "0", "4", "2", "200", "75", "2", "0", "Field1", "Field2"};
    // An empty caption box is written back as Null and not as an empty text, so an unchanged save
    // leaves the row as it was.
    QTest::newRow("Null captions show empty and stay Null")
        << "Field1Caption=NULL,Field2Caption=NULL" << false
        << QStringList{"Document", "Black & White", "CCITT Group 4", "TIFF (.tif)", "200", "75", "Single Page",
                       "cleared", "", ""}
        << QStringList{"0", "0", "4", "2", "200", "75", "1", "0", "Null", "Null"};
    // The one row that needs the rebuilt table. Null reads as not ticked, and the save turns it
    // into a plain 0.
    QTest::newRow("Null flag shows the box cleared")
        << "ShowOnRightClick=NULL" << true
        << QStringList{"Document", "Black & White", "CCITT Group 4", "TIFF (.tif)", "200", "75", "Single Page",
                       "cleared", "Field1", "Field2"}
        << QStringList{"0", "0", "4", "2", "200", "75", "1", "0", "Field1", "Field2"};
}

void SystemSettingsTest::roundTrip()
{
    QFETCH(QString, stored);
    QFETCH(bool, nullFlag);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, saved);
    TestEnvironment env;
    TemporaryUserFolders folders;
    // The table is replaced before Store runs, since the UPDATE that puts Null into the flag needs
    // the looser column.
    if (nullFlag)
        AllowNullFlag();
    Store(2, stored);

    frmSettings dialog;
    // The constructor has already loaded the row; no further call is needed before the values can
    // be compared.
    QCOMPARE(Shown(dialog), shown);
    QVERIFY(env.boxes.isEmpty());

    // Button 0 saves and closes, 1 cancels, 2 loads the defaults and 3 opens the password dialog.
    dialog.cmdSettings_Click(0);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(env.notices, QStringList{"Successfully changed the scanner settings."});
    QCOMPARE(StoredRow(2), saved);
    // The captions went into the defaults row as well.
    QCOMPARE(StoredRow(1).mid(8), saved.mid(8));

    // Opening again shows what was stored.
    frmSettings again;
    // The second dialog reads what the first one wrote, so the page type is worked out from the
    // saved number: the row stored as 7 is now 2 and still reads "Multi-page".
    QStringList expected = shown;
    expected[6] = saved[6] == "1" ? "Single Page" : "Multi-page";
    QCOMPARE(Shown(again), expected);
}

void SystemSettingsTest::presets_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("applied");  // colours, compression, file type, dpi, quality

    // "from" is the object type stored before the dialog opens. It has to differ from the chosen
    // one, or the list would not change and no preset would run.
    QTest::newRow("Document") << "Photo (256)" << "Document"
                              << QStringList{"Black & White", "Huffman", "TIFF (.tif)", "100", "75"};
    QTest::newRow("Photo (256)") << "Document" << "Photo (256)"
                                 << QStringList{"Palette Color", "Huffman", "JPEG (.jpg)", "100", "75"};
    QTest::newRow("Photo (Full Color)") << "Document" << "Photo (Full Color)"
                                        << QStringList{"Full Color", "Huffman", "JPEG (.jpg)", "200", "75"};
}

void SystemSettingsTest::presets()
{
    QFETCH(QString, from);
    QFETCH(QString, chosen);
    QFETCH(QStringList, applied);
    TestEnvironment env;
    // Every preset value differs from the stored one; page type and box are not the preset's.
    Store(2, QString("ObjectType=%1,ColorType=1,CompressionType=4,FileType=0,Resolution=250,Quality=10,Pages=2,"
                     "ShowOnRightClick=1")
                 .arg(from == "Document" ? 0 : 1));
    frmSettings dialog;
    Choose(dialog.cboSettings[0], chosen);
    // mid(1, 5) leaves out the object type, which the test chose itself, and stops before the page
    // type. What remains are the five values a preset sets.
    QCOMPARE(Shown(dialog).mid(1, 5), applied);
    // The row was stored with two pages and a set flag; both must outlive the preset.
    QVERIFY(dialog.optSettings[7]->isChecked());
    QVERIFY(dialog.chkSettings[0]->isChecked());
    // The value labels follow a slider moved by hand as well.
    dialog.sldrSettings[0]->setValue(123);
    QCOMPARE(dialog.lblSettings[0]->text(), QString("123"));
}

void SystemSettingsTest::openingAndDefaultsApplyNoPreset()
{
    TestEnvironment env;
    TemporaryUserFolders folders;
    // Not one of these values is what the Photo (Full Color) preset gives (Full Color, Huffman,
    // JPEG, 200, 75). If filling the object type list ran the preset, the comparison below would
    // show it.
    Store(2, "ObjectType=2,ColorType=1,CompressionType=3,FileType=2,Resolution=250,Quality=40");
    Store(1, "ObjectType=1,ColorType=0,CompressionType=0,FileType=2,Resolution=120,Quality=60,Pages=2,"
             "Field1Caption='Default one',Field2Caption=NULL");
    // Both rows are kept as they are before the dialog opens, to prove at the end that neither was
    // written.
    const QStringList row1 = StoredRow(1), row2 = StoredRow(2);

    frmSettings dialog;
    QCOMPARE(Shown(dialog).mid(0, 6),
             (QStringList{"Photo (Full Color)", "Grey", "CCITT Group 3", "TIFF (.tif)", "250", "40"}));

    // Loads row 1 into the open dialog. The object type goes from 2 to 1, a real change of the
    // list, and still the Photo (256) preset with its 100 dpi must not replace the stored 120.
    dialog.cmdSettings_Click(2);
    QCOMPARE(Shown(dialog), (QStringList{"Photo (256)", "Black & White", "No Compression", "TIFF (.tif)", "120", "60",
                                         "Multi-page", "cleared", "Default one", ""}));
    // QDialog reports Rejected until it is accepted, so this shows that loading the defaults does
    // not accept the dialog.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // Cancel after the defaults stores nothing.
    dialog.cmdSettings_Click(1);
    QCOMPARE(StoredRow(1), row1);
    QCOMPARE(StoredRow(2), row2);
    QVERIFY(env.notices.isEmpty());
    QVERIFY(!FindFolderMenuEntry());
}

void SystemSettingsTest::unreadableRowLeavesTheDialogUsable_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("saves");  // a save then stores the dialog's values
    // With the row gone the save has nothing to update, which must count as a failure and not as a
    // success that changed no row.
    QTest::newRow("no current row") << "DELETE FROM ScannerSetting WHERE IdxFld=2" << false;
    QTest::newRow("a list position its list lacks") << "UPDATE ScannerSetting SET ColorType=9 WHERE IdxFld=2" << true;
    QTest::newRow("Null in a list column") << "UPDATE ScannerSetting SET ObjectType=NULL WHERE IdxFld=2" << true;
    // QSlider quietly limits a value outside its range, so the slider itself gives no sign. The
    // load is expected to report the row all the same and not to show a resolution that is not the
    // stored one.
    QTest::newRow("a resolution the slider cannot show")
        << "UPDATE ScannerSetting SET Resolution=600 WHERE IdxFld=2" << true;
}

void SystemSettingsTest::unreadableRowLeavesTheDialogUsable()
{
    QFETCH(QString, fault);
    QFETCH(bool, saves);
    TestEnvironment env;
    TemporaryUserFolders folders;
    // The damage is done before the dialog exists, because the constructor reads the row. Each
    // fault touches row 2 alone, so the copy of row 1 taken next is sound.
    gcnDB.Execute(fault);
    const QStringList row1 = StoredRow(1);

    frmSettings dialog;
    QVERIFY(ErrorShown(env, " Failed to retrieve current scan settings."));
    // The lists keep their first entries.
    QCOMPARE(Shown(dialog).mid(0, 4), (QStringList{"Document", "Black & White", "Huffman", "TIFF (.tif)"}));
    // The presets work after the failed load.
    Choose(dialog.cboSettings[0], "Photo (Full Color)");
    QCOMPARE(dialog.cboSettings[1]->currentText(), QString("Full Color"));
    QCOMPARE(dialog.lblSettings[0]->text(), QString("200"));

    dialog.txtSettings[3]->setText("Client");
    dialog.cmdSettings_Click(0);
    QCOMPARE(dialog.result() == QDialog::Accepted, saves);
    if (saves) {
        // The preset gave 2, 2, 1, 1, 200 and 75; single page and the cleared box are 1 and 0. The
        // second caption is Null because the failed load left its box empty and the save stores
        // what the dialog shows.
        QCOMPARE(StoredRow(2), (QStringList{"2", "2", "1", "1", "200", "75", "1", "0", "Client", "Null"}));
    } else {
        // Without the current row nothing is stored, and the user hears so.
        QVERIFY(ErrorShown(env, " Failed to save the scanner settings."));
        QVERIFY(env.notices.isEmpty());
        QCOMPARE(StoredRow(1), row1);
    }
}

void SystemSettingsTest::failedUpdateStoresNothing_data()
{
    QTest::addColumn<QString>("refused");  // the column whose update a trigger refuses
    // The two rows place the refusal in different columns, so the save has to undo its work
    // whichever of them is refused.
    QTest::newRow("scan values") << "ObjectType";
    QTest::newRow("captions") << "Field1Caption";
}

void SystemSettingsTest::failedUpdateStoresNothing()
{
    QFETCH(QString, refused);
    TestEnvironment env;
    TemporaryUserFolders folders;
    // RAISE(ABORT) undoes the one statement that failed and leaves earlier statements of a
    // transaction in place. Unchanged rows afterwards therefore mean that the dialog itself rolled
    // back what it had already written.
    gcnDB.Execute(QString("CREATE TRIGGER Injected BEFORE UPDATE OF %1 ON ScannerSetting "
                          "BEGIN SELECT RAISE(ABORT, 'injected'); END")
                      .arg(refused));
    // Row 1 is watched too, since a save also writes the captions into the defaults row.
    const QStringList row1 = StoredRow(1), row2 = StoredRow(2);

    frmSettings dialog;
    Choose(dialog.cboSettings[0], "Photo (Full Color)");
    dialog.optSettings[7]->setChecked(true);
    dialog.chkSettings[0]->setChecked(true);
    dialog.txtSettings[3]->setText("Client");
    // Taken before the save, so that the last comparison shows the failed save neither reloaded
    // the row nor cleared a field.
    const QStringList typed = Shown(dialog);
    dialog.cmdSettings_Click(0);

    QVERIFY(ErrorShown(env, " Failed to save the scanner settings."));
    QVERIFY(env.notices.isEmpty());
    QCOMPARE(StoredRow(1), row1);
    QCOMPARE(StoredRow(2), row2);
    // The entry written for the ticked box is taken back with the rows.
    QVERIFY(!FindFolderMenuEntry());
    // The dialog stays open with the user's values.
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(Shown(dialog), typed);
}

void SystemSettingsTest::folderEntry_data()
{
    QTest::addColumn<QString>("before");  // none, ours, other, folder blocked, undeletable
    QTest::addColumn<int>("storedFlag");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("after");  // none, ours, other

    // The flag is already set but the entry is missing. The save goes by the entry it finds and
    // not by whether the flag changed, so the entry is written.
    QTest::newRow("ticked, no entry: written") << "none" << 1 << true << true << "ours";
    QTest::newRow("ticked, another installation's entry: untouched") << "other" << 0 << true << true << "other";
    QTest::newRow("ticked, our entry: untouched") << "ours" << 1 << true << true << "ours";
    QTest::newRow("cleared, our entry: removed") << "ours" << 1 << false << true << "none";
    QTest::newRow("cleared, another installation's entry: removed") << "other" << 1 << false << true << "none";
    QTest::newRow("cleared, no entry: nothing to do") << "none" << 0 << false << true << "none";
    // In the last two rows the entry cannot be brought in line with the box, and then the whole
    // save is refused, scan values included.
    QTest::newRow("ticked, applications folder cannot be made") << "folder blocked" << 0 << true << false << "none";
    QTest::newRow("cleared, entry cannot be removed") << "undeletable" << 1 << false << false << "undeletable";
}

void SystemSettingsTest::folderEntry()
{
    QFETCH(QString, before);
    QFETCH(int, storedFlag);
    QFETCH(bool, ticked);
    QFETCH(bool, saved);
    QFETCH(QString, after);
    TestEnvironment env;
    TemporaryUserFolders folders;
    Store(2, QString("ShowOnRightClick=%1").arg(storedFlag));
    const QString entry = FolderMenuEntryPath();
    // The first branch uses the program's own writer. The blocked case puts a plain file where a
    // folder is needed, so no folder can be made beneath it; the undeletable one makes the entry a
    // folder with a file inside, which cannot be removed as a file.
    if (before == "ours")
        QVERIFY(WriteFolderMenuEntry());
    else if (before == "other")
        WriteFile(entry, kOtherInstallationsEntry.toUtf8());
    else if (before == "folder blocked")
        WriteFile(folders.Path() + "/data-home", "a file where the folder would be");
    else if (before == "undeletable")
        WriteFile(entry + "/inside", "a folder in the entry's place");
    const QByteArray entryBefore = ReadFile(entry);
    const QStringList row2 = StoredRow(2);

    frmSettings dialog;
    dialog.chkSettings[0]->setChecked(ticked);
    // A second change, unrelated to the box. When the entry fails, an unchanged row proves that
    // the compression was held back too; when it works, column 2 reads 2 for Packbits.
    Choose(dialog.cboSettings[2], "Packbits");
    dialog.cmdSettings_Click(0);

    // The message must appear exactly when the save is refused, so both directions are checked by
    // the one comparison.
    const bool told = BoxShown(env, "Failed to set import functionality from folders.", MsgIcon::Critical);
    QCOMPARE(told, !saved);
    QCOMPARE(dialog.result() == QDialog::Accepted, saved);
    if (saved) {
        QCOMPARE(StoredRow(2).value(7), QString::number(int(ticked)));
        QCOMPARE(StoredRow(2).value(2), QString("2"));
    } else {
        QCOMPARE(StoredRow(2), row2);
        QVERIFY(env.notices.isEmpty());
    }
    // Our own entry is judged by the command found in it, a foreign one by its bytes. The last
    // branch stands for "undeletable": the folder in the entry's place is still there.
    if (after == "ours")
        QCOMPARE(FindFolderMenuEntry(), std::optional<QString>(FolderMenuCommand()));
    else if (after == "other")
        QCOMPARE(ReadFile(entry), entryBefore);
    else if (after == "none")
        QVERIFY(!QFileInfo::exists(entry));
    else
        QVERIFY(QFileInfo(entry).isDir());
}

void SystemSettingsTest::captionsReachBothRowsAndBothGrids_data()
{
    QTest::addColumn<QString>("typed1");
    QTest::addColumn<QString>("typed2");
    QTest::addColumn<QStringList>("stored");  // both rows' captions

    // Storage and heading differ here: the rows get "Client" without the blanks, while the grids
    // show "  Client  " as typed until the next start.
    QTest::newRow("blanks around") << "  Client  " << "Paid on" << QStringList{"Client", "Paid on"};
    QTest::newRow("emptied") << "" << "" << QStringList{"Null", "Null"};
    // Quotes of both kinds must arrive in the row unchanged, which fails if the text is pasted
    // into SQL without being bound or escaped.
    QTest::newRow("quote") << "O'Brien" << "a \"b\"" << QStringList{"O'Brien", "a \"b\""};
}

void SystemSettingsTest::captionsReachBothRowsAndBothGrids()
{
    QFETCH(QString, typed1);
    QFETCH(QString, typed2);
    QFETCH(QStringList, stored);
    LoadedSampleWindow w;
    TemporaryUserFolders folders;

    // The dialog is given the main window, since the test looks for the new headings in that
    // window's grids.
    frmSettings dialog(&w.main);
    dialog.txtSettings[3]->setText(typed1);
    dialog.txtSettings[4]->setText(typed2);
    dialog.cmdSettings_Click(0);

    QCOMPARE(StoredRow(1).mid(8), stored);
    QCOMPARE(StoredRow(2).mid(8), stored);
    // The headings take the texts as typed.
    for (DataGrid *grid : {w.main.tdbgrdVobix, w.main.tdbgrdSearch}) {
        QCOMPARE(grid->model()->headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(), typed1);
        QCOMPARE(grid->model()->headerData(10, Qt::Horizontal, Qt::DisplayRole).toString(), typed2);
    }
    // "Set Default" now shows the saved captions.
    frmSettings again(&w.main);
    // Button 2 reads row 1, so this shows that the caption reached the defaults. A caption stored
    // as Null must appear as an empty box.
    again.cmdSettings_Click(2);
    QCOMPARE(again.txtSettings[3]->text(), stored[0] == "Null" ? QString() : stored[0]);
}

void SystemSettingsTest::captionsAfterARestart()
{
    // The captions a save stored, read by the next start: both grids take them.
    LoadedSampleWindow w;
    // Without a WHERE both rows get the captions, as after a save.
    gcnDB.Execute("UPDATE ScannerSetting SET Field1Caption='Client',Field2Caption='Paid on'");
    // A second main window on the same database stands for the next start; w stays alive because
    // it holds the environment.
    frmMain restarted;
    restarted.MDIForm_Load();
    for (DataGrid *grid : {restarted.tdbgrdVobix, restarted.tdbgrdSearch}) {
        // A start puts a colon after the stored caption, "Client" becoming "Client:", whereas a
        // save puts the typed text into the heading as it is.
        QCOMPARE(grid->model()->headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Client:"));
        QCOMPARE(grid->model()->headerData(10, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Paid on:"));
    }
}

void SystemSettingsTest::captionBoxLimits()
{
    TestEnvironment env;
    frmSettings dialog;
    const QString longText(40, 'x');
    for (int box : {3, 4}) {
        // The loaded caption is removed first, as typed keys would be added to it and use up part
        // of the length.
        dialog.txtSettings[box]->clear();
        QTest::keyClicks(dialog.txtSettings[box], longText);
    }
    // The limits differ: of the 40 characters typed, the first box keeps 32 and the second takes
    // them all.
    QCOMPARE(dialog.txtSettings[3]->text(), QString(32, 'x'));
    QCOMPARE(dialog.txtSettings[4]->text(), longText);
}

void SystemSettingsTest::passwordButton()
{
    TestEnvironment env;
    QString shown;
    frmSettings dialog;
    // Set before the click, because a modal dialog holds up the call that opens it until it is
    // closed. The callback notes the name first and then closes the dialog, so the click can
    // return.
    const auto watch = WhenModalShown([&shown](QWidget *modal) {
        shown = modal->objectName();
        QVERIFY(qobject_cast<frmSetPwd *>(modal));
        qobject_cast<QDialog *>(modal)->reject();
    });
    dialog.cmdSettings_Click(3);
    QCOMPARE(shown, QString("frmSetPwd"));
    // The password button must leave the settings dialog unaccepted.
    QVERIFY(dialog.result() != QDialog::Accepted);
}

void SystemSettingsTest::openers()
{
    LoadedSampleWindow w;
    QStringList shown;
    // Every dialog that opens is noted and rejected at once, so the commands below can run one
    // after another and the list keeps their order.
    const auto watch = WhenEachModalShown([&shown](QWidget *modal) {
        shown << modal->objectName();
        qobject_cast<QDialog *>(modal)->reject();
    });
    w.main.cmdTBarBtns_Click(0);
    w.main.mnuFileSettings->trigger();
    w.main.mnuToolsOpenWith->trigger();
    frmScan scan;
    scan.cmdScan_Click(3);
    frmScanDocs workstation;
    workstation.cmdScan_Click(3);
    // isHidden() tells whether the button itself was hidden, even though its dialog was never
    // shown; isVisible() would be false in either case. The button's handler was called directly
    // above and still opens the settings.
    QVERIFY(workstation.cmdScan[3]->isHidden());
    QCOMPARE(shown, (QStringList{"frmSettings", "frmSettings", "frmFileTypeExt", "frmSettings", "frmSettings"}));
}

// The class is declared in this .cpp file with Q_OBJECT, so its generated moc code has to be
// included after it; without that include the program does not link.
QTEST_MAIN(SystemSettingsTest)
#include "tst_systemsettings.moc"
