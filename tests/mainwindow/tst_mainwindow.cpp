/*
 * Drives the main window through its own handlers and public members, then reads back its trees,
 * grids, labels and message boxes. A typical test makes a TestEnvironment, loads the sample
 * filing, changes rows over a separate connection if the case needs it, and only then runs
 * MDIForm_Load, because the tree and the start-up selection are built from what the database holds
 * at that moment. Listings reach the grids either by calling the fillers directly or by
 * TreeViewClick on a tree node. The window's code and the tests share the global connection gcnDB,
 * which MDIForm_Unload closes.
 */
#include "support/OtherWriter.h"
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "core/DialogServices.h"
#include "core/Globals.h"
#include "mainwindow/frmMain.h"
#include "platform/ImageControl.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"
#include "views/DataGrid.h"
#include "views/MainWindowHub.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QtTest>

namespace {
// Reads the direct children only, in the order the tree shows them, so a comparison checks the
// sorting as well as the membership.
QStringList ChildKeys(const QTreeWidgetItem *node)
{
    QStringList keys;
    for (int i = 0; i < node->childCount(); ++i)
        keys << TreeControl::KeyOf(node->child(i));
    return keys;
}

QStringList RootKeys(const TreeControl *tree)
{
    QStringList keys;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        keys << TreeControl::KeyOf(tree->topLevelItem(i));
    return keys;
}

// Reads the names from adatDocs, the record source behind the browse grid, in listing order.
// Search results live in adatSearch and do not show up here.
QStringList GridNames(const frmMain &main)
{
    QStringList names;
    for (int row = 0; row < main.adatDocs->RecordCount(); ++row)
        names << main.adatDocs->Value(row, QStringLiteral("Name")).toString();
    return names;
}

// Takes the size from the file on disk, as an independent figure to hold against the database.
// QFileInfo gives 0 for a file that does not exist, so a missing sample lowers the expected sum
// instead of raising an error.
qint64 SampleSize(const TestEnvironment &env, const QString &file) { return QFileInfo(env.DataFile(file)).size(); }
}

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// of its _data partner. Each test declares its TestEnvironment before its frmMain, so the window
// is destroyed first, while its environment still exists.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void oneRecordOfTheMainWindow();
    void browseTreeHoldsTheWholeFiling();
    void recycleBinBranch();
    void fillReportsItsFailureAndLoadGoesOn();
    void startupReselectsStoredItem_data();
    void startupReselectsStoredItem();
    void fillersListRowsCounterAndTotal();
    void noItemKeyEmptiesTheGrid();
    void fillerFailuresReportTheirOwnSentence_data();
    void fillerFailuresReportTheirOwnSentence();
    void unloadGoesOnWhenTheKeyCannotBeStored();
    void closingWhileAnotherProgramWritesDropsTheKey();
    void searchGridListsTheResultTreesChildren();
    void totalsBeyondThirtyTwoBits();
    void listingRequestedDuringListingRunsAfterIt();
    void gridColumnsFollowTheListedKind();
    void viewSwitchBoundaries_data();
    void viewSwitchBoundaries();
    void rowChangeShowsSizeAndThumbnail();
    void impossibleFileSizesCountAsZero_data();
    void impossibleFileSizesCountAsZero();
    void unloadStoresTheSelectedKey_data();
    void unloadStoresTheSelectedKey();
    void searchListsStartWithTheirAllEntries();
};

// The dialogs centre over the main window and the other windows reach it as their hub
// through one record, which follows the window: a second main window keeps it when the
// first goes.
void MainWindowTest::oneRecordOfTheMainWindow()
{
    TestEnvironment env(false);
    // The three accessors must agree on the same pointer; with no main window, all three give
    // null.
    const auto knownAs = [](const frmMain *main) {
        return MainWindowWidget() == main && MainHub() == main && MainForm() == main;
    };
    QVERIFY(knownAs(nullptr));
    auto *first = new frmMain;
    QVERIFY(knownAs(first));
    auto *second = new frmMain;
    QVERIFY(knownAs(second));
    // The first window is no longer the recorded one here, so its destructor must leave the record
    // alone. Clearing it without a check would cut the second window off from its dialogs.
    delete first;
    QVERIFY(knownAs(second));
    delete second;
    QVERIFY(knownAs(nullptr));
}

