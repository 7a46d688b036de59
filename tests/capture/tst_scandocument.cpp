// Scanning straight into a folder from the document dialog, with SANE's test scanners.
#include "support/DatabaseRows.h"
#include "support/ImageFixtures.h"
#include "support/SaneTestBackend.h"
#include "support/TestEnvironment.h"

#include "capture/frmScan.h"
#include "capture/frmSelScan.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/TextBox.h"
#include "mainwindow/frmMain.h"
#include "platform/PictureButton.h"
#include "platform/TreeControl.h"
#include "views/GridDataControl.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {
// The values are positions in frmScan's optScan buttons, and the data tables store them as int, so
// they must follow the order of those buttons.
enum PageOption { SinglePage = 0, MultiPage = 1 };

// The sample filing in a loaded main window, the test scanner with its ten-sheet feeder
// chosen, and the dialog prepared on Home > Bills > Electricity.
struct ScanInto {
    // The order matters: the filing has to exist before the main window loads, and msKey has to be
    // set before SetNewItemToScan, which chooses cabinet, drawer and folder from it.
    ScanInto()
    {
        env.LoadSampleFiling();
        main.MDIForm_Load();
        // With a device already named, the scan starts without asking for a scanner;
        // scannerChoiceCancelled clears the name to get the question.
        gsDeviceName = QStringLiteral("test:1");
        dialog = std::make_unique<frmScan>();
        dialog->msKey = QStringLiteral("000002F");
        dialog->SetNewItemToScan();
        dialog->show();
    }
    void Set(PageOption option, bool remindMeLater, bool locked = false) const
    {
        dialog->optScan[option]->setChecked(true);
        dialog->chkScan[0]->setChecked(remindMeLater);
        dialog->chkScan[1]->setChecked(locked);
        // The ampersand must reach the tree and the database as typed, and not be taken for a
        // shortcut mark.
        dialog->txtScan[0]->setText(QStringLiteral("Meter & Bill"));
        // Typed with a thousands separator; routes expects it to be stored as the number 1234.5.
        dialog->txtScan[3]->setText(QStringLiteral("1,234.50"));
    }
    // The click returns when the scan is over, so tests can check files, rows and tree straight
    // after it.
    void Scan() const { dialog->cmdScan_Click(0); }

    // QDir::Files alone leaves out hidden files, so a leftover with a leading dot would not show
    // here; writtenRowKeepsItsFile looks for those separately.
    QStringList DataFiles() const { return QDir(env.DataFile("")).entryList(QDir::Files); }
    int Count(const QString &table) const { return FirstValue("select count(*) from " + table).toInt(); }
    QString SelectedKey() const { return main.ptrvwVobix[0]->SelectedKey(); }
    QTreeWidgetItem *Node(const QString &key) const { return main.ptrvwVobix[0]->Find(key); }

    // Members are built in this order and destroyed in reverse: the dialog goes first, then the
    // main window, and the environment both rely on goes last.
    TestEnvironment env{false};
    frmMain main;
    std::unique_ptr<frmScan> dialog;
};

