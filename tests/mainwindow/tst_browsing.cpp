/*
 * Tests how the main window is browsed: what a click, key, double click, expander or Back/Forward
 * button does to the listing, the tree selection and the KeyHistory table. Apart from the two
 * tests of plain rule functions, each test builds its own window on the sample filing, mostly
 * calls the window's handlers directly, and then compares those three results. A password prompt
 * is modal and blocks the handler that raised it, so the watcher that answers it has to be set up
 * before the action. The global gbUnlockAll outlives a window, so tests that meet locks clear it
 * first.
 */
#include "support/PasswordPrompt.h"
#include "support/SampleWindow.h"
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "core/frmSecurity.h"
#include "core/Globals.h"
#include "mainwindow/ContextMenuRules.h"
#include "mainwindow/frmMain.h"
#include "platform/TreeControl.h"
#include "views/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Reads the visits through the global connection, so it works only once a main window has loaded.
// IdxFld orders them oldest first: last() is the newest visit, and a key visited twice appears
// twice.
QStringList History()
{
    Recordset rst;
    rst.Open("SELECT KeyID FROM KeyHistory ORDER BY IdxFld", gcnDB);
    QStringList keys;
    for (; !rst.Eof(); rst.MoveNext())
        keys << rst.Field(0).toString();
    return keys;
}

// Reads the rows in the order the data control holds them, so a sort has to reach the data control
// to be seen here. An empty listing gives an empty string, which the locked-cabinet test uses as
// its expected value for a refusal.
QString GridNames(const frmMain &main)
{
    QStringList names;
    for (int row = 0; row < main.adatDocs->RecordCount(); ++row)
        names << main.adatDocs->Value(row, QStringLiteral("Name")).toString();
    return names.join(',');
}

// A loaded main window on the sample filing, with Electricity selected.
struct SampleWindow {
    // The filing must be in place before the load handler runs, because loading already fills the
    // tree and records a first visit to 000002F.
    SampleWindow()
    {
        env.LoadSampleFiling();
        main.MDIForm_Load();
    }
    // Declared before the window so that it is built first and destroyed last: the window has its
    // environment for the whole of its life.
    TestEnvironment env{false};
    frmMain main;
    QTreeWidgetItem *Node(const QString &key) const { return main.ptrvwVobix[0]->Find(key); }
    // Goes straight to the handler, with no mouse event sent, so selecting the node is left to the
    // handler. The key must be in the tree, as the found node is passed on unchecked.
    void Click(const QString &key) { main.ptrvwVobix_NodeClick(0, Node(key), 100, 100); }
};
}

class BrowsingTest : public QObject {
    Q_OBJECT
private slots:
    void contextMenuRules_data();
    void contextMenuRules();
    void rightClickEnablesByNodeKind();
    void sortCycle_data();
    void sortCycle();
    void headerClickSortsTheGrid();
    void clicksAndKeysRecordVisits();
    void backAndForward();
    void newVisitAfterBackGoesToTheEnd();
    void historyOfAGoneItemListsNothing();
    void doubleClickOpensTheRowsItem();
    void doubleClickOpensARowAnotherProgramAdded();
    void hotTrackingSurvivesRemovedNodes();
    void lockedNodeAsksForThePassword_data();
    void lockedNodeAsksForThePassword();
    void backIntoALockedCabinetAsksForThePassword_data();
    void backIntoALockedCabinetAsksForThePassword();
    void expanderOfALockedNodeAsksForThePassword_data();
    void expanderOfALockedNodeAsksForThePassword();
    void expandingAllAsksNothingForAnEmptyLockedFolder();
    void heldKeyActsOnItsRealReleaseOnly();
    void refusedDocumentKeepsTheOtherViewsTotal();
};