void MainWindowTest::browseTreeHoldsTheWholeFiling()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    // A live drawer of a deleted cabinet has no node, nor has what lies in it.
    {
        // The inner scope destroys this connection before the window loads, so the added rows are
        // in place when the tree is filled.
        Connection cn;
        cn.Open(env.DataFile("VOBIX.db"), kDatabasePassword);
        cn.Execute("INSERT INTO Drawer (CabinetID, DrawerID, Name) VALUES ('000005', '000009', 'Orphan')");
        cn.Execute("INSERT INTO Folder (DrawerID, FolderID, Name) VALUES ('000009', '000009', 'Orphan folder')");
        cn.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000006', 'alpha')");
    }
    frmMain main;
    main.MDIForm_Load();
    TreeControl *tree = main.ptrvwVobix[0];

    // The cabinets come in name order without regard to case: the lower-case "alpha" (000006)
    // stands before "Home" (000003), where a plain byte comparison would put it after "Work &
    // Tax".
    QCOMPARE(RootKeys(tree), (QStringList{"000006C", "000003C", "000001C", "000002C", "000004C"}));
    QVERIFY(!tree->Exists("000009D"));
    QVERIFY(!tree->Exists("000009F"));
    QVERIFY(!tree->Exists("000005C"));  // in the recycle bin
    QCOMPARE(ChildKeys(tree->Find("000003C")), (QStringList{"000002D", "000003D"}));
    // Name order again, not number order: Contract is 00000002, Invoice April 00000003 and Invoice
    // March 00000001.
    QCOMPARE(ChildKeys(tree->Find("000002F")), (QStringList{"00000002O", "00000003O", "00000001O"}));
    // The ampersand must come through as it is, neither doubled nor swallowed as a shortcut mark.
    QCOMPARE(tree->Find("000004C")->text(0), QString("Work & Tax"));

    // The mark must be on locked items at cabinet, folder and document level, and absent from open
    // ones, the recycle bin root and a held scan. The key doubles as the failure message, so a
    // failing row names its node.
    const struct {
        const char *key;
        bool locked;
    } locks[] = {{"000004C", true}, {"000003F", true}, {"00000005O", true}, {"000003C", false},
                 {"000006C", false}, {"000002C", false}, {"1OH", false}};
    for (const auto &lock : locks)
        QVERIFY2(TreeControl::HasLockMark(tree->Find(lock.key)) == lock.locked, lock.key);

    // Held scans hang under the holding folder, in name order.
    QCOMPARE(ChildKeys(tree->Find("000001F")), (QStringList{"1OH", "2OH"}));
    QCOMPARE(tree->Find("2OH")->text(0), QString("Unknown2"));
    QVERIFY(env.boxes.isEmpty());
}

void MainWindowTest::recycleBinBranch()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    TreeControl *tree = main.ptrvwVobix[0];

    // Keys in this branch end in R, which keeps them apart from the live nodes: folder 000002 is
    // in the tree both as 000002F and as 000002FR. The live folder's copy is there to carry its
    // deleted document 00000004.
    QCOMPARE(ChildKeys(tree->Find("000002C")), (QStringList{"000005CR", "000003CR"}));
    QCOMPARE(ChildKeys(tree->Find("000005CR")), QStringList{"000005DR"});
    QCOMPARE(ChildKeys(tree->Find("000002FR")), QStringList{"00000004OR"});
    // Deleted items take the deleted pictures; ancestor copies the ordinary ones.
    const auto same = [](const QIcon &a, const QIcon &b) { return a.cacheKey() == b.cacheKey(); };
    // Copies of one icon share a cacheKey and icons built separately do not, so this tells which
    // stored picture was used, not what it looks like.
    QVERIFY(same(tree->Find("000005CR")->icon(0), main.Pictures.deleted[0]));
    QVERIFY(same(tree->Find("000005FR")->icon(0), main.Pictures.deleted[2]));
    QVERIFY(same(tree->Find("00000004OR")->icon(0), main.Pictures.deleted[3]));
    // The two picture sets count differently: a cabinet is deleted[0] but Tree(1), and a drawer is
    // Tree(2).
    QVERIFY(same(tree->Find("000003CR")->icon(0), main.Pictures.Tree(1)));
    QVERIFY(same(tree->Find("000002DR")->icon(0), main.Pictures.Tree(2)));
    QVERIFY(same(tree->Find("000002C")->icon(0), main.Pictures.recycleBin));
    QVERIFY(!TreeControl::HasLockMark(tree->Find("000005CR")));
}