QStringList Entries(const QComboBox *list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

// Cabinet, drawer and folder as the lists show them; empty where none is chosen.
QStringList Chosen(const frmScan &dialog)
{
    QStringList shown;
    // An unchosen list still adds an empty string, so the position in the result tells cabinet,
    // drawer and folder apart.
    for (const QComboBox *list : dialog.cboScan)
        shown << (list->currentIndex() < 0 ? QString() : list->currentText());
    return shown;
}

// Changes a list's choice as the user does: "type" types `what`, "arrow" presses the
// arrow key `what` ("up" or "down"), "mouse" clicks the entry `what` in the opened list.
void ChangeChoice(QComboBox *list, const QString &how, const QString &what)
{
    // Focus arrives through the event loop and needs an active window, so it is awaited before any
    // key is sent. A failed wait returns from this helper only; the caller carries on to its own
    // comparisons.
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    if (how == "type") {
        QTest::keyClicks(list, what);
    } else if (how == "arrow") {
        // Any word other than "up" presses the down arrow.
        QTest::keyClick(list, what == "up" ? Qt::Key_Up : Qt::Key_Down);
    } else {
        list->showPopup();
        QAbstractItemView *view = list->view();
        QTRY_VERIFY(view->isVisible());
        // visualRect answers in the viewport's coordinates, which is why the click goes to the
        // viewport and not to the view. The entry has to be in the list, or there is no rectangle
        // to click.
        const QRect entry = view->visualRect(view->model()->index(list->findText(what), 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
        // The popup closes once the click has been taken as a choice, so waiting for this keeps
        // the caller from reading the lists too early.
        QTRY_VERIFY(!view->isVisible());
    }
}

// The rows the scan added: file name and FileSize, oldest first.
QList<QPair<QString, qint64>> NewFiles(const QString &table, const QString &where)
{
    QList<QPair<QString, qint64>> files;
    Recordset rst;
    // File names are the padded number plus the ending, so sorting by name also sorts by age.
    // Table and condition go into the SQL as they are.
    rst.Open("select FileName, FileSize from " + table + " where " + where + " order by FileName", gcnDB);
    // A condition that matches no row skips the loop and gives an empty list, which the tests use
    // to show that nothing was added.
    for (; !rst.Eof(); rst.MoveNext())
        files.append({rst.Field(0).toString(), rst.Field(1).toLongLong()});
    return files;
}
}

class ScanDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void preselection_data();
    void preselection();
    void listsAgreeAfterAChange_data();
    void listsAgreeAfterAChange();
    void routes_data();
    void routes();
    void refusedInsertLeavesNoFile_data();
    void refusedInsertLeavesNoFile();
    void writtenRowKeepsItsFile();
    void scannerChoiceCancelled();
    void scanFromTheFoldersContextMenu();

private:
    std::unique_ptr<SaneTestBackend> backend_;
};

// One backend serves all tests here and lives as long as the test object.
void ScanDocumentTest::initTestCase() { backend_ = std::make_unique<SaneTestBackend>("test\n"); }

void ScanDocumentTest::preselection_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("pages");  // the stored page setting
    QTest::addColumn<QStringList>("chosen");  // cabinet, drawer, folder; empty: none
    QTest::addColumn<QStringList>("drawers");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("option");
    const QStringList none{"", "", ""};
    // The letter ending a key gives its kind: F folder, D drawer, C cabinet, O document. The
    // digits repeat between kinds: 000002F is Electricity, 000002C the recycle bin.
    QTest::newRow("a folder") << "000002F" << 1 << QStringList{"Home", "Bills", "Electricity"}
                              << QStringList{"Bills", "Medical"} << QStringList{"Electricity", "Water"}
                              << "New Document" << "Single Page";
    QTest::newRow("a drawer") << "000002D" << 2 << QStringList{"Home", "Bills", ""} << QStringList{"Bills", "Medical"}
                              << QStringList{"Electricity", "Water"} << "New Document" << "Multi Page";
    // The drawers are offered but none is chosen, so the folder list stays empty. Pages 0 checks
    // neither button here, whereas frmScanDocs shows Multi-page for it.
    QTest::newRow("a cabinet") << "000003C" << 0 << QStringList{"Home", "", ""} << QStringList{"Bills", "Medical"}
                               << QStringList{} << "New Document" << "none";
    // A document is no place to file into, so the lists show the folder that contains it.
    QTest::newRow("a document: its own folder")
        << "00000003O" << 1 << QStringList{"Home", "Bills", "Electricity"} << QStringList{"Bills", "Medical"}
        << QStringList{"Electricity", "Water"} << "New Document" << "Single Page";
    // Nothing can be filed here from this dialog, so this key and the three below leave lists and
    // name empty. The page option does not depend on the key and is still loaded.
    QTest::newRow("the holding folder") << "000001F" << 1 << none << QStringList{} << QStringList{} << ""
                                        << "Single Page";
    QTest::newRow("the holding drawer") << "000001D" << 1 << none << QStringList{} << QStringList{} << ""
                                        << "Single Page";
    QTest::newRow("the holding area") << "000001C" << 2 << none << QStringList{} << QStringList{} << ""
                                      << "Multi Page";
    QTest::newRow("the recycle bin") << "000002C" << 1 << none << QStringList{} << QStringList{} << ""
                                     << "Single Page";
}