// Each row gives a node's key, its ancestors' keys and the commands expected for it, one digit per
// command in the order listed below. Keys at the top of the tree have an empty parent, and drawers
// an empty grandparent.
void BrowsingTest::contextMenuRules_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("grandParent");
    QTest::addColumn<bool>("deletedItself");
    // Create Cabinet, Create Drawer, Create Folder, Export, Transfer, Properties, Scan, View,
    // Delete, Restore, Route
    QTest::addColumn<QString>("enabled");

    // Read against the command order, 11011100100 means Create Cabinet, Create Drawer, Export,
    // Transfer, Properties and Delete are on, while Create Folder, Scan, View, Restore and Route
    // are off.
    QTest::newRow("user cabinet") << "000003C" << "" << "" << false << "11011100100";
    QTest::newRow("holding cabinet") << "000001C" << "" << "" << false << "10000000000";
    QTest::newRow("recycle-bin root") << "000002C" << "" << "" << false << "10000000000";
    QTest::newRow("user drawer") << "000002D" << "000003C" << "" << false << "01111100100";
    QTest::newRow("holding drawer") << "000001D" << "000001C" << "" << false << "00000000000";
    QTest::newRow("user folder") << "000002F" << "000002D" << "000003C" << false << "00111110100";
    QTest::newRow("holding folder") << "000001F" << "000001D" << "000001C" << false << "00000000000";
    QTest::newRow("document") << "00000001O" << "000002F" << "000002D" << false << "00011101100";
    // This row and the next have keys of the same form under the same parent and differ in
    // deletedItself. Only the item that was itself deleted gets Delete and Restore; an ancestor
    // shown just to hold it gets nothing.
    QTest::newRow("deleted cabinet") << "000005CR" << "000002C" << "" << true << "00000000110";
    QTest::newRow("ancestor copy") << "000003CR" << "000002C" << "" << false << "00000000000";
    QTest::newRow("deleted document") << "00000004OR" << "000002FR" << "000002DR" << true << "00000000110";
    // A held item is the one kind here that can be routed: digits 8, 9 and 11 switch on View,
    // Delete and Route.
    QTest::newRow("held item") << "1OH" << "000001F" << "000001D" << false << "00000001101";
}

void BrowsingTest::contextMenuRules()
{
    QFETCH(QString, key);
    QFETCH(QString, parent);
    QFETCH(QString, grandParent);
    QFETCH(bool, deletedItself);
    QFETCH(QString, enabled);
    const ContextMenuState s = ContextMenuFor(key, parent, grandParent, deletedItself);
    // The order of this array must match the digits in the data rows. Swapping two entries would
    // compare one command with another's expected state.
    const bool states[] = {s.createCabinet, s.createDrawer, s.createFolder, s.exportItems, s.transfer, s.properties,
                           s.scan,          s.view,         s.deleteItem,   s.restore,     s.route};
    QString actual;
    for (bool state : states)
        actual += state ? u'1' : u'0';
    QCOMPARE(actual, enabled);
}

// Checks the same rules through the live tree, where the window itself has to work out the parents
// and whether a node was deleted or is only an ancestor copy.
void BrowsingTest::rightClickEnablesByNodeKind()
{
    SampleWindow w;
    const struct {
        const char *key;
        bool deleteEnabled;
        bool restoreEnabled;
    } cases[] = {{"000005CR", true, true}, {"000003CR", false, false}, {"000002C", false, false}, {"1OH", true, false}};
    for (const auto &c : cases) {
        w.main.ptrvwVobix_NodeRightClick(0, w.Node(c.key), 10, 10);
        QVERIFY2(w.main.mnuPUDel->isEnabled() == c.deleteEnabled, c.key);
        QVERIFY2(w.main.mnuPURestore->isEnabled() == c.restoreEnabled, c.key);
    }
    // The right click visits the node like a click.
    w.main.ptrvwVobix_NodeRightClick(0, w.Node("000003C"), 10, 10);
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000003C"));
    QCOMPARE(History().last(), QString("000003C"));
}