void MainWindowTest::fillReportsItsFailureAndLoadGoesOn()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    {
        Connection cn;
        cn.Open(env.DataFile("VOBIX.db"), kDatabasePassword);
        // The table is there, as opening asks, but not the columns its fill reads.
        cn.Execute("DROP TABLE DelDra");
        cn.Execute("CREATE TABLE DelDra (Other TEXT)");
    }
    frmMain main;
    main.MDIForm_Load();
    // Exactly one box: the failed fill reports once and sets off no further messages. Only the two
    // ends of the text are compared, because the part between them comes from the database error.
    QCOMPARE(env.boxes.size(), 1);
    QVERIFY(env.boxes[0].text.startsWith("Error: "));
    QVERIFY(env.boxes[0].text.endsWith(" Failed to get the drawers list under a cabinet."));
    // The fills after it still ran.
    QVERIFY(main.ptrvwVobix[0]->Exists("1OH"));
    // The load returns with bLoading still set, even after a failed fill.
    QVERIFY(main.bLoading);
}

void MainWindowTest::startupReselectsStoredItem_data()
{
    // A QVariant rather than a string, so that a row can also stand for a database NULL.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("listed");

    QTest::newRow("open folder") << QVariant("000002F") << "000002F" << 3;
    // A stored key that is locked, missing or malformed falls back to the recycle bin root,
    // 000002C, which lists nothing. The lock need not be on the item itself: 000004F is refused
    // because of its cabinet.
    QTest::newRow("locked folder") << QVariant("000003F") << "000002C" << 0;
    QTest::newRow("folder inside a locked cabinet") << QVariant("000004F") << "000002C" << 0;
    QTest::newRow("missing item") << QVariant("000077D") << "000002C" << 0;
    QTest::newRow("short key") << QVariant("-1") << "000002C" << 0;
    // With nothing stored there is no fallback either: no node is selected.
    QTest::newRow("nothing stored") << QVariant() << "" << 0;
}

void MainWindowTest::startupReselectsStoredItem()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, selected);
    QFETCH(int, listed);

    TestEnvironment env(false);
    env.LoadSampleFiling();
    {
        Connection cn;
        cn.Open(env.DataFile("VOBIX.db"), kDatabasePassword);
        cn.Execute("UPDATE SelectedKey SET SelectedKey=" + SqlValue(stored, SqlKind::Text));
    }
    frmMain main;
    main.MDIForm_Load();
    QCOMPARE(main.ptrvwVobix[0]->SelectedKey(), selected);
    QCOMPARE(main.adatDocs->RecordCount(), listed);

    Recordset history;
    history.Open("SELECT KeyID FROM KeyHistory", gcnDB);
    // The history follows the stored key, not the node that ends up selected. With 000003F stored,
    // the tree selects 000002C but the history holds 000003F and button 6 is enabled; with NULL
    // stored, the history is empty and the button stays off.
    if (stored.isNull()) {
        QVERIFY(history.Eof());
        QVERIFY(!main.NavButtonEnabled(6));
    } else {
        QCOMPARE(history.Field(0), stored);  // the stored key, even after a fallback
        QVERIFY(main.NavButtonEnabled(6));
    }
}

