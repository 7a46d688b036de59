/*
 * Tests how cabinets, drawers and folders are validated, stored, read back and shown. Some tests
 * call ValidateContainer, InsertContainer, UpdateContainer and ReadContainer directly on a
 * SampleFiling. Others drive the three dialogs, often through the common OpenDialog handle, and
 * compare the table row, the tree node, the grid and the recorded boxes and notices. The tests on
 * stored items load the sample filing anew, which is why fixed ids hold, such as 000006 for the
 * next new item. A tree key is the id plus a type letter, as in 000003C, while the record
 * functions take the bare id.
 */
#include "support/DatabaseRows.h"
#include "support/TestEnvironment.h"

#include "containers/ContainerRecords.h"
#include "containers/frmCrDr.h"
#include "containers/frmCreate.h"
#include "containers/frmCrFol.h"
#include "capture/frmScan.h"
#include "core/Database.h"
#include "core/frmSetPwd.h"
#include "core/Globals.h"
#include "core/TextBox.h"
#include "core/TreeNodes.h"
#include "mainwindow/frmMain.h"
#include "platform/DbError.h"
#include "platform/PictureButton.h"
#include "platform/TreeControl.h"
#include "views/DataGrid.h"
#include "views/GridDataControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

// Makes both types known to Qt's meta-type system, as they are columns of the test tables. The
// macro has to stand at global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(ContainerKind)
Q_DECLARE_METATYPE(RefusalFocus)

namespace {
// The sample filing on the program's connection, without a main window.
struct SampleFiling {
    // The sample is loaded before the connection is opened, so gcnDB, which the test bodies query
    // directly, works on the loaded filing.
    SampleFiling()
    {
        env.LoadSampleFiling();
        gcnDB.Open(DatabasePath(), kDatabasePassword);
    }
    TestEnvironment env{false};
};

// A loaded main window on the sample filing, with Electricity selected.
struct SampleWindow {
    SampleWindow()
    {
        env.LoadSampleFiling();
        main.MDIForm_Load();
    }
    // Declared before main, so the environment is there when the window is built and is destroyed
    // only after it.
    TestEnvironment env{false};
    frmMain main;
    TreeControl *Tree() const { return main.ptrvwVobix[0]; }
    QTreeWidgetItem *Node(const QString &key) const { return Tree()->Find(key); }
    // Asks the data control behind the grid for its record count, so the result does not depend on
    // what is scrolled into view.
    int GridRows() const { return main.adatDocs->RecordCount(); }
};

// A query that finds no row also gives 0: value(0) of an empty list is an invalid QVariant, and
// toInt() turns that into 0.
int Count(const QString &sql) { return Row(sql).value(0).toInt(); }

// Keeps SQL Null apart from an empty text, since toString() would give an empty string for both.
QString Shown(const QVariant &value) { return value.isNull() ? QStringLiteral("<Null>") : value.toString(); }

// Any of the three dialogs, reached through the controls they share.
struct OpenDialog {
    // Owns the dialog. The plain pointers below belong to that dialog and are valid only as long
    // as form is; moving an OpenDialog leaves them valid, because the dialog itself stays where it
    // is.
    std::unique_ptr<ContainerDialog> form;
    TextBox *name = nullptr;
    TextBox *description = nullptr;
    QDateEdit *created = nullptr;
    QCheckBox *lock = nullptr;
    PictureButton *ok = nullptr;
    // Calls the dialog's own click handler with a button index: 0 is OK, 1 Cancel and 2 the close
    // button. It captures the dialog's address, so it must not outlive form.
    std::function<void(int)> click;
};

// Builds the dialog for a kind and maps its differently named controls to the common handle. The
// braces fill OpenDialog by position, so a member added or moved there has to be added or moved in
// all three cases here. Index 0 of the text boxes is the name and index 1 the description.
OpenDialog NewDialog(ContainerKind kind)
{
    switch (kind) {
    case ContainerKind::Cabinet: {
        auto *d = new frmCreate;
        return {std::unique_ptr<ContainerDialog>(d), d->txtCreate[0], d->txtCreate[1], d->dtpCreate[0], d->chkCreate[0],
                d->cmdCrCab[0], [d](int i) { d->cmdCrCab_Click(i); }};
    }
    case ContainerKind::Drawer: {
        auto *d = new frmCrDr;
        return {std::unique_ptr<ContainerDialog>(d), d->txtCrDr[0], d->txtCrDr[1], d->dtpCrDr[0], d->chkCrDr[0],
                d->cmdCrDra[0], [d](int i) { d->cmdCrDra_Click(i); }};
    }
    case ContainerKind::Folder: {
        auto *d = new frmCrFol;
        return {std::unique_ptr<ContainerDialog>(d), d->txtcrFol[0], d->txtcrFol[1], d->dtpCrFol[0], d->chkCrFol[0],
                d->cmdCrFol[0], [d](int i) { d->cmdCrFol_Click(i); }};
    }
    }
    // Reached only for a value outside the three kinds; the handle then has a null form and null
    // controls.
    return {};
}

// As the create commands open it; `selectedKey` is the browse tree's selected node.
OpenDialog ToCreate(ContainerKind kind, const QString &selectedKey)
{
    OpenDialog dialog = NewDialog(kind);
    dialog.form->PrepareToCreate(selectedKey);
    return dialog;
}

// As Properties opens it on a node.
OpenDialog ToEdit(ContainerKind kind, const QString &key)
{
    OpenDialog dialog = NewDialog(kind);
    dialog.form->PrepareToEdit(key);
    return dialog;
}

// The result is more than a table name. The tests also build column names from it, DrawerID and
// DrawerLocked from Drawer, and take its first letter as the type letter of a tree key, D in
// 000006D.
const char *TableOf(ContainerKind kind)
{
    return kind == ContainerKind::Cabinet ? "Cabinet" : kind == ContainerKind::Drawer ? "Drawer" : "Folder";
}
// The picture number also gives the stored FileType: insertWritesTheRow expects 20 more than this,
// so 21 for a cabinet, 22 for a drawer and 23 for a folder.
int PictureOf(ContainerKind kind) { return kind == ContainerKind::Cabinet ? 1 : kind == ContainerKind::Drawer ? 2 : 3; }
}

// Qt Test finds the tests by these private slots and takes the rows of a test from the slot with
// the same name plus _data. Because initTestCase compares the names with the CTest entries, a new
// test needs an entry there too.
class ContainersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void validation_data();
    void validation();
    void insertWritesTheRow_data();
    void insertWritesTheRow();
    void failedInsertRollsBack();
    void updateWritesEveryProperty();
    void readForEditing();
    void parentChoice_data();
    void parentChoice();
    void createShowsTheNewNode_data();
    void createShowsTheNewNode();
    void editUpdatesTreeAndGrid_data();
    void editUpdatesTreeAndGrid();
    void editModeShowsTheStoredItem();
    void failedPreparingClosesTheDialog_data();
    void failedPreparingClosesTheDialog();
    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void lockWithoutPasswordOffersToCreateIt();
    void folderListsCascade();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
    void drawerFailureShowsTheLastStatement();
    void emojiAtTheLimitsIsKeptWhole();
    void helpFollowsTheMode_data();
    void helpFollowsTheMode();
    void textBoxesKeepTheirLimits();
    void openersShowThePreparedDialog();
    void newItemDialogsTakeWhatIsTyped_data();
    void newItemDialogsTakeWhatIsTyped();
};

void ContainersTest::initTestCase()
{
    // A function without a CTest entry would never run there.
    const QStringList entries = QStringLiteral(CONTAINERS_ENTRIES).split(u',');
    // Starting at methodOffset() skips the methods inherited from QObject, such as deleteLater,
    // which are no tests.
    for (int i = metaObject()->methodOffset(); i < metaObject()->methodCount(); ++i) {
        const QByteArray function = metaObject()->method(i).name();
        // Qt Test runs the _data slots and initTestCase by itself along with any chosen test, so
        // these need no entry of their own.
        if (!function.endsWith("_data") && function != "initTestCase")
            QVERIFY2(entries.contains(QString::fromLatin1(function)), function + " has no CTest entry");
    }
}