// Each expected letter is the direction after one click, A for ascending and D for descending, so
// ADA means that the third click on a column returns to ascending.
void BrowsingTest::sortCycle_data()
{
    QTest::addColumn<QStringList>("clicks");  // "idField-field"
    QTest::addColumn<QString>("directions");
    QTest::newRow("same column three times") << QStringList{"DocumentID-Name", "DocumentID-Name", "DocumentID-Name"}
                                             << "ADA";
    QTest::newRow("another column starts ascending") << QStringList{"DocumentID-DocDate", "DocumentID-Name"} << "AA";
    // The field is Name both times, but the id field changes from DocumentID to FolderID. The
    // direction therefore depends on the pair, not on the column alone.
    QTest::newRow("another kind starts ascending") << QStringList{"DocumentID-Name", "FolderID-Name"} << "AA";
    QTest::newRow("same kind shares the state") << QStringList{"FolderID-Name", "FolderID-Name"} << "AD";
}

void BrowsingTest::sortCycle()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, directions);
    // Carries the memory from one click to the next, so it lives outside the loop. It starts
    // empty, as before any sort, and the first click then gives ascending.
    QString sortKey;
    QString actual;
    // The part before the first dash is the id field and the rest is the column:
    // "DocumentID-DocDate" splits into DocumentID and DocDate.
    for (const QString &click : clicks)
        actual += NextSortAscending(sortKey, click.section('-', 0, 0), click.section('-', 1)) ? u'A' : u'D';
    QCOMPARE(actual, directions);
}

void BrowsingTest::headerClickSortsTheGrid()
{
    SampleWindow w;
    w.main.TreeViewClick(0, w.Node("000002F"));
    QCOMPARE(GridNames(w.main), QString("Contract,Invoice April,Invoice March"));
    // The listing already comes in name order, yet the first click counts as the ascending one and
    // changes nothing. Only the second click reverses the names.
    w.main.tdbgrdVobix_HeaderClick(1);
    QCOMPARE(GridNames(w.main), QString("Contract,Invoice April,Invoice March"));
    w.main.tdbgrdVobix_HeaderClick(1);
    QCOMPARE(GridNames(w.main), QString("Invoice March,Invoice April,Contract"));
    // Moving to another column starts ascending again, although the name column was last left
    // descending.
    w.main.tdbgrdVobix_HeaderClick(3);  // by date, ascending
    QCOMPARE(GridNames(w.main), QString("Contract,Invoice March,Invoice April"));
    w.main.tdbgrdVobix_HeaderClick(2);  // description sorts by its short form
    QCOMPARE(GridNames(w.main), QString("Invoice April,Invoice March,Contract"));
}

void BrowsingTest::clicksAndKeysRecordVisits()
{
    SampleWindow w;
    QCOMPARE(History(), QStringList{"000002F"});  // the start-up entry
    w.Click("000003C");
    // Lists the drawer without visiting it. That separates the listing step from the click
    // handler, which both lists and records.
    w.main.TreeViewClick(0, w.Node("000002D"));  // no entry
    // Stands in for the arrow key moving the selection. The key-up handler then acts on whatever
    // node is selected, so the selection has to be set first.
    w.main.ptrvwVobix[0]->SelectNode("000002D");
    w.main.ptrvwVobix_KeyUp(0, Qt::Key_Down, Qt::NoModifier);
    w.main.ptrvwVobix[0]->SelectNode("1OH");
    w.main.ptrvwVobix_KeyUp(0, Qt::Key_Down, Qt::NoModifier);  // held item: grid emptied, no entry
    // The drawer visited just before listed two folders, so a count of zero shows that the held
    // item really cleared the grid.
    QCOMPARE(w.main.adatDocs->RecordCount(), 0);
    // The cabinet is already in the history, yet it is added again: visits are appended, not made
    // unique.
    w.Click("000003C");
    QCOMPARE(History(), (QStringList{"000002F", "000003C", "000002D", "000003C"}));
}