void MainWindowTest::fillersListRowsCounterAndTotal()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();

    main.GetDocsForFolder("000002F", main.tdbgrdVobix, main.lblVobix[8], main.lblVobix[9]);
    QCOMPARE(GridNames(main), (QStringList{"Contract", "Invoice April", "Invoice March"}));
    QCOMPARE(main.lblVobix[8]->text(), QString("1 of 3"));
    // The total covers all listed rows, the Word document included, though that is no image and
    // shows no size of its own.
    QCOMPARE(main.TotalSize(), SampleSize(env, "00000001.tif") + SampleSize(env, "00000002.doc") +
                                   SampleSize(env, "00000003.jpg"));
    // Column 7 carries the item's ID and column 3 its date, under field names that change with the
    // kind listed: DocumentID and DocDate here, DrawerID and CreatedDate for drawers.
    QCOMPARE(main.adatDocs->ColumnField(7), QString("DocumentID"));
    QCOMPARE(main.adatDocs->ColumnField(3), QString("DocDate"));

    main.GetDrawersForCab("000003C", main.tdbgrdVobix, main.lblVobix[8]);
    QCOMPARE(GridNames(main), (QStringList{"Bills", "Medical"}));
    QCOMPARE(main.adatDocs->ColumnField(7), QString("DrawerID"));
    QCOMPARE(main.adatDocs->ColumnField(3), QString("CreatedDate"));

    main.GetFoldersForDrawer("000002D", main.tdbgrdVobix, main.lblVobix[8]);
    QCOMPARE(GridNames(main), (QStringList{"Electricity", "Water"}));
    QCOMPARE(main.lblVobix[8]->text(), QString("1 of 2"));

    // A document in the recycle bin is not listed by its key.
    main.GetDocsForDoc("00000004O", main.tdbgrdVobix, main.lblVobix[8], main.lblVobix[9]);
    QCOMPARE(main.adatDocs->RecordCount(), 0);
    // An empty listing clears the counter; it does not read "0 of 0".
    QCOMPARE(main.lblVobix[8]->text(), QString());

    main.GetDocsForDoc("00000001O", main.tdbgrdVobix, main.lblVobix[8], main.lblVobix[9]);
    QCOMPARE(GridNames(main), QStringList{"Invoice March"});
    QCOMPARE(main.TotalSize(), SampleSize(env, "00000001.tif"));
}

void MainWindowTest::noItemKeyEmptiesTheGrid()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    // Fills the grid and the total first, so that the checks below see them being emptied and not
    // merely empty from the start.
    main.GetDocsForFolder("000002F", main.tdbgrdVobix, main.lblVobix[8], main.lblVobix[9]);
    const qint64 total = main.TotalSize();

    main.GetDrawersForCab("-1", main.tdbgrdVobix, main.lblVobix[8]);
    QCOMPARE(main.adatDocs->RecordCount(), 0);
    QCOMPARE(main.lblVobix[8]->text(), QString());
    QCOMPARE(main.lblVobix[9]->text(), QString());
    QCOMPARE(main.TotalSize(), total);  // drawer listings leave the total alone

    main.GetDocsForFolder("-1", main.tdbgrdVobix, main.lblVobix[8], main.lblVobix[9]);
    QCOMPARE(main.adatDocs->RecordCount(), 0);
    // A document listing works out the total afresh, so an empty one brings it to 0, unlike the
    // drawer listing above.
    QCOMPARE(main.TotalSize(), qint64(0));
    QVERIFY(main.imgCtrlMain->FileName().isEmpty());
    QVERIFY(main.imgCtrlMain->isHidden());
}

void MainWindowTest::fillerFailuresReportTheirOwnSentence_data()
{
    QTest::addColumn<QString>("droppedTable");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("drawers") << "Drawer" << "000003C" << " Failed to retrieve documents for the selected document file.";
    QTest::newRow("folders") << "Folder" << "000002D" << " Failed to retrieve documents for the selected document file.";
    QTest::newRow("documents of a folder") << "Document" << "000002F" << " Failed to retrieve documents for the selected folder.";
    QTest::newRow("one document") << "Document" << "00000001O" << " Failed to retrieve document.";
}

void MainWindowTest::fillerFailuresReportTheirOwnSentence()
{
    QFETCH(QString, droppedTable);
    QFETCH(QString, key);
    QFETCH(QString, sentence);
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    env.boxes.clear();
    // The table goes only after the load: the tree already has the node to click, and the grid's
    // query is the one step left to fail. The boxes are cleared beforehand so that only this
    // failure counts.
    gcnDB.Execute("DROP TABLE " + droppedTable);
    main.TreeViewClick(0, main.ptrvwVobix[0]->Find(key));
    QCOMPARE(env.boxes.size(), 1);
    QVERIFY2(env.boxes[0].text.startsWith("Error: ") && env.boxes[0].text.endsWith(sentence), qPrintable(env.boxes[0].text));
    QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
}