// Many rows break two rules at once. The message they expect then shows which check comes first,
// so changing the order of the checks makes such a row fail even if every single check still
// works.
void ContainersTest::validation_data()
{
    QTest::addColumn<ContainerKind>("kind");
    // Empty for a new item, otherwise the id of the item being edited, which must not count as a
    // duplicate of itself.
    QTest::addColumn<QString>("editedId");
    QTest::addColumn<QString>("cabinet");  // "-": none chosen
    QTest::addColumn<QString>("drawer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("password");  // "": must not be asked; "no" / "yes": the answer
    QTest::addColumn<QString>("message");   // "": accepted
    QTest::addColumn<RefusalFocus>("focus");

    const auto C = ContainerKind::Cabinet, D = ContainerKind::Drawer, F = ContainerKind::Folder;
    // Stay means that the focus is left where it is. In the accepted rows it only fills the
    // column, since the focus is compared only after a refusal.
    const auto Name = RefusalFocus::Name, Stay = RefusalFocus::Stay;
    const QString chars = " name cannot contain any of these characters ~ \\ / : * ? \" < > |";

    QTest::newRow("cabinet: empty") << C << "" << "-" << "-" << "" << false << "" << "Please fill in the cabinet name." << Name;
    // Blanks count as an empty name. The box is locked, yet the password must not be asked about,
    // because the name is refused first.
    QTest::newRow("cabinet: blanks, lock not asked") << C << "" << "-" << "-" << "   " << true << ""
                                                     << "Please fill in the cabinet name." << Name;
    // The comparison ignores case and outer blanks, but the message quotes the name as typed,
    // which explains the blank at its start and the two blanks before "is".
    QTest::newRow("cabinet: reserved as typed") << C << "" << "-" << "-" << " onhold " << false << ""
                                                << " onhold  is a system's reserved word. Please rename your cabinet." << Name;
    QTest::newRow("cabinet: reserved before lock") << C << "" << "-" << "-" << "Recycle" << true << ""
                                                   << "Recycle is a system's reserved word. Please rename your cabinet." << Name;
    // Only the whole name is reserved; a longer name that begins with the word is accepted.
    QTest::newRow("cabinet: begins with reserved") << C << "" << "-" << "-" << "ONHOLD papers" << false << "" << "" << Stay;
    QTest::newRow("cabinet: lock refused") << C << "" << "-" << "-" << "Taxes" << true << "no"
                                           << "Cannot lock the cabinet since the password is not set." << Stay;
    // The slash is forbidden as well, but the refused lock is reported, so the lock is checked
    // before the characters.
    QTest::newRow("cabinet: lock before characters") << C << "" << "-" << "-" << "a/b" << true << "no"
                                                     << "Cannot lock the cabinet since the password is not set." << Stay;
    QTest::newRow("cabinet: lock granted") << C << "" << "-" << "-" << "Taxes" << true << "yes" << "" << Stay;
    QTest::newRow("cabinet: tilde") << C << "" << "-" << "-" << "a~b" << false << "" << "Cabinet" + chars << Name;
    QTest::newRow("cabinet: double quote") << C << "" << "-" << "-" << "say \"hi\"" << false << "" << "Cabinet" + chars << Name;
    QTest::newRow("cabinet: ampersand, apostrophe") << C << "" << "-" << "-" << "R&D's" << false << "" << "" << Stay;
    // Duplicates are found regardless of case and outer blanks: " HOME " collides with Home.
    QTest::newRow("cabinet: duplicate, case and blanks") << C << "" << "-" << "-" << " HOME " << false << ""
                                                         << "Cannot duplicate a cabinet. Please try again." << Name;
    // A deleted cabinet does not hold on to its name, so a new one may take it.
    QTest::newRow("cabinet: deleted one's name") << C << "" << "-" << "-" << "archive" << false << "" << "" << Stay;
    QTest::newRow("cabinet: edit keeps name") << C << "000003" << "-" << "-" << "Home" << false << "" << "" << Stay;
    // While editing, a duplicate leaves the focus alone, whereas for a new item it goes to the
    // name. The same holds for drawers and folders below.
    QTest::newRow("cabinet: edit to another's") << C << "000003" << "-" << "-" << "work & tax" << false << ""
                                                << "Cannot duplicate a cabinet. Please try again." << Stay;

    // The name is empty and the lock is set too, but the missing cabinet is reported first and the
    // password is not asked about.
    QTest::newRow("drawer: no cabinet") << D << "" << "-" << "-" << "" << true << "" << "Please select a cabinet."
                                        << RefusalFocus::CabinetList;
    QTest::newRow("drawer: name before lock") << D << "" << "Home" << "-" << "" << true << ""
                                              << "Please fill in the drawer name." << Name;
    QTest::newRow("drawer: lock refused") << D << "" << "Home" << "-" << "Taxes" << true << "no"
                                          << "Cannot lock the drawer since the password is not set." << Stay;
    QTest::newRow("drawer: pipe") << D << "" << "Home" << "-" << "a|b" << false << "" << "Drawer" + chars << Name;
    QTest::newRow("drawer: duplicate") << D << "" << "Home" << "-" << "bills" << false << ""
                                       << "Cannot duplicate a drawer. Please try again." << Name;
    // Drawer names have to be unique only within their cabinet: Bills exists in Home and may be
    // used again in Work & Tax.
    QTest::newRow("drawer: other cabinet") << D << "" << "Work & Tax" << "-" << "Bills" << false << "" << "" << Stay;
    QTest::newRow("drawer: deleted one's name") << D << "" << "Home" << "-" << "taxes 2020" << false << "" << "" << Stay;
    // The reserved words apply to cabinets only, so a drawer may be called Recycle.
    QTest::newRow("drawer: reserved is a cabinet's") << D << "" << "Home" << "-" << "Recycle" << false << "" << "" << Stay;
    QTest::newRow("drawer: edit keeps name") << D << "000002" << "Home" << "-" << "Bills" << false << "" << "" << Stay;
    QTest::newRow("drawer: edit to sibling's") << D << "000003" << "Home" << "-" << "Bills" << false << ""
                                               << "Cannot duplicate a drawer. Please try again." << Stay;

    QTest::newRow("folder: no cabinet") << F << "" << "-" << "-" << "" << false << "" << "Please select a cabinet."
                                        << RefusalFocus::CabinetList;
    QTest::newRow("folder: no drawer") << F << "" << "Home" << "-" << "" << false << "" << "Please select a drawer."
                                       << RefusalFocus::DrawerList;
    // A folder asks about the lock before it looks at the name, the reverse of cabinets and
    // drawers. With both wrong, the lock message appears.
    QTest::newRow("folder: lock before name") << F << "" << "Home" << "Bills" << "" << true << "no"
                                              << "Cannot lock the folder since the password is not set." << Stay;
    QTest::newRow("folder: colon") << F << "" << "Home" << "Bills" << "a:b" << false << "" << "Folder" + chars << Name;
    // The lock is granted first and only then are the blanks refused, so here the question must
    // have been asked although the entry fails.
    QTest::newRow("folder: blanks") << F << "" << "Home" << "Bills" << "  " << true << "yes"
                                    << "Please fill in the folder name." << Name;
    QTest::newRow("folder: duplicate") << F << "" << "Home" << "Bills" << "electricity" << false << ""
                                       << "Cannot duplicate a folder. Please try again." << Name;
    QTest::newRow("folder: other drawer") << F << "" << "Home" << "Medical" << "Electricity" << false << "" << "" << Stay;
    // Relies on the deleted folder Gas that validation() adds to Bills before it validates.
    QTest::newRow("folder: deleted one's name") << F << "" << "Home" << "Bills" << "GAS" << false << "" << "" << Stay;
    QTest::newRow("folder: edit keeps name") << F << "000002" << "Home" << "Bills" << "Electricity" << false << "" << ""
                                             << Stay;
    QTest::newRow("folder: edit to sibling's") << F << "000003" << "Home" << "Bills" << "Electricity" << false << ""
                                               << "Cannot duplicate a folder. Please try again." << Stay;
}

void ContainersTest::validation()
{
    QFETCH(ContainerKind, kind);
    QFETCH(QString, editedId);
    QFETCH(QString, cabinet);
    QFETCH(QString, drawer);
    QFETCH(QString, name);
    QFETCH(bool, locked);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(RefusalFocus, focus);

    SampleFiling filing;
    // Both rows are marked as deleted. They give the rows named "deleted one's name" something to
    // collide with, should the duplicate check ever count deleted items.
    gcnDB.Execute("INSERT INTO Drawer (CabinetID, DrawerID, Name, Del) VALUES ('000003', '000009', 'Taxes 2020', 1)");
    gcnDB.Execute("INSERT INTO Folder (DrawerID, FolderID, Name, Del) VALUES ('000002', '000009', 'Gas', 1)");

    // Turns the dash of the table into "nothing chosen". An empty text would instead be a chosen
    // parent with an empty name.
    auto chosen = [](const QString &text) { return text == "-" ? std::nullopt : std::optional<QString>(text); };
    const ContainerEntry entry{kind, editedId, chosen(cabinet), chosen(drawer), name, locked};
    bool asked = false;
    // The second argument is the password question. The lambda notes that it was called and gives
    // the answer of the row, so no dialog appears.
    const std::optional<Refusal> refusal = ValidateContainer(entry, [&] {
        asked = true;
        return password == "yes";
    });
    // Checks both directions: a question that was left out fails, and so does one that was asked
    // where the password column is empty.
    QCOMPARE(asked, !password.isEmpty());
    // An accepted entry has no refusal and is compared as an empty message.
    QCOMPARE(refusal ? refusal->message : QString(), message);
    if (refusal)
        QCOMPARE(refusal->focus, focus);
}

void ContainersTest::insertWritesTheRow_data()
{
    QTest::addColumn<ContainerKind>("kind");
    QTest::addColumn<QString>("parentId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedDescription");
    QTest::addColumn<QString>("storedDesc50");

    // 60 characters: 49 a, a blank and 10 b. The first 50 end in the blank, and with that trimmed
    // off Desc50 holds just the 49 a, while Description keeps all 60.
    const QString long60 = QString(49, 'a') + ' ' + QString(10, 'b');
    // The name is stored without its outer blanks, and an empty description becomes Null in both
    // columns, not an empty text.
    QTest::newRow("cabinet, no description") << ContainerKind::Cabinet << "" << " Tax " << "" << true << "Tax"
                                             << "<Null>" << "<Null>";
    QTest::newRow("drawer, long description") << ContainerKind::Drawer << "000003" << "Receipts" << long60 << false
                                              << "Receipts" << long60 << QString(49, 'a');
    // The apostrophe would end the SQL text early if it were not escaped, so it must come back
    // unchanged.
    QTest::newRow("folder, quotes and blanks") << ContainerKind::Folder << "000002" << "O'Brien" << "  notes  " << true
                                               << "O'Brien" << "notes" << "notes";
}

void ContainersTest::insertWritesTheRow()
{
    QFETCH(ContainerKind, kind);
    QFETCH(QString, parentId);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, locked);
    QFETCH(QString, storedName);
    QFETCH(QString, storedDescription);
    QFETCH(QString, storedDesc50);

    SampleFiling filing;
    const QString id = InsertContainer(kind, parentId, {name, description, QDate(2024, 2, 29), locked});
    QCOMPARE(id, QString("000006"));  // after the deleted 000005: deleted rows keep their numbers
    QVERIFY(gcnDB.LastStatement().startsWith(QString("Insert Into ") + TableOf(kind)));
    // The insert has to be committed by the time it returns; an open transaction would keep other
    // writers out.
    QVERIFY(!gcnDB.InTransaction());

    const QString table = TableOf(kind);
    const QString parentColumn = kind == ContainerKind::Drawer ? "CabinetID" : "DrawerID";
    // For a drawer this reads DrawerLocked and CabinetID from Drawer where DrawerID is the new id.
    // A cabinet has no parent column, so an empty text literal takes its place and matches the
    // empty parentId. The date is compared within SQL, which gives 1 when it is equal.
    const QVariantList row = Row(QString("SELECT Name, Description, Desc50, CreatedDate='2024-02-29', %1Locked, "
                                         "FileType, Del, %2 FROM %1 WHERE %1ID='%3'")
                                     .arg(table, kind == ContainerKind::Cabinet ? "''" : parentColumn, id));
    QCOMPARE(row.size(), 8);
    QCOMPARE(Shown(row[0]), storedName);
    QCOMPARE(Shown(row[1]), storedDescription);
    QCOMPARE(Shown(row[2]), storedDesc50);
    QCOMPARE(row[3].toInt(), 1);
    QCOMPARE(row[4].toInt(), locked ? 1 : 0);
    // Gives 21 for a cabinet, 22 for a drawer and 23 for a folder.
    QCOMPARE(row[5].toInt(), 21 + PictureOf(kind) - 1);
    QCOMPARE(row[6].toInt(), 0);
    QCOMPARE(row[7].toString(), parentId);
}