void ScanDocumentTest::preselection()
{
    QFETCH(QString, key);
    QFETCH(int, pages);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, drawers);
    QFETCH(QStringList, folders);
    QFETCH(QString, name);
    QFETCH(QString, option);
    TestEnvironment env{false};
    env.LoadSampleFiling();
    gcnDB.Open(DatabasePath(), kDatabasePassword);
    // Has to be stored before SetNewItemToScan, which turns it into the checked page option.
    gcnDB.Execute(QString("UPDATE ScannerSetting SET Pages=%1 WHERE IdxFld=2").arg(pages));
    frmScan fresh;
    fresh.msKey = key;
    fresh.SetNewItemToScan();
    QCOMPARE(Chosen(fresh), chosen);
    QCOMPARE(Entries(fresh.cboScan[1]), drawers);
    QCOMPARE(Entries(fresh.cboScan[2]), folders);
    QCOMPARE(fresh.txtScan[0]->text(), name);
    // An empty name marks the rows whose key is no filing place; there the mode stays 0, otherwise
    // it becomes 4.
    QCOMPARE(fresh.miCrType, short(name.isEmpty() ? 0 : 4));
    const QString shownOption = fresh.optScan[0]->isChecked()   ? "Single Page"
                                : fresh.optScan[1]->isChecked() ? "Multi Page"
                                                                : "none";
    QCOMPARE(shownOption, option);
    QCOMPARE(fresh.cmdScan[0]->text(), QString("Scan"));
    QCOMPARE(fresh.Tag, QString("EDIT"));
    QVERIFY(env.boxes.isEmpty());
}

void ScanDocumentTest::listsAgreeAfterAChange_data()
{
    QTest::addColumn<int>("list");  // 0 cabinet, 1 drawer
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("drawers");
    QTest::addColumn<QStringList>("folders");
    // Garden has no drawers, so both lists below it must empty and keep nothing of Home.
    const QStringList garden{"Garden", "", ""};
    // A cabinet with drawers gets its first drawer and that drawer's first folder chosen as well,
    // here Clients and Acme.
    const QStringList work{"Work & Tax", "Clients", "Acme"};
    QTest::newRow("type-ahead to a cabinet without drawers") << 0 << "type" << "G" << garden << QStringList{}
                                                              << QStringList{};
    // Up and down each move one entry from Home, so these rows also need the cabinets listed as
    // Garden, Home, Work & Tax.
    QTest::newRow("arrow to a cabinet without drawers") << 0 << "arrow" << "up" << garden << QStringList{}
                                                         << QStringList{};
    QTest::newRow("mouse to a cabinet without drawers") << 0 << "mouse" << "Garden" << garden << QStringList{}
                                                         << QStringList{};
    QTest::newRow("type-ahead to a cabinet with drawers") << 0 << "type" << "W" << work << QStringList{"Clients"}
                                                           << QStringList{"Acme"};
    QTest::newRow("arrow to a cabinet with drawers") << 0 << "arrow" << "down" << work << QStringList{"Clients"}
                                                      << QStringList{"Acme"};
    // Changing the drawer leaves cabinet and drawer entries alone and clears only the folders,
    // since Medical has none.
    QTest::newRow("arrow to a drawer without folders") << 1 << "arrow" << "down" << QStringList{"Home", "Medical", ""}
                                                        << QStringList{"Bills", "Medical"} << QStringList{};
}

void ScanDocumentTest::listsAgreeAfterAChange()
{
    QFETCH(int, list);
    QFETCH(QString, how);
    QFETCH(QString, what);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, drawers);
    QFETCH(QStringList, folders);
    TestEnvironment env{false};
    env.LoadSampleFiling();
    gcnDB.Open(DatabasePath(), kDatabasePassword);
    // Added before the dialog is built, so that its cabinet list includes Garden.
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name, Description, Desc50, CreatedDate, CabinetLocked, Del)"
                  " VALUES ('000006', 'Garden', 'Seeds', 'Seeds', '2025-03-01', 0, 0)");
    frmScan dialog;
    dialog.msKey = "000002F";  // Home > Bills > Electricity
    dialog.SetNewItemToScan();
    dialog.show();
    // Without an active window the list would not get the focus that ChangeChoice waits for.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    ChangeChoice(dialog.cboScan[list], how, what);

    // All three lists are compared after any one changes: a folder left over from the former
    // drawer would be a wrong target for the scan.
    QCOMPARE(Chosen(dialog), chosen);
    QCOMPARE(Entries(dialog.cboScan[1]), drawers);
    QCOMPARE(Entries(dialog.cboScan[2]), folders);
    QVERIFY(env.boxes.isEmpty());
}