void MainWindowTest::unloadGoesOnWhenTheKeyCannotBeStored()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    main.ptrvwVobix[0]->SelectNode("000003C");
    // The UPDATE at unload now has no table to write to. The window must still close the database,
    // and without a message, as the user is already leaving.
    gcnDB.Execute("DROP TABLE SelectedKey");
    main.MDIForm_Unload();
    QVERIFY(!gcnDB.IsOpen());
    QVERIFY(env.boxes.isEmpty());
}

namespace {
// What an exit stores: the selected key and the count of exits.
QString StoredForTheNextStart()
{
    // In SQLite, joining text with NULL gives NULL, which would hide the other value; ifnull
    // prevents that. Key 000002F with a count of 3 reads "000002F/3", and with no count
    // "000002F/none".
    return FirstValue("SELECT ifnull(SelectedKey, 'none') || '/' || ifnull(UsedCount, 'none') FROM SelectedKey");
}
}

void MainWindowTest::closingWhileAnotherProgramWritesDropsTheKey()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // This key differs from the sample's stored 000002F, so a write that got through would show in
    // the comparison at the end.
    QVERIFY(main.ptrvwVobix[0]->SelectNode("000003C"));
    const QString storedBefore = StoredForTheNextStart();
    // The program's own wait, which lasts minutes for any other write.
    SetBusyWaitLimit(std::nullopt);
    // Held far longer than a close may take.
    OtherWriter other(WRITE_LOCK_HOLDER, env.AppFolder(), 60000);
    // Without the lock really held, the close would be quick for the wrong reason and the test
    // would prove nothing.
    QVERIFY(other.holding);
    // Closes a modal window if one appears, so the close cannot hang on it; Acted() tells
    // afterwards whether that happened.
    const auto anyWindow = WhenModalShown([](QWidget *window) { window->close(); });

    QElapsedTimer closing;
    closing.start();
    QVERIFY(main.close());

    // The lock lasts 60 seconds and the limit is 5, so a close that waited for the other writer
    // fails here.
    QVERIFY2(closing.elapsed() < 5000, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(!anyWindow->Acted());
    QVERIFY(env.boxes.isEmpty());
    QVERIFY(!gcnDB.IsOpen());
    // The writer has to be gone before the database is read again, and the close has shut gcnDB,
    // hence the new connection. The key and the exit count must both be unchanged.
    other.process.kill();
    QVERIFY(other.process.waitForFinished(10000));
    ConnectDatabase(gcnDB);
    QCOMPARE(StoredForTheNextStart(), storedBefore);
}

void MainWindowTest::searchGridListsTheResultTreesChildren()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    TreeControl *results = main.ptrvwSearch[0];
    // The result tree shows Home with only one of its two drawers, and Bills with Electricity.
    results->AddNode("", "000003C", "Home", QIcon());
    results->AddNode("000003C", "000003D", "Medical", QIcon());
    results->AddNode("000003D", "000002F", "Electricity", QIcon());
    results->AddNode("000002F", "00000001O", "Invoice March", QIcon());
    results->AddNode("000002F", "00000003O", "Invoice April", QIcon());
    auto names = [&main] {
        QStringList list;
        for (int row = 0; row < main.adatSearch->RecordCount(); ++row)
            list << main.adatSearch->Value(row, QStringLiteral("Name")).toString();
        return list;
    };

    results->SelectNode("000003C");
    main.GetDrawersForCab("000003C", main.tdbgrdSearch, main.lblVobix[4]);
    // The cabinet also holds Bills, but the result tree does not show it under Home, so the search
    // grid leaves it out.
    QCOMPARE(names(), QStringList{"Medical"});
    main.GetDrawersForCab("-1", main.tdbgrdSearch, main.lblVobix[4]);
    QCOMPARE(names(), QStringList());

    results->SelectNode("000002F");
    main.GetDocsForFolder("000002F", main.tdbgrdSearch, main.lblVobix[4], main.lblVobix[5]);
    // March was added to the result tree before April, yet the grid lists them by name.
    QCOMPARE(names(), (QStringList{"Invoice April", "Invoice March"}));
    QCOMPARE(main.TotalSize(), QFileInfo(env.DataFile("00000001.tif")).size() + QFileInfo(env.DataFile("00000003.jpg")).size());

    results->SelectNode("00000001O");  // no children: nothing
    // The folder key is the same as before; only the selected node has changed. The rows come from
    // that node's children, and a document has none.
    main.GetDocsForFolder("000002F", main.tdbgrdSearch, main.lblVobix[4], main.lblVobix[5]);
    QCOMPARE(names(), QStringList());
    // The browse grid keeps its own listing throughout.
    QCOMPARE(main.adatDocs->RecordCount(), 3);
}