// An insert that fails must leave no row, no open transaction and no used-up number, but it must
// keep its statement, because the drawer dialog shows that to the user.
void ContainersTest::failedInsertRollsBack()
{
    SampleFiling filing;
    // The trigger aborts each insert into Drawer, so the failure comes from the INSERT itself and
    // not from a step before it.
    gcnDB.Execute("CREATE TRIGGER NoDrawers BEFORE INSERT ON Drawer BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QVERIFY_THROWS_EXCEPTION(DbError, InsertContainer(ContainerKind::Drawer, "000003", {"Taxes", "", QDate(2025, 1, 1), false}));
    QVERIFY(!gcnDB.InTransaction());
    // The failed statement is still the last one, so the rollback must not replace it. The empty
    // description appears as Null twice, for Description and Desc50.
    QVERIFY(gcnDB.LastStatement().startsWith("Insert Into Drawer (filetype,CabinetID,DrawerID,Name,Description,Desc50,CreatedDate,"
                                 "DrawerLocked) values(22,'000003','000006','Taxes',Null,Null,'2025-01-01',0)"));
    QCOMPARE(Count("SELECT count(*) FROM Drawer WHERE Name='Taxes'"), 0);
    // The write lock is free again for the next writer.
    gcnDB.Execute("DROP TRIGGER NoDrawers");
    // The new drawer gets 000006, the same number as the failed attempt, so that attempt used none
    // up.
    QCOMPARE(InsertContainer(ContainerKind::Drawer, "000003", {"Taxes", "", QDate(2025, 1, 1), false}), QString("000006"));
}

void ContainersTest::updateWritesEveryProperty()
{
    SampleFiling filing;
    // The same rules as for an insert apply: outer blanks are trimmed, and an empty description is
    // stored as Null even though the folder exists already.
    UpdateContainer(ContainerKind::Folder, "000002", {" Power ", "", QDate(2023, 12, 31), true});
    QVERIFY(gcnDB.LastStatement().startsWith("Update Folder Set Name='Power'"));
    const QVariantList row =
        Row("SELECT Name, Description, Desc50, CreatedDate='2023-12-31', FolderLocked, DrawerID FROM Folder "
            "WHERE FolderID='000002'");
    QCOMPARE(Shown(row[0]), QString("Power"));
    QCOMPARE(Shown(row[1]), QString("<Null>"));
    QCOMPARE(Shown(row[2]), QString("<Null>"));
    QCOMPARE(row[3].toInt(), 1);
    QCOMPARE(row[4].toInt(), 1);
    QCOMPARE(row[5].toString(), QString("000002"));  // an edit never moves the folder
    // A row that is gone is a failure, not a save.
    QVERIFY_THROWS_EXCEPTION(DbError, UpdateContainer(ContainerKind::Cabinet, "000099", {"X", "", QDate(2023, 1, 1), false}));
}

// Reading gives more than the item's own columns: a drawer comes with the name of its cabinet, a
// folder with its drawer and cabinet, as the edit dialogs show these in their lists.
void ContainersTest::readForEditing()
{
    SampleFiling filing;
    const ContainerRecord cabinet = ReadContainer(ContainerKind::Cabinet, "000004");
    QCOMPARE(cabinet.name, QString("Work & Tax"));
    QCOMPARE(cabinet.description, QString("Clients and tax returns"));
    QCOMPARE(cabinet.created, QDate(2025, 2, 10));
    QVERIFY(cabinet.locked);

    const ContainerRecord drawer = ReadContainer(ContainerKind::Drawer, "000004");
    QCOMPARE(drawer.cabinetName, QString("Work & Tax"));
    QVERIFY(!drawer.locked);

    const ContainerRecord folder = ReadContainer(ContainerKind::Folder, "000003");
    QCOMPARE(folder.name, QString("Water"));
    QVERIFY(folder.locked);
    QCOMPARE(folder.drawerName, QString("Bills"));
    QCOMPARE(folder.cabinetName, QString("Home"));

    // Deleted, missing, and a folder whose drawer is missing.
    gcnDB.Execute("INSERT INTO Folder (DrawerID, FolderID, Name) VALUES ('000099', '000009', 'Stray')");
    // 000005 has a row marked as deleted, drawer 000099 has no row, and folder 000009 was just
    // added to a drawer that does not exist. The caller sees the same error number for all three.
    for (const auto &[kind, id] : {std::pair{ContainerKind::Cabinet, "000005"}, std::pair{ContainerKind::Drawer, "000099"},
                                   std::pair{ContainerKind::Folder, "000009"}}) {
        try {
            // Has to throw; if it returns, the next line fails the test and names the id.
            ReadContainer(kind, id);
            QFAIL(id);
        } catch (const DbError &error) {
            QCOMPARE(error.number, ErrorNumber::NoCurrentRow);
        }
    }
}

// Each row gives a selected tree key and the parents that a new drawer and a new folder should
// start in. An empty text means that no parent is chosen beforehand.
void ContainersTest::parentChoice_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("drawersCabinet");  // what a new drawer starts in
    QTest::addColumn<QString>("foldersCabinet");  // what a new folder starts in
    QTest::addColumn<QString>("foldersDrawer");

    // Home has more than one drawer, so the cabinet key settles the cabinet of a new folder but
    // leaves its drawer open.
    QTest::newRow("cabinet") << "000003C" << "Home" << "Home" << "";
    // A new drawer can go into an empty cabinet. A new folder cannot, as there is no drawer to
    // hold it, so not even the cabinet is chosen.
    QTest::newRow("cabinet without live drawers") << "000006C" << "Empty" << "" << "";
    // A new drawer becomes a sibling of the selected one, and a new folder goes into it.
    QTest::newRow("drawer") << "000004D" << "Work & Tax" << "Work & Tax" << "Clients";
    QTest::newRow("folder") << "000003F" << "Home" << "Home" << "Bills";
    QTest::newRow("document") << "00000001O" << "Home" << "Home" << "Bills";
    QTest::newRow("document in another cabinet") << "00000005O" << "Work & Tax" << "Work & Tax" << "Clients";
    // None of these keys may suggest a parent, and the lookup has to return empty names for them
    // instead of failing. The last key is empty and gets a row name that can be read.
    for (const char *key : {"000001C", "000002C", "000001D", "000001F", "1OH", "000005CR", "00000004OR", ""})
        QTest::newRow(key[0] ? key : "nothing selected") << key << "" << "" << "";
}