void BrowsingTest::backAndForward()
{
    SampleWindow w;
    // Right after start-up there is nothing older: Back turns off and Forward on, no move.
    w.main.picVobix_Click(6);
    // The start-up visit is the only entry, so the selection has to stay on it while the two
    // buttons swap states.
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002F"));
    QVERIFY(!w.main.NavButtonEnabled(6));
    QVERIFY(w.main.NavButtonEnabled(7));
    w.main.picVobix_Click(7);
    QVERIFY(!w.main.NavButtonEnabled(7));
    QVERIFY(w.main.NavButtonEnabled(6));

    // The history is now 000002F, 000003C, 000002D with the position on the last. Two steps back
    // reach 000002F, where Back turns off on arrival, and two steps forward return to 000002D,
    // where Forward does.
    w.Click("000003C");
    w.Click("000002D");
    w.main.picVobix_Click(6);
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000003C"));
    // Moving through the history also refills the grid, here with the cabinet's drawers, and does
    // not just move the selection.
    QCOMPARE(GridNames(w.main), QString("Bills,Medical"));
    w.main.picVobix_Click(6);
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002F"));
    QVERIFY(!w.main.NavButtonEnabled(6));
    w.main.picVobix_Click(6);  // disabled: nothing happens
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002F"));
    w.main.picVobix_Click(7);
    w.main.picVobix_Click(7);
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002D"));
    QVERIFY(!w.main.NavButtonEnabled(7));
    QCOMPARE(History().size(), 3);  // moving adds nothing
}

void BrowsingTest::newVisitAfterBackGoesToTheEnd()
{
    SampleWindow w;
    w.Click("000003C");
    w.Click("000002D");
    w.main.picVobix_Click(6);  // back to 000003C
    // A visit made from the middle of the history keeps the newer entries, unlike in a web
    // browser. 000002D stays, and 000001C goes after it.
    w.Click("000001C");
    QCOMPARE(History(), (QStringList{"000002F", "000003C", "000002D", "000001C"}));
    // Back leads to the entry before the new one in the table, 000002D, and not to 000003C, where
    // the user was when clicking.
    w.main.picVobix_Click(6);
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002D"));
}

void BrowsingTest::historyOfAGoneItemListsNothing()
{
    SampleWindow w;
    w.Click("000003C");
    // Written directly to the table, behind the window's back, with a key that no tree node has.
    // It becomes the entry after 000003C.
    gcnDB.Execute("INSERT INTO KeyHistory (KeyID) VALUES ('000099F')");
    // One step back and one forward return to 000003C with its drawers listed, so the empty grid
    // checked below comes from the last step alone.
    w.main.picVobix_Click(6);
    w.main.picVobix_Click(7);
    QCOMPARE(GridNames(w.main), QString("Bills,Medical"));
    w.main.picVobix_Click(7);  // onto the entry whose item has gone
    QCOMPARE(w.main.adatDocs->RecordCount(), 0);
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString());
}

void BrowsingTest::doubleClickOpensTheRowsItem()
{
    SampleWindow w;
    w.main.TreeViewClick(0, w.Node("000002D"));  // Electricity, Water (locked)
    // Row 1 is Water. A locked row must neither be entered nor leave a visit, so the selection and
    // the single start-up entry stay as they were.
    w.main.tdbgrdVobix->SetRow(1);
    w.main.tdbgrdVobix_DoubleClick();  // the locked folder: nothing
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002D"));
    QCOMPARE(History().size(), 1);

    w.main.tdbgrdVobix->SetRow(0);
    w.main.tdbgrdVobix_DoubleClick();
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002F"));
    QCOMPARE(GridNames(w.main), QString("Contract,Invoice April,Invoice March"));
    // The start-up entry was already 000002F, and the double click adds it once more: even two
    // equal visits in a row are both kept.
    QCOMPARE(History(), (QStringList{"000002F", "000002F"}));
    QVERIFY(w.env.openedUrls.isEmpty());  // a folder opens nothing

    // A document row: listed alone, recorded, then opened by its type's rule.
    w.main.tdbgrdVobix->SetRow(0);  // Contract, a .doc
    w.main.show();
    w.main.tdbgrdVobix_DoubleClick();
    QCOMPARE(GridNames(w.main), QString("Contract"));
    QCOMPARE(History().last(), QString("00000002O"));
    QCOMPARE(w.env.openedUrls.size(), 1);
    QCOMPARE(w.env.openedUrls[0].toLocalFile(), w.env.DataFile("00000002.doc"));
}