void MainWindowTest::totalsBeyondThirtyTwoBits()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    {
        Connection cn;
        cn.Open(env.DataFile("VOBIX.db"), kDatabasePassword);
        // One such size already exceeds the signed 32-bit limit of 2,147,483,647, and the three
        // together exceed the unsigned one of 4,294,967,295.
        cn.Execute("UPDATE Document SET FileSize=3000000000 WHERE FolderID='000002'");
    }
    frmMain main;
    main.MDIForm_Load();
    main.GetDocsForFolder("000002F", main.tdbgrdVobix, main.lblVobix[8], main.lblVobix[9]);
    QCOMPARE(main.TotalSize(), 9000000000LL);
    main.tdbgrdVobix->SetRow(2);  // Invoice March, an image; 9e9 bytes is 8,789,062.5 KB, halves to even
    // The selected size shows the same rounding going the other way: 3e9 / 1024 is 2,929,687.5,
    // whose even neighbour is 2,929,688.
    QCOMPARE(main.lblVobix[9]->text(), QString("2,929,688KB  /  8,789,062KB"));
}

void MainWindowTest::listingRequestedDuringListingRunsAfterIt()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    // A timer fires while the folder listing lets the window repaint.
    QTimer::singleShot(0, &main, [&main] { main.GetDrawersForCab("000003C", main.tdbgrdVobix, main.lblVobix[8]); });
    // The zero timer can fire only while events are processed, which happens inside this call. The
    // drawer listing asked for meanwhile must wait its turn: run in the middle, it would be mixed
    // with or overwritten by the folder's rows. The later request therefore wins, in the grid and
    // in the counter.
    main.GetDocsForFolder("000002F", main.tdbgrdVobix, main.lblVobix[8], main.lblVobix[9]);
    QCOMPARE(GridNames(main), (QStringList{"Bills", "Medical"}));
    QCOMPARE(main.lblVobix[8]->text(), QString("1 of 2"));
}

void MainWindowTest::gridColumnsFollowTheListedKind()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    main.tdbgrdVobix->resize(1000, 400);  // 15000 twips: U = 13900
    DataGrid *grid = main.tdbgrdVobix;

    main.TreeViewClick(0, main.ptrvwVobix[0]->Find("000003C"));
    for (int column : {4, 6, 9, 10})
        QVERIFY(!grid->ColumnVisible(column));
    QVERIFY(grid->ColumnVisible(3));
    // Widths are shares of U: 13900 * 0.4 is 5560 twips and 13900 * 0.2 is 2780, rounded before
    // they are turned into pixels.
    QCOMPARE(grid->columnWidth(1), TwipsToPixels(std::nearbyint(13900 * 0.4)));
    QCOMPARE(grid->columnWidth(3), TwipsToPixels(std::nearbyint(13900 * 0.2)));

    main.TreeViewClick(0, main.ptrvwVobix[0]->Find("000002F"));
    // Documents bring back the four columns hidden for drawers, and column 3 narrows from 0.2 to
    // 0.12 of U to make room.
    for (int column : {3, 4, 6, 9, 10}) {
        QVERIFY(grid->ColumnVisible(column));
        QCOMPARE(grid->columnWidth(column), TwipsToPixels(std::nearbyint(13900 * 0.12)));
    }
    QCOMPARE(grid->columnWidth(2), TwipsToPixels(std::nearbyint(13900 * 0.22)));
    // Column 7 holds the ID that the code needs but the user does not see.
    for (int column : {5, 7, 8, 11})
        QVERIFY(!grid->ColumnVisible(column));

    // Through TreeViewClick nothing is recorded; index 1 does nothing at all.
    Recordset history;
    history.Open("SELECT count(*) FROM KeyHistory", gcnDB);
    QCOMPARE(history.Field(0).toInt(), 1);  // only the start-up entry
    // A listing would have replaced the folder's 3 documents with the cabinet's 2 drawers, so an
    // unchanged count of 3 shows that the click was ignored.
    main.TreeViewClick(1, main.ptrvwVobix[0]->Find("000003C"));
    QCOMPARE(main.adatDocs->RecordCount(), 3);
}