void ContainersTest::parentChoice()
{
    QFETCH(QString, key);
    QFETCH(QString, drawersCabinet);
    QFETCH(QString, foldersCabinet);
    QFETCH(QString, foldersDrawer);
    SampleFiling filing;
    // The cabinet has one drawer, and that is marked as deleted. A lookup that did not look at Del
    // would take it for a cabinet that can hold folders.
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000006', 'Empty')");
    gcnDB.Execute("INSERT INTO Drawer (CabinetID, DrawerID, Name, Del) VALUES ('000006', '000009', 'Gone', 1)");

    QCOMPARE(DrawerParentFor(key).cabinetName, drawersCabinet);
    const ParentChoice folders = FolderParentsFor(key);
    QCOMPARE(folders.cabinetName, foldersCabinet);
    QCOMPARE(folders.drawerName, foldersDrawer);
}

void ContainersTest::createShowsTheNewNode_data()
{
    QTest::addColumn<ContainerKind>("kind");
    QTest::addColumn<QString>("selectedKey");
    QTest::addColumn<bool>("locked");
    // Empty for a cabinet, whose node stands at the top of the tree.
    QTest::addColumn<QString>("parentKey");
    QTest::addColumn<QString>("notice");

    const QString saved = "Successfully saved the record.";
    QTest::newRow("cabinet") << ContainerKind::Cabinet << "" << false << "" << saved;
    QTest::newRow("locked cabinet") << ContainerKind::Cabinet << "" << true << "" << saved;
    // The parent is found by going up from the selection: folder 000002F lies in a drawer of
    // cabinet 000003C, and that is where the new drawer goes.
    QTest::newRow("drawer from a folder") << ContainerKind::Drawer << "000002F" << false << "000003C"
                                          << "Successfully created drawer.";
    QTest::newRow("locked drawer") << ContainerKind::Drawer << "000004C" << true << "000004C"
                                   << "Successfully created drawer.";
    // From a document the way up is longer: its folder lies in drawer 000002D, which receives the
    // new folder.
    QTest::newRow("folder from a document") << ContainerKind::Folder << "00000001O" << false << "000002D"
                                            << "Successfully created folder.";
    QTest::newRow("locked folder") << ContainerKind::Folder << "000004D" << true << "000004D"
                                   << "Successfully created folder.";
}

void ContainersTest::createShowsTheNewNode()
{
    QFETCH(ContainerKind, kind);
    QFETCH(QString, selectedKey);
    QFETCH(bool, locked);
    QFETCH(QString, parentKey);
    QFETCH(QString, notice);

    SampleWindow w;
    // The selected item was opened before the command, so a locked parent shows unlocked.
    if (!selectedKey.isEmpty()) {
        // The flag is raised just for the click, so locked items open without a password, and is
        // lowered before the dialog comes up, so the rest runs under normal locking.
        gbUnlockAll = true;
        w.main.ptrvwVobix_NodeClick(0, w.Node(selectedKey), 10, 10);
        gbUnlockAll = false;
    }
    OpenDialog dialog = ToCreate(kind, selectedKey);
    // The spy has to be connected before the click, since accepted() is emitted while the click is
    // being handled.
    QSignalSpy accepted(dialog.form.get(), &QDialog::accepted);
    // The blanks must be gone in the table and in the tree, and the ampersand must stay.
    dialog.name->setText(" R&D ");
    dialog.description->setText("Research");
    dialog.lock->setChecked(locked);
    dialog.click(0);

    QCOMPARE(w.env.BoxTexts(), QStringList());
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(w.env.notices, QStringList{notice});
    const QString table = TableOf(kind);
    QCOMPARE(Row(QString("SELECT Name, %1Locked FROM %1 WHERE %1ID='000006'").arg(table)),
             (QVariantList{"R&D", locked ? 1 : 0}));

    // A new drawer, for example, gets the key 000006D: the next free id and the first letter of
    // its table.
    const QString key = QString("000006") + table[0];
    QTreeWidgetItem *node = w.Node(key);
    QVERIFY(node);
    // A cabinet's node has no parent item, so KeyOf is given null here and has to return an empty
    // key.
    QCOMPARE(TreeControl::KeyOf(node->parent()), parentKey);
    QCOMPARE(node->text(0), QString("R&D"));
    // The new node is also selected, which is what makes the grid list its contents.
    QCOMPARE(w.Tree()->SelectedKey(), key);
    QCOMPARE(w.GridRows(), 0);  // the new, empty item is listed
    const int picture = PictureOf(kind);
    const QIcon expected = locked ? w.main.Pictures.TreeLock(picture) : w.main.Pictures.Tree(picture);
    // Icons cannot be compared directly. Copies of one QIcon share a cache key, so equal keys mean
    // that the node shows this very picture.
    QCOMPARE(node->icon(0).cacheKey(), expected.cacheKey());
    // The mark on the node and its flag are kept apart from the icon, so all of them have to
    // follow the lock setting.
    QCOMPARE(TreeControl::HasLockMark(node), locked);
    QCOMPARE(TreeControl::LockFlag(node), locked);
}