void ScanDocumentTest::routes_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("remindMeLater");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("documents");  // new rows and files
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("pagesEach");
    QTest::addColumn<QString>("selectedSuffix");
    QTest::addColumn<int>("gridRows");
    // The feeder holds ten sheets, but this route files the first page and leaves it at that.
    QTest::newRow("A: one page, one document") << int(SinglePage) << false << false << 1 << 0 << 1 << "O" << 1;
    // A locked document still gets its tree node and is selected there; only the grid does not
    // list it.
    QTest::newRow("A, locked: not left listed") << int(SinglePage) << false << true << 1 << 0 << 1 << "O" << 0;
    // Ten sheets make ten held items of one page each, while the last row below puts the same ten
    // pages into one item.
    QTest::newRow("B: every page a held item") << int(SinglePage) << true << false << 0 << 10 << 1 << "OH" << 0;
    QTest::newRow("C: all pages one document") << int(MultiPage) << false << false << 1 << 0 << 10 << "O" << 1;
    QTest::newRow("D: all pages one held item") << int(MultiPage) << true << false << 0 << 1 << 10 << "OH" << 0;
}

void ScanDocumentTest::routes()
{
    QFETCH(int, option);
    QFETCH(bool, remindMeLater);
    QFETCH(bool, locked);
    QFETCH(int, documents);
    QFETCH(int, held);
    QFETCH(int, pagesEach);
    QFETCH(QString, selectedSuffix);
    QFETCH(int, gridRows);
    ScanInto s;
    // The stored resolution is the one setting the dialog hands to the scanner.
    gcnDB.Execute("UPDATE ScannerSetting SET Resolution=75 WHERE IdxFld=2");
    // Both highest numbers are read before scanning, so anything above them is the scan's work.
    // DocumentID is compared as text, which works because the numbers are padded to one width.
    const QString lastDocument = FirstValue("select max(DocumentID) from Document");
    const int lastSeqNum = FirstValue("select max(SeqNum) from OnHold").toInt();
    // The spy has to exist before the scan, since the dialog closes during it.
    QSignalSpy finished(s.dialog.get(), &QDialog::finished);
    s.Set(PageOption(option), remindMeLater, locked);
    s.Scan();

    // Comparing the texts, not the count, puts an unexpected message into the failure output.
    QCOMPARE(s.env.BoxTexts(), QStringList{});
    QVERIFY(s.env.notices.isEmpty());
    QCOMPARE(finished.size(), 1);
    const auto newDocuments = NewFiles("Document", "DocumentID>'" + lastDocument + "'");
    const auto newHeld = NewFiles("OnHold", "SeqNum>" + QString::number(lastSeqNum));
    QCOMPARE(newDocuments.size(), documents);
    QCOMPARE(newHeld.size(), held);
    // In each route one of the two lists is empty, so joining them checks whichever kind was made.
    for (const auto &[fileName, fileSize] : newDocuments + newHeld) {
        const ImageFileContent content = ReadImageFile(s.env.DataFile(fileName));
        QCOMPARE(int(content.pages.size()), pagesEach);
        // The last page is measured, so in a multi-page file the resolution must have held for the
        // later pages too.
        QCOMPARE(ImageResolution(content.pages.back()), 75);
        QVERIFY(fileName.endsWith(".tif"));
        // The row names the file as it ended, later pages included.
        QCOMPARE(fileSize, QFileInfo(s.env.DataFile(fileName)).size());
    }
    // Cuts the key at its first capital letter: 00000003O leaves "O", and a held item's key leaves
    // "OH".
    QCOMPARE(s.SelectedKey().mid(s.SelectedKey().indexOf(QRegularExpression("[A-Z]"))), selectedSuffix);
    QTreeWidgetItem *node = s.Node(s.SelectedKey());
    QVERIFY(node);
    if (documents) {
        // Removes the four characters of ".tif"; what remains is the DocumentID, and with "O"
        // added it is the tree key.
        const QString id = newDocuments[0].first.chopped(4);
        QCOMPARE(s.SelectedKey(), id + "O");
        QCOMPARE(node->parent(), s.Node("000002F"));
        QCOMPARE(node->text(0), QString("Meter & Bill"));
        // This FileType is not a position in the settings list: the .tif file is stored as 1 here,
        // while TIFF stands at position 2 there.
        QCOMPARE(Row("select Name, DocAmt, DocumentLocked, FileType from Document where DocumentID='" + id + "'"),
                 (QVariantList{"Meter & Bill", 1234.5, locked ? 1 : 0, 1}));
        QCOMPARE(TreeControl::HasLockMark(node), locked);
        // The grid shows the size the file ended with, not that of its first page.
        if (gridRows)
            QCOMPARE(s.main.adatDocs->Value(0, "FileSize").toLongLong(), newDocuments[0].second);
    } else {
        QCOMPARE(node->parent(), s.Node("000001F"));
        // The last of the new items ends up selected. If the highest SeqNum was 3, ten held pages
        // give "Unknown13" and one held item gives "Unknown4".
        QCOMPARE(node->text(0), "Unknown" + QString::number(lastSeqNum + held));
        // QIcon has no comparison of its own, so both icons are drawn at the same size and their
        // images compared.
        QCOMPARE(node->icon(0).pixmap(16).toImage(), s.main.Pictures.held.pixmap(16).toImage());
    }
    QCOMPARE(s.main.adatDocs->RecordCount(), gridRows);
    QVERIFY(!gcnDB.InTransaction());
    // Qt stacks override cursors; none left means that every wait cursor set during the scan was
    // taken back.
    QVERIFY(!QApplication::overrideCursor());
}