void MainWindowTest::viewSwitchBoundaries_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("browse");
    QTest::newRow("inside the browse tab") << 1000.0 << 200.0 << true;
    // The bounds are exclusive: a point exactly on x 675 or 1635, or on y 60 or 450, is outside
    // the browse tab and opens the search view. The point 700, 75 lies just inside the corner.
    QTest::newRow("left edge") << 675.0 << 200.0 << false;
    QTest::newRow("right edge") << 1635.0 << 200.0 << false;
    QTest::newRow("top edge") << 1000.0 << 60.0 << false;
    QTest::newRow("bottom edge") << 1000.0 << 450.0 << false;
    QTest::newRow("locate") << 700.0 << 75.0 << true;
}

void MainWindowTest::viewSwitchBoundaries()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, browse);
    TestEnvironment env(false);
    frmMain main;
    main.MDIForm_Load();
    // isVisible is false for every child of a hidden window, so without this the checks below
    // could not tell the two views apart.
    main.show();
    // The click carries no position; it acts on the last one the mouse move left, so the move has
    // to come first.
    main.Image2_MouseMove(x, y);
    main.Image2_Click();
    QCOMPARE(main.ptrvwVobix[0]->isVisible(), browse);
    QCOMPARE(main.tdbgrdVobix->isVisible(), browse);
    QCOMPARE(main.lblVobix[8]->isVisible(), browse);
    QCOMPARE(main.ptrvwSearch[0]->isVisible(), !browse);
    QCOMPARE(main.tdbgrdSearch->isVisible(), !browse);
    QCOMPARE(main.SSTab1->isVisible(), !browse);
    QCOMPARE(main.lblVobix[4]->isVisible(), !browse);
    QCOMPARE(main.Image2->pixmap().cacheKey(), main.imgLstTabs[browse ? 0 : 1].cacheKey());
}

void MainWindowTest::rowChangeShowsSizeAndThumbnail()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    main.show();
    main.TreeViewClick(0, main.ptrvwVobix[0]->Find("000002F"));
    // Row 0: the contract, no image: no size and no thumbnail.
    QCOMPARE(main.tdbgrdVobix->Row(), 0);
    QCOMPARE(main.lblVobix[9]->text(), QString());
    QVERIFY(!main.imgCtrlMain->isVisible());
    // A view switch writes the label as the row change does.
    main.mnuToolsSearch_Click();
    // The point 1000, 200 lies inside the browse tab, so the click returns from the search view
    // opened just before.
    main.Image2_MouseMove(1000, 200);
    main.Image2_Click();
    QCOMPARE(main.lblVobix[9]->text(), QString());
    QVERIFY(!main.imgCtrlMain->isVisible());

    main.tdbgrdVobix->SetRow(2);  // Invoice March
    QCOMPARE(main.lblVobix[8]->text(), QString("3 of 3"));
    QVERIFY(main.lblVobix[9]->text().endsWith("KB"));
    QVERIFY(main.imgCtrlMain->isVisible());
    QVERIFY(main.imgCtrlMain->HasImage());

    main.lblVobix_MouseMove(9, 0);
    QCOMPARE(main.lblVobix[9]->toolTip(), QString("Selected File Size"));
    // The handler takes x in twips, hence the conversion. The label reads "selected / total", and
    // the tip follows the pointer: the left end explains the first figure, the right end the
    // second.
    main.lblVobix_MouseMove(9, PixelsToTwips(main.lblVobix[9]->width()));
    QCOMPARE(main.lblVobix[9]->toolTip(), QString("Total File Size"));

    // A folder row: thumbnail cleared.
    main.TreeViewClick(0, main.ptrvwVobix[0]->Find("000002D"));
    QVERIFY(!main.imgCtrlMain->isVisible());
}