void ContainersTest::editUpdatesTreeAndGrid_data()
{
    QTest::addColumn<ContainerKind>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<int>("gridRowsBefore");  // the item itself is listed first
    QTest::addColumn<int>("gridRowsAfter");
    QTest::addColumn<QString>("picture");     // "open", "locked" or "as before"

    // Opening the cabinet lists two rows. Locking it must empty the grid at once, although the
    // node is still selected.
    QTest::newRow("cabinet becomes locked") << ContainerKind::Cabinet << "000003C" << true << 2 << 0 << "locked";
    // Taking the lock away changes the icon but leaves the listed row in place.
    QTest::newRow("cabinet becomes open") << ContainerKind::Cabinet << "000004C" << false << 1 << 1 << "open";
    QTest::newRow("drawer becomes locked") << ContainerKind::Drawer << "000002D" << true << 2 << 0 << "locked";
    QTest::newRow("folder becomes locked") << ContainerKind::Folder << "000002F" << true << 3 << 0 << "locked";
    // When the lock setting stays the same, neither the grid nor the icon may change, though the
    // name does.
    QTest::newRow("folder lock unchanged") << ContainerKind::Folder << "000002F" << false << 3 << 3 << "as before";
    // The grid is empty before and after, so in this row only the unchanged icon shows that saving
    // did not lock the opened folder again.
    QTest::newRow("locked folder stays locked") << ContainerKind::Folder << "000003F" << true << 0 << 0 << "as before";
}

void ContainersTest::editUpdatesTreeAndGrid()
{
    QFETCH(ContainerKind, kind);
    QFETCH(QString, key);
    QFETCH(bool, lock);
    QFETCH(int, gridRowsBefore);
    QFETCH(int, gridRowsAfter);
    QFETCH(QString, picture);

    SampleWindow w;
    QTreeWidgetItem *node = w.Node(key);
    // Properties comes after the node was opened, so a locked one shows unlocked by now.
    gbUnlockAll = true;
    w.main.ptrvwVobix_NodeClick(0, node, 10, 10);
    gbUnlockAll = false;
    QCOMPARE(w.GridRows(), gridRowsBefore);
    // Taken after the click, because opening a locked node changes its icon; the icon to be kept
    // is the one shown when the dialog opens.
    const qint64 iconBefore = node->icon(0).cacheKey();

    OpenDialog dialog = ToEdit(kind, key);
    dialog.name->setText("  Renamed ");
    dialog.lock->setChecked(lock);
    // OK stores the change and updates the node and the grid in the same call, with no reload in
    // between.
    dialog.click(0);

    QCOMPARE(w.env.BoxTexts(), QStringList());
    QCOMPARE(w.env.notices, QStringList{"Successfully saved the record."});
    const QString table = TableOf(kind);
    // chopped(1) takes off the type letter, so 000003C is looked up as 000003.
    QCOMPARE(Row(QString("SELECT Name, %1Locked FROM %1 WHERE %1ID='%2'").arg(table, key.chopped(1))),
             (QVariantList{"Renamed", lock ? 1 : 0}));
    // node was fetched before the edit, so this also shows that the existing item is updated and
    // not replaced by a new one.
    QCOMPARE(node->text(0), QString("Renamed"));
    QCOMPARE(w.GridRows(), gridRowsAfter);
    const int number = PictureOf(kind);
    if (picture == "locked")
        QCOMPARE(node->icon(0).cacheKey(), w.main.Pictures.TreeLock(number).cacheKey());
    else if (picture == "open")
        QCOMPARE(node->icon(0).cacheKey(), w.main.Pictures.Tree(number).cacheKey());
    else
        QCOMPARE(node->icon(0).cacheKey(), iconBefore);
    // An unchanged lock leaves the node as it was. A locked folder that was opened may look
    // unlocked, so its marks are not compared with the setting.
    if (picture != "as before") {
        QCOMPARE(TreeControl::HasLockMark(node), lock);
        QCOMPARE(TreeControl::LockFlag(node), lock);
    }
}

void ContainersTest::editModeShowsTheStoredItem()
{
    SampleWindow w;
    frmCreate cabinet;
    cabinet.PrepareToEdit("000004C");
    QCOMPARE(cabinet.windowTitle(), QString("Edit Cabinet"));
    QCOMPARE(cabinet.lblCreate[3]->text(), QString("Edit Cabinet"));
    QCOMPARE(cabinet.lblCreate[2]->text(), QString("Cabinet Properties:"));
    // The width of the label depends on the font, so the expected width is worked out from it: a
    // label of 100 pixels needs an image of 120.
    QCOMPARE(cabinet.imgCreate[0]->width(), qRound(1.2 * cabinet.lblCreate[2]->width()));
    // Edit mode uses 11, 12 and 13 for the three kinds; a dialog for a new folder has 3 instead,
    // as folderListsCascade checks.
    QCOMPARE(cabinet.miCrType, short(11));
    QCOMPARE(cabinet.txtCreate[0]->text(), QString("Work & Tax"));
    QCOMPARE(cabinet.txtCreate[1]->text(), QString("Clients and tax returns"));
    QCOMPARE(cabinet.dtpCreate[0]->date(), QDate(2025, 2, 10));
    QVERIFY(cabinet.chkCreate[0]->isChecked());

    frmCrDr drawer;
    drawer.PrepareToEdit("000004D");
    QCOMPARE(drawer.windowTitle(), QString("Edit Drawer"));
    QCOMPARE(drawer.miCrType, short(12));
    // The list holds only the item's own cabinet and is disabled, so an edit cannot move the
    // drawer elsewhere.
    QCOMPARE(drawer.cboCrDr[0]->count(), 1);
    QCOMPARE(drawer.cboCrDr[0]->currentText(), QString("Work & Tax"));
    QVERIFY(!drawer.cboCrDr[0]->isEnabled());

    frmCrFol folder;
    folder.PrepareToEdit("000003F");
    QCOMPARE(folder.windowTitle(), QString("Edit Folder"));
    QCOMPARE(folder.miCrType, short(13));
    QCOMPARE(folder.Tag, QString("EDIT"));
    QCOMPARE(folder.cboCrFol[0]->currentText(), QString("Home"));
    QCOMPARE(folder.cboCrFol[1]->currentText(), QString("Bills"));
    QVERIFY(!folder.cboCrFol[0]->isEnabled() && !folder.cboCrFol[1]->isEnabled());
    QVERIFY(folder.chkCrFol[0]->isChecked());

    // Filling the fields is no change of the user's: Cancel asks nothing.
    QSignalSpy cabinetClosed(&cabinet, &QDialog::finished);
    QSignalSpy drawerClosed(&drawer, &QDialog::finished);
    QSignalSpy folderClosed(&folder, &QDialog::finished);
    cabinet.cmdCrCab_Click(1);
    drawer.cmdCrDra_Click(1);
    folder.cmdCrFol_Click(1);
    // Each dialog has to finish once; the sum of three also fails if one of them stays open.
    QCOMPARE(cabinetClosed.size() + drawerClosed.size() + folderClosed.size(), 3);
    QCOMPARE(w.env.BoxTexts(), QStringList());
}

void ContainersTest::failedPreparingClosesTheDialog_data()
{
    QTest::addColumn<ContainerKind>("kind");
    QTest::addColumn<QString>("key");
    // No item has the id 000099, so reading it fails just as for a node that has vanished from the
    // database.
    QTest::newRow("cabinet gone") << ContainerKind::Cabinet << "000099C";
    QTest::newRow("deleted cabinet") << ContainerKind::Cabinet << "000005C";
    QTest::newRow("drawer gone") << ContainerKind::Drawer << "000099D";
    QTest::newRow("folder gone") << ContainerKind::Folder << "000099F";
    // The folder itself exists, as the test adds it, but its drawer does not.
    QTest::newRow("folder's drawer gone") << ContainerKind::Folder << "000009F";
}

void ContainersTest::failedPreparingClosesTheDialog()
{
    QFETCH(ContainerKind, kind);
    QFETCH(QString, key);
    SampleFiling filing;
    gcnDB.Execute("INSERT INTO Folder (DrawerID, FolderID, Name) VALUES ('000099', '000009', 'Stray')");
    // Preparing already shows the error, before exec() is called.
    OpenDialog dialog = ToEdit(kind, key);
    QCOMPARE(filing.env.BoxTexts(), QStringList{"Error: 3021 Failed to retrieve the properties."});
    QCOMPARE(filing.env.boxes[0].icon, MsgIcon::Critical);
    bool shown = false;
    // The timer can fire only if exec() starts an event loop, which would mean that the dialog was
    // opened. It then rejects the dialog, so the test fails instead of hanging. If exec() returns
    // at once, the pending timer goes away with the form.
    QTimer::singleShot(0, dialog.form.get(), [&] {
        shown = true;
        dialog.form->reject();
    });
    // exec() has to return Rejected straight away, since there is nothing to edit.
    QCOMPARE(dialog.form->exec(), int(QDialog::Rejected));
    QVERIFY(!shown);
}