void BrowsingTest::doubleClickOpensARowAnotherProgramAdded()
{
    SampleWindow w;
    w.main.show();
    // Kelpra files a document in a process of its own while this window is loaded.
    QTemporaryDir source;
    QFile memo(source.filePath("Kelpra Memo.doc"));
    QVERIFY(memo.open(QIODevice::WriteOnly) && memo.write("memo") == 4);
    // Closing flushes the four bytes to disk before the other process reads the folder.
    memo.close();
    QProcess kelpra;
    kelpra.start(QStringLiteral(KELPRA_IMPORT_DRIVER), {w.env.AppFolder(), source.path(), "000002F", "50"});
    // The two processes go in step: the driver prints a line once it is ready and imports only
    // after it is sent "go". The time limits turn a stuck driver into a failed test instead of an
    // endless wait.
    QVERIFY(kelpra.waitForReadyRead(20000));
    QCOMPARE(kelpra.readLine().trimmed(), QByteArray("ready"));
    kelpra.write("go\n");
    QVERIFY(kelpra.waitForFinished(30000));
    // The driver's error output becomes the failure message, as its exit code alone would not tell
    // what went wrong.
    QVERIFY2(kelpra.exitCode() == 0, kelpra.readAllStandardError().constData());
    const QString id = FirstValue("SELECT DocumentID FROM Document WHERE Name='Kelpra Memo.doc'");
    QVERIFY(!id.isEmpty());
    // The situation under test: the document is in the database, but the tree was filled earlier
    // and has no node for it.
    QVERIFY(!w.main.ptrvwVobix[0]->Find(id + "O"));

    w.main.TreeViewClick(0, w.Node("000002F"));
    // indexOf gives -1 for a name that is not listed, and the next check catches that before it
    // could be used as a row.
    const int row = int(GridNames(w.main).split(',').indexOf("Kelpra Memo.doc"));
    QVERIFY(row >= 0);
    w.main.tdbgrdVobix->SetRow(row);
    w.main.tdbgrdVobix_DoubleClick();
    // The double click has to add the missing node before it can select it; without the node there
    // would be nothing to select.
    QVERIFY(w.main.ptrvwVobix[0]->Find(id + "O"));
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), id + "O");
    QCOMPARE(w.env.openedUrls.size(), 1);
    QCOMPARE(w.env.openedUrls[0].toLocalFile(), w.env.DataFile(id + ".doc"));
}

void BrowsingTest::hotTrackingSurvivesRemovedNodes()
{
    SampleWindow w;
    // The tree needs a size and has to be shown, so that its rows have real positions for the
    // pointer to hit.
    w.main.resize(1000, 700);
    w.main.show();
    TreeControl *tree = w.main.ptrvwVobix[0];
    const QRect home = tree->visualItemRect(w.Node("000003C"));
    // The handler takes coordinates in fifteenths of a pixel, so a centre at pixel 40 is passed as
    // 600.
    const QPointF at = QPointF(home.center()) * 15.0;
    w.main.ptrvwVobix_MouseMove(0, Qt::NoModifier, at.x(), at.y());
    QVERIFY(w.Node("000003C")->font(0).bold());

    // The bold node goes away before the pointer moves on.
    tree->RemoveNode("000003C");
    w.main.ptrvwVobix_MouseMove(0, Qt::NoModifier, at.x(), at.y());
    // After the removal the rows below move up, so the same point lies over another node. That one
    // has to turn bold, without the window touching the item it had marked before.
    QTreeWidgetItem *now = tree->itemAt(home.center());
    QVERIFY(now && now->font(0).bold());

    // A move with Shift held only takes the bold font away.
    w.main.ptrvwVobix_MouseMove(0, Qt::ShiftModifier, at.x(), at.y());
    QVERIFY(!now->font(0).bold());
}