void ScanDocumentTest::refusedInsertLeavesNoFile_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("remindMeLater");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("message");
    const QString document = " Failed to insert the scanned document into the system.";
    const QString held = " Failed to scan the document.";
    QTest::newRow("A") << int(SinglePage) << false << 1 << document;
    // Each page is an insert of its own, so a refusal does not stop the next sheet: ten pages, ten
    // boxes.
    QTest::newRow("B: each page reported, no node") << int(SinglePage) << true << 10 << held;
    // Later pages belong to the first page's row. Without that row there is nothing to add them
    // to, so the scan ends after one box.
    QTest::newRow("C: nothing more after the first page") << int(MultiPage) << false << 1 << document;
    QTest::newRow("D: nothing more after the first page") << int(MultiPage) << true << 1 << held;
}

void ScanDocumentTest::refusedInsertLeavesNoFile()
{
    QFETCH(int, option);
    QFETCH(bool, remindMeLater);
    QFETCH(int, boxes);
    QFETCH(QString, message);
    ScanInto s;
    // Files, counts and selection are noted before the scan, as the test asks for exactly the
    // former state afterwards.
    const QStringList files = s.DataFiles();
    const int documents = s.Count("Document");
    const int held = s.Count("OnHold");
    const QString table = remindMeLater ? "OnHold" : "Document";
    // ABORT undoes the refused statement but leaves an open transaction open in SQLite, so the
    // dialog must end it itself; the last check of this test looks for that.
    gcnDB.Execute("CREATE TRIGGER refuse BEFORE INSERT ON " + table + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QString selected = s.SelectedKey();
    s.Set(PageOption(option), remindMeLater);
    s.Scan();
    QCOMPARE(s.env.boxes.size(), boxes);
    for (const MsgBoxRequest &box : s.env.boxes) {
        QVERIFY2(box.text.startsWith("Error: ") && box.text.endsWith(message), qPrintable(box.text));
        QCOMPARE(box.icon, MsgIcon::Critical);
    }
    // The image is on disk under a name that no row has claimed, so a refused insert must take the
    // file away again.
    QCOMPARE(s.DataFiles(), files);
    QCOMPARE(s.Count("Document"), documents);
    QCOMPARE(s.Count("OnHold"), held);
    QCOMPARE(s.SelectedKey(), selected);
    QVERIFY(!gcnDB.InTransaction());
}

void ScanDocumentTest::writtenRowKeepsItsFile()
{
    ScanInto s;
    // The row cannot take the second page's size: the document filed with its first page
    // stays as its row says, and no later page is added out of its place.
    gcnDB.Execute("CREATE TRIGGER refuse BEFORE UPDATE ON Document BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Read before the scan so that the one new row can be found by its higher number.
    const QString lastDocument = FirstValue("select max(DocumentID) from Document");
    s.Set(MultiPage, false);
    s.Scan();
    // One box for a feeder of ten sheets: the scan stops at the second page and does not report
    // the rest in turn.
    QCOMPARE(s.env.boxes.size(), 1);
    // The failure, and what refused the page under it.
    QVERIFY2(s.env.boxes[0].text.section('\n', 0, 0).endsWith(" Failed to scan the document.") &&
                 s.env.boxes[0].text.section('\n', 1).contains("refused"),
             qPrintable(s.env.boxes[0].text));
    const auto filed = NewFiles("Document", "DocumentID>'" + lastDocument + "'");
    QCOMPARE(filed.size(), 1);
    QCOMPARE(PagesIn(s.env.DataFile(filed[0].first)), 1);
    // File and row must agree: had the second page stayed in the file, its size would no longer
    // match the stored one.
    QCOMPARE(filed[0].second, QFileInfo(s.env.DataFile(filed[0].first)).size());
    // DataFiles would miss names with a leading dot, so hidden files are asked for here, to show
    // that no partial copy stays behind.
    QCOMPARE(QDir(s.env.DataFile("")).entryList({".*"}, QDir::Hidden | QDir::Files), QStringList{});
    // The first page was filed properly, so its node appears in the tree despite the later
    // failure.
    QVERIFY(s.Node(filed[0].first.chopped(4) + "O"));
}

void ScanDocumentTest::scannerChoiceCancelled()
{
    ScanInto s;
    // Clears the name that ScanInto set, which makes the scan ask for a scanner first.
    gsDeviceName.clear();
    const int documents = s.Count("Document");
    QSignalSpy finished(s.dialog.get(), &QDialog::finished);
    s.Set(SinglePage, false);
    bool offered = false;
    const auto watch = WhenModalShown([&offered](QWidget *modal) {
        auto *selectScanner = qobject_cast<frmSelScan *>(modal);
        // The cast gives null for any other window, and offered then stays false. The count covers
        // the two scanners that the test backend provides.
        offered = selectScanner && selectScanner->mbFromDocScreen && selectScanner->lstSelScan->count() == 2;
        if (selectScanner)
            selectScanner->cmdSelScan_Click(1);
    });
    s.Scan();
    QVERIFY(offered);
    // Cancelling the choice gives up the scan, not the dialog: it stays open with its entries, and
    // nothing is filed.
    QCOMPARE(finished.size(), 0);
    QVERIFY(s.dialog->isVisible());
    QCOMPARE(s.Count("Document"), documents);
    QVERIFY(s.env.boxes.isEmpty());
    QVERIFY(!QApplication::overrideCursor());
}

void ScanDocumentTest::scanFromTheFoldersContextMenu()
{
    ScanInto s;
    // The menu command works on the selected node, so the folder has to be selected before it is
    // triggered.
    QVERIFY(s.main.ptrvwVobix[0]->SelectNode("000002F"));
    QStringList seen;
    // The command opens a dialog of its own, separate from the one ScanInto shows. What it
    // displays is copied out here, because it is closed before trigger returns.
    const auto watch = WhenModalShown([&seen](QWidget *modal) {
        auto *dialog = qobject_cast<frmScan *>(modal);
        QVERIFY(dialog);
        seen << dialog->windowTitle() << dialog->lblScan[10]->text() << dialog->lblScan[8]->text()
             << dialog->cmdScan[0]->text() << dialog->cboScan[2]->currentText() << dialog->txtScan[0]->text();
        // This button and the picture are available here, whereas the settings panel opened by
        // OpenToScan hides the same button position.
        QVERIFY(!dialog->cmdScan[3]->isHidden());
        QVERIFY(!dialog->picCreate[1]->isHidden());
        // Settings shows the system settings over the scan dialog, which stays open.
        QString settings;
        // Set up inside the first callback, because the settings window opens modally on top of
        // the scan dialog while that callback is still running.
        const auto settingsWatch = WhenModalShown([&settings](QWidget *shown) {
            settings = shown->objectName();
            // Closes the settings window, or the click that opened it would not return.
            qobject_cast<QDialog *>(shown)->reject();
        });
        dialog->cmdScan_Click(3);
        QCOMPARE(settings, QString("frmSettings"));
        QVERIFY(dialog->isVisible());
        // Ends the scan dialog without scanning, which lets the menu command finish.
        dialog->cmdScan_Click(1);
    });
    s.main.mnuPUScan->trigger();
    // Had the callback not run, this list would be empty and the comparison would fail.
    QCOMPARE(seen, (QStringList{"Scan Document(s)", "Scan Document(s)", "Document Properties:", "Scan", "Electricity",
                                "New Document"}));
    QVERIFY(s.env.boxes.isEmpty());
}

// Supplies main with a QApplication, which the widgets need. The moc include follows because the
// class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(ScanDocumentTest)
#include "tst_scandocument.moc"