void ContainersTest::unsavedChangesQuestion_data()
{
    QTest::addColumn<ContainerKind>("kind");
    QTest::addColumn<QString>("editKey");  // empty: create, in Home > Bills
    QTest::addColumn<QString>("change");   // what the user changes
    QTest::addColumn<bool>("viewOnly");
    QTest::addColumn<int>("button");  // -1: the Escape key
    // Used only if a question comes up; in the rows without boxes it stays unused.
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");

    const auto C = ContainerKind::Cabinet, D = ContainerKind::Drawer, F = ContainerKind::Folder;
    const auto Yes = MsgResult::Yes, No = MsgResult::No;
    auto asked = [](const QString &name, const QString &kind) {
        return QString("Do you want to save the changes you made to '%1' %2?").arg(name, kind);
    };
    QTest::newRow("nothing changed") << C << "" << "" << false << 1 << No << QStringList() << true << false;
    // The question quotes the name as typed, with its blank at the end.
    QTest::newRow("typed, No") << C << "" << "name" << false << 1 << No << QStringList{asked("Tax ", "cabinet")} << true
                               << false;
    // Yes saves as OK would and then closes, so the question stays the only box.
    QTest::newRow("typed, Yes, close button") << D << "" << "name" << false << 2 << Yes
                                              << QStringList{asked("Tax ", "drawer")} << true << true;
    // The box ends up empty as it began, but it was changed in between, so the question comes. Yes
    // then starts a save that is refused for the missing name, and the dialog stays open.
    QTest::newRow("emptied, Yes refused") << C << "" << "emptied" << false << 1 << Yes
                                          << QStringList{asked("", "cabinet"), "Please fill in the cabinet name."} << false
                                          << false;
    // What counts as a change differs by kind. The date counts for a cabinet but not for a drawer
    // or folder, and the lock counts for a drawer but not for a folder, as the next rows show.
    QTest::newRow("cabinet date") << C << "" << "date" << false << 1 << No << QStringList{asked("", "cabinet")} << true
                                  << false;
    QTest::newRow("drawer date") << D << "" << "date" << false << 1 << No << QStringList() << true << false;
    QTest::newRow("drawer lock") << D << "" << "lock" << false << 1 << No << QStringList{asked("", "drawer")} << true
                                 << false;
    QTest::newRow("folder lock") << F << "" << "lock" << false << 1 << No << QStringList() << true << false;
    QTest::newRow("folder date") << F << "" << "date" << false << 2 << No << QStringList() << true << false;
    // Choosing another drawer counts as a change even though the name is still empty.
    QTest::newRow("folder drawer chosen") << F << "" << "list" << false << 1 << No << QStringList{asked("", "folder")}
                                          << true << false;
    // With the OK button hidden nothing can be saved, so the typed name is dropped without a
    // question.
    QTest::newRow("view mode never asks") << F << "000002F" << "name" << true << 1 << Yes << QStringList() << true
                                          << false;
    // Escape must not bypass the question by going straight to reject().
    QTest::newRow("Escape asks as Cancel") << D << "" << "name" << false << -1 << No
                                           << QStringList{asked("Tax ", "drawer")} << true << false;
    QTest::newRow("edit, Yes saves") << C << "000003C" << "name" << false << 2 << Yes
                                     << QStringList{asked("Tax ", "cabinet")} << true << true;
}

void ContainersTest::unsavedChangesQuestion()
{
    QFETCH(ContainerKind, kind);
    QFETCH(QString, editKey);
    QFETCH(QString, change);
    QFETCH(bool, viewOnly);
    QFETCH(int, button);
    QFETCH(MsgResult, answer);
    QFETCH(QStringList, boxes);
    QFETCH(bool, closed);
    QFETCH(bool, saved);

    SampleWindow w;
    // New items start from folder 000002F, so a drawer gets its cabinet and a folder its drawer
    // from the selection, and a save needs only a name.
    OpenDialog dialog = editKey.isEmpty() ? ToCreate(kind, "000002F") : ToEdit(kind, editKey);
    // A hidden OK button is what makes the dialog view-only; openersShowThePreparedDialog checks
    // that OpenProperties hides it.
    dialog.ok->setHidden(viewOnly);
    QSignalSpy finished(dialog.form.get(), &QDialog::finished);
    if (change == "name") {
        dialog.name->setText("Tax ");
    } else if (change == "emptied") {
        // Two steps are needed, as setting an empty text in a box that is empty already would
        // change nothing.
        dialog.name->setText("x");
        dialog.name->setText("");
    } else if (change == "date") {
        dialog.created->setDate(QDate(2020, 1, 1));
    } else if (change == "lock") {
        dialog.lock->setChecked(true);
    } else if (change == "list") {
        // Only the folder row uses "list", so the cast is valid. Home has two drawers, so there is
        // an entry 1.
        static_cast<frmCrFol *>(dialog.form.get())->cboCrFol[1]->setCurrentIndex(1);
    }
    // Queued before the button is pressed, because the question is answered while the click is
    // still running.
    w.env.answers.push_back(answer);
    if (button < 0)
        QTest::keyClick(dialog.form.get(), Qt::Key_Escape);
    else
        dialog.click(button);

    QCOMPARE(w.env.BoxTexts(), boxes);
    if (!boxes.isEmpty() && boxes[0].startsWith("Do you"))
        QCOMPARE(w.env.boxes[0].icon, MsgIcon::Exclamation);
    QCOMPARE(finished.size(), closed ? 1 : 0);
    // A save announces itself by a notice, so a notice must be there exactly when the row expects
    // a save.
    QCOMPARE(!w.env.notices.isEmpty(), saved);
}

// The dialog is used twice: No to the offer refuses the save and keeps the input, and Yes leads
// through the password dialog to a saved, locked cabinet.
void ContainersTest::lockWithoutPasswordOffersToCreateIt()
{
    SampleWindow w;
    // Without a stored password nothing could be unlocked again, so locking has to lead to the
    // offer first.
    gcnDB.Execute("UPDATE ScannerSetting SET VobixPassword=Null");
    const QString offer = "Vobix password is not created. Do you want to create now?";

    frmCreate dialog;
    dialog.PrepareToCreate();
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.txtCreate[0]->setText("Taxes");
    dialog.chkCreate[0]->setChecked(true);
    w.env.answers.push_back(MsgResult::No);
    dialog.cmdCrCab_Click(0);
    // Turning the offer down brings a second box, the refusal that validation gives for a lock
    // without a password.
    QCOMPARE(w.env.BoxTexts(), (QStringList{offer, "Cannot lock the cabinet since the password is not set."}));
    QCOMPARE(finished.size(), 0);
    QCOMPARE(Count("SELECT count(*) FROM Cabinet WHERE Name='Taxes'"), 0);

    // Yes: the password is set in its dialog, then the cabinet is saved locked.
    w.env.boxes.clear();
    w.env.answers.push_back(MsgResult::Yes);
    // Set up before the click, because the password dialog opens and has to be filled in while
    // cmdCrCab_Click is still running.
    const auto watch = WhenModalShown([](QWidget *modal) {
        auto *setting = qobject_cast<frmSetPwd *>(modal);
        QVERIFY(setting);
        setting->txtSetPwd[1]->setText("abc");
        setting->txtSetPwd[2]->setText("abc");
        setting->cmdSetPwd_Click(0);
    });
    // The name and the lock are not set again; they must have survived the refused attempt.
    dialog.cmdCrCab_Click(0);
    QCOMPARE(w.env.BoxTexts(), QStringList{offer});
    QCOMPARE(finished.size(), 1);
    QCOMPARE(Row("SELECT CabinetLocked FROM Cabinet WHERE Name='Taxes'"), QVariantList{1});
    QVERIFY(TreeControl::HasLockMark(w.Node("000006C")));
}