void BrowsingTest::lockedNodeAsksForThePassword_data()
{
    QTest::addColumn<QString>("typed");  // empty: the prompt is cancelled
    QTest::addColumn<bool>("unlockAll");
    QTest::addColumn<bool>("opened");
    QTest::newRow("cancelled") << "" << false << false;
    QTest::newRow("right password, any case") << "secret" << false << true;
    QTest::newRow("for the whole session") << "SECRET" << true << true;
}

void BrowsingTest::lockedNodeAsksForThePassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, unlockAll);
    QFETCH(bool, opened);
    SampleWindow w;
    // Cleared at the start as well as at the end, because a failing check returns from the test at
    // once and would leave it set for the next row.
    gbUnlockAll = false;
    w.main.TreeViewClick(0, w.Node("000002F"));
    // Has to be in place before the click: the prompt runs its own event loop, and the click does
    // not return until something answers it.
    const auto watch = WhenModalShown([&](QWidget *modal) { Answer(modal, typed, unlockAll); });
    w.Click("000003F");
    QVERIFY(watch->Acted());
    QTreeWidgetItem *water = w.Node("000003F");
    QCOMPARE(!TreeControl::HasLockMark(water), opened);
    // A refused prompt records no visit, so only the start-up entry remains. An accepted one makes
    // two.
    QCOMPARE(History().size(), opened ? 2 : 1);
    QCOMPARE(w.main.adatDocs->RecordCount(), 0);  // Water holds no documents either way
    if (opened) {
        // The cache key tells whether two icons are the same image, so this checks that the lock
        // picture was replaced by the open one for this kind of node.
        QCOMPARE(water->icon(0).cacheKey(), w.main.Pictures.TreeLock(7).cacheKey());
        w.Click("000003F");  // open now: no second prompt
        QCOMPARE(History().size(), 3);
    } else {
        QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002F"));
    }
    // With the whole session unlocked, the next locked item opens without a prompt.
    if (unlockAll) {
        // 000004C has never been unlocked in this window, so only the session-wide flag can open
        // it without asking.
        w.Click("000004C");
        QVERIFY(!TreeControl::HasLockMark(w.Node("000004C")));
        QCOMPARE(w.main.adatDocs->RecordCount(), 1);
    }
    gbUnlockAll = false;
}

void BrowsingTest::backIntoALockedCabinetAsksForThePassword_data()
{
    QTest::addColumn<QString>("typed");  // empty: the prompt is cancelled
    QTest::addColumn<QString>("listed");
    QTest::newRow("cancelled") << "" << "";
    QTest::newRow("right password") << "Secret" << "Proposal";
}