void MainWindowTest::impossibleFileSizesCountAsZero_data()
{
    QTest::addColumn<QString>("stored");  // FileSize of Invoice March, as SQL
    QTest::addColumn<QString>("label");   // its size, then the folder's total with Invoice April's 8 KB
    // 4096 bytes are 4 KB, and with April's 8192 the total is 12 KB. An impossible size leaves the
    // first figure blank and adds nothing, so the total stays at 8 KB.
    QTest::newRow("plain size") << "4096" << "4KB  /  12KB";
    QTest::newRow("negative") << "-2048" << "KB  /  8KB";
    QTest::newRow("beyond any file") << "1e300" << "KB  /  8KB";
    QTest::newRow("not a number") << "'NaN'" << "KB  /  8KB";
    QTest::newRow("infinite") << "'-inf'" << "KB  /  8KB";
}

void MainWindowTest::impossibleFileSizesCountAsZero()
{
    QFETCH(QString, stored);
    QFETCH(QString, label);
    TestEnvironment env(false);
    env.LoadSampleFiling();
    {
        Connection cn;
        cn.Open(env.DataFile("VOBIX.db"), kDatabasePassword);
        // Zeroes all the sizes first, so that Contract adds nothing to the total; after the two
        // updates below it would wipe them out.
        cn.Execute("UPDATE Document SET FileSize=0");
        cn.Execute("UPDATE Document SET FileSize=8192 WHERE DocumentID='00000003'");
        cn.Execute("UPDATE Document SET FileSize=" + stored + " WHERE DocumentID='00000001'");
    }
    frmMain main;
    main.MDIForm_Load();
    main.show();
    main.TreeViewClick(0, main.ptrvwVobix[0]->Find("000002F"));
    main.tdbgrdVobix->SetRow(2);  // Invoice March, an image
    QVERIFY(main.imgCtrlMain->isVisible());
    QCOMPARE(main.lblVobix[9]->text(), label);
    main.Image2_MouseMove(1000, 200);
    main.Image2_Click();  // the view switch writes the label afresh
    QCOMPARE(main.lblVobix[9]->text(), label);
}

void MainWindowTest::unloadStoresTheSelectedKey_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("stored");
    QTest::newRow("folder") << "000002F" << "000002F";
    QTest::newRow("recycle-bin root") << "000002C" << "000002C";
    QTest::newRow("holding folder") << "000001F" << "000001F";
    // Items in the recycle bin (keys ending in R) and held scans (ending in OH) are not stored, so
    // the sample's 000002F stays. The roots that contain them, 000002C and 000001F, are stored
    // like any other item.
    QTest::newRow("recycle-bin item keeps the old key") << "000005CR" << "000002F";
    QTest::newRow("held item keeps the old key") << "1OH" << "000002F";
}

void MainWindowTest::unloadStoresTheSelectedKey()
{
    QFETCH(QString, selected);
    QFETCH(QString, stored);
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    QVERIFY(main.ptrvwVobix[0]->SelectNode(selected));
    main.MDIForm_Unload();
    QVERIFY(!gcnDB.IsOpen());
    // The unload has closed gcnDB, so it is opened again to read what was stored.
    gcnDB.Open(env.DataFile("VOBIX.db"), kDatabasePassword);
    Recordset rst;
    rst.Open("SELECT SelectedKey FROM SelectedKey", gcnDB);
    QCOMPARE(rst.Field(0).toString(), stored);
}

void MainWindowTest::searchListsStartWithTheirAllEntries()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    QCOMPARE(main.cboVobix[0]->currentText(), QString("All Cabinets"));
    // The All entry plus the two ordinary cabinets; the recycle bin is not offered for searching.
    QCOMPARE(main.cboVobix[0]->count(), 3);  // Home, Work & Tax
    QCOMPARE(main.cboVobix[1]->currentText(), QString("All Drawers"));
    // While "All Cabinets" is chosen, the drawer list holds nothing but its own All entry.
    QCOMPARE(main.cboVobix[1]->count(), 1);
    QCOMPARE(main.cboVobix[2]->currentText(), QString("All Folders"));
    QCOMPARE(main.Tag, QString("EDIT"));
    QCOMPARE(main.adatSearch->ColumnCaption(9), QString("Field1:"));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same translation
// unit.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