void ContainersTest::folderListsCascade()
{
    SampleWindow w;
    // A cabinet without drawers is needed for the last step of the cascade.
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000006', 'Empty')");
    frmCrFol folder;
    folder.PrepareToCreate("000003C");
    QCOMPARE(folder.windowTitle(), QString("Create New Folder"));
    QCOMPARE(folder.lblCreate[4]->text(), QString("Folder Properties:"));
    QCOMPARE(folder.miCrType, short(3));
    QComboBox *cabinets = folder.cboCrFol[0];
    QComboBox *drawers = folder.cboCrFol[1];
    // The system cabinets are never offered.
    QStringList offered;
    for (int i = 0; i < cabinets->count(); ++i)
        offered << cabinets->itemText(i);
    // Empty was added last but comes first, so the list is sorted by name and not by id.
    QCOMPARE(offered, (QStringList{"Empty", "Home", "Work & Tax"}));
    // A cabinet key chooses its cabinet and lists its drawers, choosing none.
    QCOMPARE(cabinets->currentText(), QString("Home"));
    QCOMPARE(drawers->count(), 2);
    // With two drawers to choose from, the dialog does not decide for the user.
    QCOMPARE(drawers->currentIndex(), -1);

    // A change of cabinet has to refill the drawer list. Work & Tax has a single drawer, Clients,
    // which is then chosen right away.
    cabinets->setCurrentIndex(cabinets->findText("Work & Tax"));
    QCOMPARE(drawers->count(), 1);
    QCOMPARE(drawers->currentText(), QString("Clients"));

    // The drawers of the previous cabinet must go, or a folder could be stored in a drawer of
    // another cabinet.
    cabinets->setCurrentIndex(cabinets->findText("Empty"));
    QCOMPARE(drawers->count(), 0);
    folder.txtcrFol[0]->setText("Letters");
    folder.cmdCrFol_Click(0);
    QCOMPARE(w.env.BoxTexts(), QStringList{"Please select a drawer."});

    // Held items choose nothing; OK asks for a cabinet.
    w.env.boxes.clear();
    frmCrDr drawer;
    drawer.PrepareToCreate("1OH");
    QCOMPARE(drawer.windowTitle(), QString("Create New Drawer"));
    QCOMPARE(drawer.cboCrDr[0]->currentIndex(), -1);
    drawer.txtCrDr[0]->setText("Letters");
    drawer.cmdCrDra_Click(0);
    QCOMPARE(w.env.BoxTexts(), QStringList{"Please select a cabinet."});
}

void ContainersTest::failedSaveIsReported_data()
{
    QTest::addColumn<ContainerKind>("kind");
    QTest::addColumn<QStringList>("boxes");
    // The date of a new item starts as today, so the expected statement is built with the current
    // date.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // SQLite reports 19, its constraint error, when a trigger raises ABORT.
    QTest::newRow("cabinet") << ContainerKind::Cabinet << QStringList{"Error: 19 Failed to create a cabinet."};
    // Only the drawer dialog adds a second box with the failed SQL statement.
    QTest::newRow("drawer shows its statement")
        << ContainerKind::Drawer
        << QStringList{"Error: 19 Failed to create a drawer.",
                       "Insert Into Drawer (filetype,CabinetID,DrawerID,Name,Description,Desc50,CreatedDate,DrawerLocked) "
                       "values(22,'000003','000006','Taxes',Null,Null,'" + today + "',0)"};
    QTest::newRow("folder") << ContainerKind::Folder << QStringList{"Error: 19 Failed to create a folder."};
}