void BrowsingTest::backIntoALockedCabinetAsksForThePassword()
{
    QFETCH(QString, typed);
    QFETCH(QString, listed);
    // The shared SampleWindow is not used here, because the saved selection has to be changed
    // between loading the filing and loading the window.
    TestEnvironment env{false};
    env.LoadSampleFiling();
    {
        // The last session ended on a folder of the locked cabinet Work & Tax.
        Connection connection;
        // Uses a connection of its own, closed at the end of this block, so that the change is
        // stored before the window opens the database.
        ConnectDatabase(connection, env.DataFile("VOBIX.db"));
        connection.Execute("UPDATE SelectedKey SET SelectedKey='000004F'");
    }
    frmMain main;
    main.MDIForm_Load();
    gbUnlockAll = false;
    // The saved folder 000004F was the start-up visit, so after this click the history is 000004F,
    // 000002F and Back leads into the locked cabinet.
    main.ptrvwVobix_NodeClick(0, main.ptrvwVobix[0]->Find("000002F"), 100, 100);
    int prompts = 0;
    // Answers every prompt, not just the first, so that a second one would be counted and fail the
    // check below instead of leaving the test hanging.
    const auto watch = WhenEachModalShown([&](QWidget *modal) {
        ++prompts;
        Answer(modal, typed);
    });
    main.picVobix_Click(6);
    QCOMPARE(prompts, 1);
    // When the password is refused, the old listing of 000002F must not stay in the grid either:
    // the expected string is empty.
    QCOMPARE(GridNames(main), listed);
    QTreeWidgetItem *cabinet = main.ptrvwVobix[0]->Find("000004C");
    QCOMPARE(TreeControl::HasLockMark(cabinet), listed.isEmpty());
    // Refused, the cabinet stays shut and its folder unselected.
    QCOMPARE(cabinet->isExpanded(), !listed.isEmpty());
    QCOMPARE(main.ptrvwVobix[0]->currentItem() == main.ptrvwVobix[0]->Find("000004F"), !listed.isEmpty());
}

void BrowsingTest::expanderOfALockedNodeAsksForThePassword_data()
{
    QTest::addColumn<QString>("typed");  // empty: the prompt is cancelled
    QTest::addColumn<bool>("expanded");
    QTest::newRow("cancelled") << "" << false;
    QTest::newRow("wrong password") << "WRONG" << false;
    QTest::newRow("right password") << "Secret" << true;
}

void BrowsingTest::expanderOfALockedNodeAsksForThePassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, expanded);
    SampleWindow w;
    gbUnlockAll = false;
    w.main.resize(1000, 700);
    w.main.show();
    TreeControl *tree = w.main.ptrvwVobix[0];
    QTreeWidgetItem *cabinet = w.Node("000004C");  // Work & Tax, locked
    // Starts false and is set only inside the prompt, so the check below also fails if no prompt
    // came up.
    bool childrenHidden = false;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        childrenHidden = !cabinet->isExpanded();  // nothing shows while the prompt asks
        Answer(modal, typed);
    });
    const QRect row = tree->visualItemRect(cabinet);
    // The expander lies in the indentation to the left of the item's own rectangle. With an
    // indentation of 20 pixels the click lands 10 pixels left of it, on the expander and not on
    // the node.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() - tree->indentation() / 2, row.center().y()));
    QVERIFY(watch->Acted());
    QVERIFY(childrenHidden);
    QCOMPARE(cabinet->isExpanded(), expanded);
    QCOMPARE(TreeControl::HasLockMark(cabinet), !expanded);
    if (expanded)
        QCOMPARE(cabinet->icon(0).cacheKey(), w.main.Pictures.TreeLock(5).cacheKey());
    // Opening a branch lists and records nothing.
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002F"));
    QCOMPARE(History(), QStringList{"000002F"});
}

// The asterisk key is Qt's way to expand everything under the current item. The walk passes a
// locked folder without children and must not stop to ask about it.
void BrowsingTest::expandingAllAsksNothingForAnEmptyLockedFolder()
{
    SampleWindow w;
    gbUnlockAll = false;
    w.main.resize(1000, 700);
    w.main.show();
    TreeControl *tree = w.main.ptrvwVobix[0];
    int prompts = 0;
    const auto watch = WhenEachModalShown([&](QWidget *modal) {
        ++prompts;
        // An empty answer cancels, so an unexpected prompt is counted and closed rather than
        // blocking the test.
        Answer(modal, QString());
    });
    // Home holds the locked folder Water, which holds nothing: its lock hides nothing.
    QVERIFY(w.Node("000003F") && w.Node("000003F")->childCount() == 0 && TreeControl::HasLockMark(w.Node("000003F")));
    tree->setCurrentItem(w.Node("000003C"));
    QTest::keyClick(tree, Qt::Key_Asterisk);
    // Bills lies one level below the current node. Its being open shows that the expansion did go
    // down to the level that holds Water.
    QVERIFY(w.Node("000002D")->isExpanded());
    QCOMPARE(prompts, 0);
    QVERIFY(TreeControl::HasLockMark(w.Node("000003F")));
}