void ContainersTest::failedSaveIsReported()
{
    QFETCH(ContainerKind, kind);
    QFETCH(QStringList, boxes);
    SampleWindow w;
    const QString table = TableOf(kind);
    gcnDB.Execute(QString("CREATE TRIGGER Refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(table));
    // Counted before the attempt, so that a node added in spite of the failure is noticed.
    const int nodes = w.Tree()->NodeCount();
    OpenDialog dialog = ToCreate(kind, "000002F");
    QSignalSpy finished(dialog.form.get(), &QDialog::finished);
    dialog.name->setText("Taxes");
    dialog.click(0);
    QCOMPARE(w.env.BoxTexts(), boxes);
    QCOMPARE(w.env.boxes[0].icon, MsgIcon::Critical);
    QCOMPARE(finished.size(), 0);  // the user's input stays for another try
    QCOMPARE(w.Tree()->NodeCount(), nodes);
    QVERIFY(w.env.notices.isEmpty());
}

void ContainersTest::drawerFailureShowsTheLastStatement()
{
    SampleWindow w;
    // Prepared while the Cabinet table still has its name, since preparing looks up the cabinet of
    // folder 000002F.
    OpenDialog dialog = ToCreate(ContainerKind::Drawer, "000002F");
    dialog.name->setText("Taxes");
    // The duplicate check is the first statement of the save; without its table it fails.
    gcnDB.Execute("ALTER TABLE Cabinet RENAME TO CabinetGone");
    dialog.click(0);
    const QStringList boxes = w.env.BoxTexts();
    QCOMPARE(boxes.size(), 2);
    // 1 is SQLite's general SQL error, which a missing table gives, as against the 19 of a refused
    // insert.
    QCOMPARE(boxes[0], QString("Error: 1 Failed to create a drawer."));
    // The second box shows whichever statement ran last. Here that is the query of the duplicate
    // check, because the save never got as far as its INSERT.
    QVERIFY2(boxes[1].startsWith("SELECT Drawer.DrawerID FROM Drawer") && boxes[1].contains("(Drawer.Name='Taxes')"),
             qPrintable(boxes[1]));
    QCOMPARE(w.env.boxes[1].icon, MsgIcon::None);
    QCOMPARE(Count("SELECT count(*) FROM Drawer WHERE Name='Taxes'"), 0);
}

void ContainersTest::emojiAtTheLimitsIsKeptWhole()
{
    // Both limits end on an emoji, two UTF-16 units that count as one character.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x81");
    // 63 letters and the emoji make 64 characters, the limit of the box, but 65 UTF-16 units. A
    // limit counted in units would refuse the emoji or cut it in half.
    const QString name = QString(63, 'n') + emoji;
    // The emoji is character 50, so Desc50 has to end with it, at 51 units, and drop only "and
    // more".
    const QString description = QString(49, 'd') + emoji + "and more";
    SampleWindow w;
    OpenDialog dialog = ToCreate(ContainerKind::Drawer, "000002F");
    // Typed one character at a time, as a user would, up to and past the limit.
    for (const QString &piece : {QString(63, 'n'), emoji, QString("x")})
        dialog.name->insertPlainText(piece);
    // The emoji still fitted in, and the x after it, as character 65, was refused.
    QCOMPARE(dialog.name->text(), name);
    dialog.description->setText(description);
    dialog.click(0);
    QCOMPARE(w.env.BoxTexts(), QStringList());

    const QVariantList row = Row("SELECT Name, Description, Desc50 FROM Drawer WHERE DrawerID='000006'");
    QCOMPARE(row.value(0).toString(), name);
    QCOMPARE(row.value(1).toString(), description);
    QCOMPARE(row.value(2).toString(), QString(49, 'd') + emoji);
    // Read back for editing, the name is whole again.
    OpenDialog edit = ToEdit(ContainerKind::Drawer, "000006D");
    QCOMPARE(edit.name->text(), name);
}

// The ids do not follow one pattern: for a drawer edit is 1007 and create 1008, while for cabinets
// and folders create has the lower number.
void ContainersTest::helpFollowsTheMode_data()
{
    QTest::addColumn<ContainerKind>("kind");
    QTest::addColumn<QString>("editKey");
    QTest::addColumn<QString>("helpId");
    QTest::newRow("create cabinet") << ContainerKind::Cabinet << "" << "1005";
    QTest::newRow("edit cabinet") << ContainerKind::Cabinet << "000003C" << "1006";
    QTest::newRow("create drawer") << ContainerKind::Drawer << "" << "1008";
    QTest::newRow("edit drawer") << ContainerKind::Drawer << "000002D" << "1007";
    QTest::newRow("create folder") << ContainerKind::Folder << "" << "1009";
    QTest::newRow("edit folder") << ContainerKind::Folder << "000002F" << "1010";
}

void ContainersTest::helpFollowsTheMode()
{
    QFETCH(ContainerKind, kind);
    QFETCH(QString, editKey);
    QFETCH(QString, helpId);
    SampleFiling filing;
    OpenDialog dialog = editKey.isEmpty() ? ToCreate(kind, "") : ToEdit(kind, editKey);
    // The key code goes straight to the handler, so the test needs neither a shown dialog nor the
    // keyboard focus.
    dialog.form->Form_KeyUp(112);
    QCOMPARE(filing.env.openedUrls.size(), 1);
    QCOMPARE(HelpTopicOf(filing.env.openedUrls[0]), helpId);
}

// The limit applies to what is typed and not to what the program sets, so a stored text is never
// cut just by being shown.
void ContainersTest::textBoxesKeepTheirLimits()
{
    TextBox name(false, 64);
    int changes = 0;
    connect(&name, &TextBox::Changed, [&] { ++changes; });
    name.setText(QString(64, 'n'));
    // One setText must give one Changed signal, even for a text that fills the box to its limit.
    QCOMPARE(changes, 1);
    // Typing past the limit keeps what was there.
    name.moveCursor(QTextCursor::Start);
    // The cursor is at the start, so the place matters: cutting off the end afterwards would leave
    // xy and 62 n. The typed letters have to be refused instead.
    name.insertPlainText("xy");
    QCOMPARE(name.text(), QString(64, 'n'));
    // A longer stored name is shown whole, so saving it unchanged cannot shorten it.
    name.setText(QString(70, 'n'));
    QCOMPARE(name.text(), QString(70, 'n'));

    TextBox description(true, 10);
    description.setText("0123456");
    description.moveCursor(QTextCursor::End);
    // Of the six characters only three fit, as 7 and 3 make 10. So the part that fits is taken and
    // ABC is dropped; the insertion is not refused as a whole.
    description.insertPlainText("789ABC");
    QCOMPARE(description.text(), QString("0123456789"));
}

void ContainersTest::openersShowThePreparedDialog()
{
    SampleWindow w;
    QString title;
    bool okShown = true;
    // The properties are checked from inside, while the modal dialog is open; the title and the
    // button state are copied out because the dialog is gone once OpenProperties returns.
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *folder = qobject_cast<frmCrFol *>(modal);
        QVERIFY(folder);
        title = folder->windowTitle();
        // isHidden() tells whether the button itself was hidden, whatever its parents' state.
        okShown = !folder->cmdCrFol[0]->isHidden();
        folder->cmdCrFol_Click(1);
    });
    ContainerDialog::OpenProperties<frmCrFol>("000002F", true);
    QCOMPARE(title, QString("Edit Folder"));
    QVERIFY(!okShown);

    const auto watch2 = WhenModalShown([](QWidget *modal) {
        auto *drawer = qobject_cast<frmCrDr *>(modal);
        QVERIFY(drawer);
        QCOMPARE(drawer->cboCrDr[0]->currentText(), QString("Home"));
        drawer->txtCrDr[0]->setText("Taxes");
        drawer->cmdCrDra_Click(0);
    });
    ContainerDialog::OpenToCreate<frmCrDr>("000003C");
    // The dialog was prepared from the cabinet key and OK stored the drawer, so its node must be
    // in the tree by now.
    QVERIFY(w.Node("000006D"));

    // A dialog whose preparing failed is not shown at all.
    QObject guard;
    bool shown = false;
    // Guards against a hang: if the dialog did open, its event loop would run this after a second
    // and close it. Otherwise OpenProperties returns at once, and the timer ends with guard at the
    // latest, before the captured variable is gone.
    QTimer::singleShot(1000, &guard, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    ContainerDialog::OpenProperties<frmCreate>("000099C");
    QVERIFY(!shown);
    QCOMPARE(w.env.BoxTexts(), QStringList{"Error: 3021 Failed to retrieve the properties."});
}

void ContainersTest::newItemDialogsTakeWhatIsTyped_data()
{
    QTest::addColumn<QString>("selected");  // the browse tree's node
    QTest::addColumn<QString>("command");   // a context-menu entry, or a toolbar button
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("startsIn");
    QTest::addColumn<QStringList>("lists");  // the parent lists' names
    QTest::addColumn<QStringList>("chosen"); // their entries after the typing
    QTest::addColumn<QString>("name");       // the Name box's name
    // The sample's cabinets are Home and Work & Tax: a "W" that reached the cabinet list
    // would choose Work & Tax, a space open the list.
    QTest::newRow("Create Drawer on a cabinet")
        << "000003C" << "mnuPUCreateDrawer" << "Warranty papers" << "txtCrDr0" << QStringList{"cboCrDr0"}
        << QStringList{"Home"} << "txtCrDr0";
    // The selection is a drawer, yet the new one goes beside it, so the list shows the drawer's
    // cabinet.
    QTest::newRow("Create Drawer on a drawer")
        << "000002D" << "mnuPUCreateDrawer" << "Warranty papers" << "txtCrDr0" << QStringList{"cboCrDr0"}
        << QStringList{"Home"} << "txtCrDr0";
    QTest::newRow("Create Folder on a drawer")
        << "000002D" << "mnuPUCreateFolder" << "Water 2026" << "txtcrFol0" << QStringList{"cboCrFol0", "cboCrFol1"}
        << QStringList{"Home", "Bills"} << "txtcrFol0";
    // The scan dialog has three parent lists, and the selected folder settles all of them, so
    // typing can start in the name.
    QTest::newRow("Scan Document(s) on a folder")
        << "000002F" << "mnuPUScan" << "Water bill" << "txtScan0" << QStringList{"cboScan0", "cboScan1", "cboScan2"}
        << QStringList{"Home", "Bills", "Electricity"} << "txtScan0";
    // Only the cabinet comes from the selection: the drawer is still to be chosen, there.
    QTest::newRow("Create Folder on a cabinet, from the toolbar")
        << "000003C" << "cmdTBarBtns3" << "M" << "cboCrFol1" << QStringList{"cboCrFol0", "cboCrFol1"}
        << QStringList{"Home", "Medical"} << "txtcrFol0";
}

// A dialog for a new item opened on a selection starts where the user has to fill in: typing
// at once fills the name, and the parents the selection chose stay chosen.
void ContainersTest::newItemDialogsTakeWhatIsTyped()
{
    // In the toolbar row the typed M goes to the drawer list, where a letter picks the entry that
    // begins with it, here Medical.
    QFETCH(QString, selected);
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(QString, startsIn);
    QFETCH(QStringList, lists);
    QFETCH(QStringList, chosen);
    QFETCH(QString, name);
    SampleWindow w;
    // The right click makes the node the current selection, which the command then uses.
    w.main.ptrvwVobix_NodeRightClick(0, w.Node(selected), 10, 10);
    // An open popup takes the keyboard in Qt, so the context menu is closed before the dialog is
    // to receive any keys.
    w.main.mnuPU->hide();
    QString focused;
    QString nameText;
    QStringList chosenAfter;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        // Closes the dialog however the lambda ends. QVERIFY returns early on failure, and without
        // this the dialog would stay open and block the command that opened it.
        const auto leave = qScopeGuard([modal] { modal->close(); });
        QVERIFY(QTest::qWaitForWindowActive(modal));
        QTRY_VERIFY(QApplication::focusWidget());
        // Noted before the typing, which could move the focus.
        focused = QApplication::focusWidget()->objectName();
        // The keys go to whatever has the focus, not to a control chosen by the test, so a wrong
        // starting place shows in the name and in the lists.
        QTest::keyClicks(QApplication::focusWidget(), typed);
        nameText = modal->findChild<TextBox *>(name)->text();
        for (const QString &list : lists)
            chosenAfter << modal->findChild<QComboBox *>(list)->currentText();
    });
    // Menu entries are actions and toolbar commands are buttons, so the name is looked up as an
    // action first and as a button only if there is none.
    if (auto *entry = w.main.findChild<QAction *>(command))
        entry->trigger();
    else
        w.main.findChild<QAbstractButton *>(command)->click();
    // Checked first, since without a dialog the values below would just be empty and say nothing
    // about the cause.
    QVERIFY(watch->Acted());
    QCOMPARE(chosenAfter, chosen);
    // If typing starts in a list, the name has to stay empty: none of the keys may reach it.
    QCOMPARE(nameText, startsIn == name ? typed : QString());
    QCOMPARE(focused, startsIn);
}

// The class with Q_OBJECT is declared in a .cpp file, so its .moc has to be included after it;
// without that the program would not link.
QTEST_MAIN(ContainersTest)
#include "tst_containers.moc"