void BrowsingTest::heldKeyActsOnItsRealReleaseOnly()
{
    SampleWindow w;
    gbUnlockAll = false;
    TreeControl *tree = w.main.ptrvwVobix[0];
    // Presses button 1 on every password prompt. The visit is then refused, which is why the
    // history has to stay at two entries at the end.
    const auto prompts = WhenEachModalShown([](QWidget *modal) {
        if (auto *prompt = qobject_cast<frmSecurity *>(modal))
            prompt->cmdSecurity_Click(1);
    });
    // A key held down sends repeated releases marked as auto-repeat, and the last release comes
    // without the mark. sendEvent delivers at once, so the result can be checked right after each
    // call.
    auto release = [tree](bool autoRepeat) {
        QKeyEvent key(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(tree, &key);
    };
    // Down held over Bills, then let go on it: one visit.
    tree->SelectNode("000002D");
    for (int repeat = 0; repeat < 3; ++repeat)
        release(true);
    QCOMPARE(History(), QStringList{"000002F"});
    release(false);
    QCOMPARE(History(), (QStringList{"000002F", "000002D"}));
    QCOMPARE(GridNames(w.main), QString("Electricity,Water"));

    // Held over the locked Water folder: one prompt, at the release.
    tree->SelectNode("000003F");
    for (int repeat = 0; repeat < 3; ++repeat)
        release(true);
    // Without the test for auto-repeat, the three repeats would each have raised a prompt by now.
    QCOMPARE(prompts->Times(), 0);
    release(false);
    QCOMPARE(prompts->Times(), 1);
    QCOMPARE(History().size(), 2);
}

void BrowsingTest::refusedDocumentKeepsTheOtherViewsTotal()
{
    SampleWindow w;
    gbUnlockAll = false;
    w.main.resize(1000, 700);
    w.main.show();
    // Sizes that divide evenly: 3,072,000 / 1024 = 3,000 KB here and 7,413,760 / 1024 = 7,240 KB
    // in the next line, together 10,240 KB.
    gcnDB.Execute("UPDATE Document SET FileSize=3072000 WHERE DocumentID='00000001'");
    gcnDB.Execute("UPDATE Document SET FileSize=7413760 WHERE DocumentID='00000003'");
    // The search view lists Electricity's two invoices: 10,240 KB in all.
    w.main.mnuToolsSearch_Click();
    ListSearchResults(w.main, "000002F", "Electricity", {"00000001O|Invoice March", "00000003O|Invoice April"});
    // Row 0 shows 7,240 KB, which is Invoice April's size, although that invoice is handed over
    // second: the listed order is not the order of the arguments.
    w.main.tdbgrdSearch->SetRow(0);
    QCOMPARE(w.main.lblVobix[5]->text(), QString("7,240KB  /  10,240KB"));

    // In the browse view, the locked document Proposal is clicked and its password refused.
    w.main.Image2_MouseMove(1000, 200);
    // The click carries no position of its own and acts on where the pointer last moved, so the
    // move onto the browse tab has to come first.
    w.main.Image2_Click();
    const auto watch = WhenModalShown([](QWidget *modal) { Answer(modal, "WRONG"); });
    w.Click("00000005O");
    QVERIFY(watch->Acted());
    // The refusal empties the browse listing. That must not reset the total that belongs to the
    // search listing.
    QCOMPARE(w.main.adatDocs->RecordCount(), 0);

    w.main.mnuToolsSearch_Click();
    QCOMPARE(w.main.lblVobix[5]->text(), QString("File size: 7,240KB,    Total size: 10,240KB"));
}

// Creates the application object and runs the slots. The include below is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(BrowsingTest)
#include "tst_browsing.moc"
