/*
 * Exercises the tree of cabinets, drawers, folders and documents that a dialog shows, against a
 * real main window and a sample filing in the database. A test builds a Picker, changes tables or
 * flags if it needs to, calls Fill and then checks nodes, lock marks, pictures and selection, or
 * drives the tree with mouse and key events. Password prompts are modal, so a watcher that answers
 * them is set up before the action that raises them. The session-wide flag gbUnlockAll is shared
 * by the tests and has to be false again after each one.
 */
#include "support/PasswordPrompt.h"
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/frmSecurity.h"
#include "intake/DialogTree.h"
#include "mainwindow/frmMain.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// The keys under a node, or at the top level for an empty key, in the tree's order.
QStringList Children(const TreeControl &tree, const QString &key)
{
    // An unknown key gives an empty list, just as a node without children does, so an expected
    // empty list does not prove that the node exists.
    QStringList keys;
    if (key.isEmpty()) {
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            keys << TreeControl::KeyOf(tree.topLevelItem(i));
        return keys;
    }
    const QTreeWidgetItem *node = tree.Find(key);
    for (int i = 0; node && i < node->childCount(); ++i)
        keys << TreeControl::KeyOf(node->child(i));
    return keys;
}

// The main window on the sample filing and a dialog's tree beside it, not filled yet.
struct Picker {
    // The filing is loaded before the main window so that the window's own tree has the nodes the
    // tests look up there. Fill is left to the test, which may first insert rows, break tables or
    // set gbUnlockAll.
    Picker()
    {
        env.LoadSampleFiling();
        main.MDIForm_Load();
        gbUnlockAll = false;
        host.resize(400, 600);
        // The tree and the line edit are children of host and are deleted with it.
        tree = new TreeControl(&host);
        other = new QLineEdit(&host);
        auto *layout = new QVBoxLayout(&host);
        layout->addWidget(other);
        layout->addWidget(tree);
        picker = new DialogTree(tree, &host);
    }
    // Runs on an early return from a failed check too, so the flag cannot stay set for the next
    // test.
    ~Picker() { gbUnlockAll = false; }

    // Needed before real mouse or key events. A failed QVERIFY returns from this helper only: the
    // test is marked as failed, but its body goes on.
    void Show()
    {
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
    }
    QTreeWidgetItem *Node(const QString &key) const { return tree->Find(key); }
    // In viewport coordinates, which is where item views receive their mouse events. The node must
    // exist, and its parents must be expanded for it to have a row.
    QPoint Centre(const QString &key) const { return tree->visualItemRect(Node(key)).center(); }
    bool ShowsPicture(const QString &key, const QIcon &picture) const
    {
        // QIcon has no equality operator. Copies of one icon share their cache key, so this holds
        // only for a picture taken from the same list entry, not for one that merely looks alike.
        return Node(key)->icon(0).cacheKey() == picture.cacheKey();
    }

    // Members are built in this order and destroyed in reverse: host and its tree go first, then
    // the main window, and the environment last.
    TestEnvironment env{false};
    frmMain main;
    QWidget host;
    TreeControl *tree;
    QLineEdit *other;
    DialogTree *picker;
};
}

class DialogTreeTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row as well as after each plain test.
    void cleanup() { gbUnlockAll = false; }
    void fillsInNameOrderUnderTheirParents_data();
    void fillsInNameOrderUnderTheirParents();
    void fillsLeaveOutSystemCabinetsAndWhatDeletedItemsHold();
    void fillsShowLockedItemsLocked_data();
    void fillsShowLockedItemsLocked();
    void fillsCarryOverTheMainWindowsUnlocks_data();
    void fillsCarryOverTheMainWindowsUnlocks();
    void failedFillReportsAndTheNextGoesOn_data();
    void failedFillReportsAndTheNextGoesOn();
    void clickPassesTheGate_data();
    void clickPassesTheGate();
    void upAndDownPassTheGate_data();
    void upAndDownPassTheGate();
    void heldKeyAsksOnceAtItsRelease();
    void expanderPassesTheGate();
    void hoverHighlightsTheNodeUnderThePointer_data();
    void hoverHighlightsTheNodeUnderThePointer();
    void hoverIsSharedWithTheDialogsOtherTrees();
};

// Keys are the stored ID plus a letter for the kind: C for cabinets, D for drawers, F for folders,
// O for documents. The letter keeps drawer 000003 and folder 000003 apart.
void DialogTreeTest::fillsInNameOrderUnderTheirParents_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("children");
    QTest::newRow("cabinets") << "" << QStringList{"000003C", "000004C"};
    // 000007D is the Accounts drawer that the test inserts. By name the order is Accounts, Bills,
    // Medical, so the highest ID comes first.
    QTest::newRow("drawers of Home, a later ID first by name")
        << "000003C" << QStringList{"000007D", "000002D", "000003D"};
    QTest::newRow("folders of Bills") << "000002D" << QStringList{"000002F", "000003F"};
    QTest::newRow("documents of Electricity, not in ID order, the deleted one left out")
        << "000002F" << QStringList{"00000002O", "00000003O", "00000001O"};
    // A lock does not hold back what is below it: the drawer is in the tree before any password is
    // given, and only the way to it is guarded.
    QTest::newRow("below a locked cabinet") << "000004C" << QStringList{"000004D"};
    QTest::newRow("a locked document") << "000004F" << QStringList{"00000005O"};
}

void DialogTreeTest::fillsInNameOrderUnderTheirParents()
{
    QFETCH(QString, parent);
    QFETCH(QStringList, children);
    Picker p;
    // Inserted after the main window has loaded and before Fill, so the drawer shows up only if
    // the fill sees the current table.
    gcnDB.Execute("INSERT INTO Drawer (CabinetID, DrawerID, Name) VALUES ('000003', '000007', 'Accounts')");
    p.picker->Fill();
    QCOMPARE(Children(*p.tree, parent), children);
    QVERIFY(p.env.boxes.isEmpty());
    // The fills open nothing and choose nothing.
    QVERIFY(!p.Node("000003C")->isExpanded());
    QVERIFY(!p.tree->SelectedNode());
}

void DialogTreeTest::fillsLeaveOutSystemCabinetsAndWhatDeletedItemsHold()
{
    Picker p;
    // Live items under deleted containers: a drawer of the deleted Archive cabinet, a folder
    // of its deleted drawer and a document in that folder.
    gcnDB.Execute("INSERT INTO Drawer (CabinetID, DrawerID, Name) VALUES ('000005', '000008', 'Stray drawer')");
    // Neither this folder nor the document put into it below is deleted itself. Leaving them out
    // means following the chain upwards: document 00000008, folder 000008, then the deleted drawer
    // 000005.
    gcnDB.Execute("INSERT INTO Folder (DrawerID, FolderID, Name) VALUES ('000005', '000008', 'Stray folder')");
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name) VALUES ('00000008', '000008', 'Stray')");
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name) VALUES ('00000009', '000001', 'Held doc')");
    p.picker->Fill();
    // The key is also the failure message, so a node that slipped in is named.
    for (const char *key : {"000001C", "000002C", "000001D", "000001F", "00000009O", "000005C", "000005D", "000005F",
                            "00000004O", "000008D", "000008F", "00000008O", "1OH", "000005CR"})
        QVERIFY2(!p.tree->Exists(key), key);
    // Everything else of the filing is there: 2 cabinets, 3 drawers, 3 folders, 4 documents.
    QCOMPARE(p.tree->NodeCount(), 12);
}

// The picture number follows the kind of item: 1 cabinet, 2 drawer, 3 folder, 4 document. The same
// number picks the closed picture from either list.
void DialogTreeTest::fillsShowLockedItemsLocked_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("picture");  // of the plain list, or of the locked list when locked
    QTest::newRow("plain cabinet") << "000003C" << false << 1;
    QTest::newRow("locked cabinet") << "000004C" << true << 1;
    // A lock belongs to the item that carries it and is not inherited, so this drawer shows as
    // plain.
    QTest::newRow("plain drawer in a locked cabinet") << "000004D" << false << 2;
    QTest::newRow("locked folder") << "000003F" << true << 3;
    QTest::newRow("plain folder") << "000002F" << false << 3;
    QTest::newRow("locked document") << "00000005O" << true << 4;
    QTest::newRow("plain document") << "00000001O" << false << 4;
}

void DialogTreeTest::fillsShowLockedItemsLocked()
{
    QFETCH(QString, key);
    QFETCH(bool, locked);
    QFETCH(int, picture);
    Picker p;
    p.picker->Fill();
    // The visible mark and the stored flag are separate readings of the same state and have to
    // agree.
    QCOMPARE(TreeControl::HasLockMark(p.Node(key)), locked);
    QCOMPARE(TreeControl::LockFlag(p.Node(key)), locked);
    QVERIFY(p.ShowsPicture(key, locked ? p.main.Pictures.TreeLock(picture) : p.main.Pictures.Tree(picture)));
}

// An item that is already open uses the closed picture's number plus 4 in the locked list: a
// cabinet goes from 1 to 5, a folder from 3 to 7.
void DialogTreeTest::fillsCarryOverTheMainWindowsUnlocks_data()
{
    QTest::addColumn<QString>("openedInMain");  // empty: none
    QTest::addColumn<bool>("unlockAll");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("picture");  // of the locked list
    QTest::newRow("opened in the main window") << "000004C" << false << "000004C" << true << 5;
    QTest::newRow("a folder opened in the main window") << "000003F" << false << "000003F" << true << 7;
    QTest::newRow("another item opened in the main window") << "000003F" << false << "000004C" << false << 1;
    // Unlocking the session changes who may pass, not how the node looks: it keeps its mark and
    // closed picture, yet a click on it raises no prompt.
    QTest::newRow("the session unlocked, the item never opened") << "" << true << "000004C" << false << 1;
    // The main window has no node for this cabinet, so there is no unlock to carry over and it
    // must count as locked.
    QTest::newRow("locked since the main window loaded") << "" << false << "000009C" << false << 1;
}

void DialogTreeTest::fillsCarryOverTheMainWindowsUnlocks()
{
    QFETCH(QString, openedInMain);
    QFETCH(bool, unlockAll);
    QFETCH(QString, key);
    QFETCH(bool, open);
    QFETCH(int, picture);
    Picker p;
    // Has to come after the Picker is built, or the main window would have loaded this cabinet
    // too.
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name, CabinetLocked) VALUES ('000009', 'Private', 1)");
    if (!openedInMain.isEmpty()) {
        // The click below does not return until the prompt is closed, so the answer has to be
        // arranged first.
        const auto watch = WhenModalShown([](QWidget *modal) { AnswerPasswordPrompt(modal, "SECRET"); });
        p.main.ptrvwVobix_NodeClick(0, p.main.ptrvwVobix[0]->Find(openedInMain), 100, 100);
        QVERIFY(watch->Acted());
    }
    // Set before Fill, so the checks below show that the fill itself does not strip locks because
    // of the flag.
    gbUnlockAll = unlockAll;
    p.picker->Fill();
    QTreeWidgetItem *node = p.Node(key);
    QCOMPARE(TreeControl::HasLockMark(node), !open);
    QCOMPARE(TreeControl::LockFlag(node), !open);
    QVERIFY(p.ShowsPicture(key, p.main.Pictures.TreeLock(picture)));
    QVERIFY(!node->isExpanded());
    // This locked document is opened in none of the rows, so it must stay locked whatever else was
    // unlocked.
    QVERIFY(TreeControl::HasLockMark(p.Node("00000005O")));

    // An open node takes a click without a prompt and is chosen; a cancelled prompt chooses nothing.
    const auto prompts = WhenEachModalShown([](QWidget *modal) { AnswerPasswordPrompt(modal, QString()); });
    // Called directly rather than through a mouse press, so the tree has not selected anything
    // itself and the selection shows what the picker chose.
    p.picker->NodeClick(node);
    // Either an unlock carried over or an unlocked session is enough. With neither, as for 000004C
    // when only 000003F was opened, there is one prompt, and cancelling it leaves the selection
    // empty.
    const bool passes = open || unlockAll;
    QCOMPARE(prompts->Times(), passes ? 0 : 1);
    QCOMPARE(p.tree->SelectedKey(), passes ? key : QString());
}

void DialogTreeTest::failedFillReportsAndTheNextGoesOn_data()
{
    QTest::addColumn<QStringList>("broken");  // tables made unreadable
    QTest::addColumn<QStringList>("failures");
    QTest::addColumn<QStringList>("cabinets");
    // One message is expected, not three: the fills for folders and documents still run, and what
    // finds no parent is passed over without a report.
    QTest::newRow("drawers") << QStringList{"Drawer"}
                             << QStringList{"Failed to get the drawers list under a cabinet."}
                             << QStringList{"000003C", "000004C"};
    // Two separate failures give two boxes in the order of the fills, which shows that the first
    // one does not end the whole run.
    QTest::newRow("cabinets and documents")
        << QStringList{"Cabinet", "Document"}
        << QStringList{"Failed to get the cabinets.", "Failed to get the documents list under a folder."}
        << QStringList{};
    QTest::newRow("folders") << QStringList{"Folder"}
                             << QStringList{"Failed to get the folders list under a drawer."}
                             << QStringList{"000003C", "000004C"};
}

void DialogTreeTest::failedFillReportsAndTheNextGoesOn()
{
    QFETCH(QStringList, broken);
    QFETCH(QStringList, failures);
    QFETCH(QStringList, cabinets);
    Picker p;
    // Renamed only now, because the main window needed the tables while loading. Both places in
    // the statement take the same argument, so Drawer becomes DrawerGone.
    for (const QString &table : broken)
        gcnDB.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %1Gone").arg(table));
    p.picker->Fill();
    // Checked before the loop, since a mismatch returns here and keeps the index into boxes within
    // range.
    QCOMPARE(p.env.boxes.size(), failures.size());
    for (int i = 0; i < failures.size(); ++i) {
        // The error number may vary, so any digits match. The message is escaped because its full
        // stop would otherwise match any character, and the anchors rule out extra text.
        const QRegularExpression text(QStringLiteral("^Error: \\d+ ") + QRegularExpression::escape(failures[i]) + u'$');
        QVERIFY2(text.match(p.env.boxes[i].text).hasMatch(), qPrintable(p.env.boxes[i].text));
        QCOMPARE(p.env.boxes[i].icon, MsgIcon::Critical);
    }
    QCOMPARE(Children(*p.tree, QString()), cabinets);
}

void DialogTreeTest::clickPassesTheGate_data()
{
    QTest::addColumn<QString>("typed");  // empty: the prompt is cancelled
    QTest::addColumn<bool>("unlockAll");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<bool>("opened");
    QTest::newRow("cancelled") << "" << false << 1 << false;
    QTest::newRow("wrong password") << "WRONG" << false << 1 << false;
    QTest::newRow("right password, any case") << "Secret" << false << 1 << true;
    // No prompt appears, so the empty answer is not used and the cabinet opens at once.
    QTest::newRow("session unlocked earlier") << "" << true << 0 << true;
}

void DialogTreeTest::clickPassesTheGate()
{
    QFETCH(QString, typed);
    QFETCH(bool, unlockAll);
    QFETCH(int, prompts);
    QFETCH(bool, opened);
    Picker p;
    p.picker->Fill();
    p.Show();
    // Set after the fill, so the nodes are already drawn as locked and the flag has to be read at
    // the time of the click.
    gbUnlockAll = unlockAll;
    // Gives a refused click a selection to go back to.
    p.tree->SelectNode("000003C");
    const auto watch = WhenEachModalShown([&](QWidget *modal) { AnswerPasswordPrompt(modal, typed); });
    // A real click: the tree itself selects the node at the press.
    QTest::mouseClick(p.tree->viewport(), Qt::LeftButton, {}, p.Centre("000004C"));
    QCOMPARE(watch->Times(), prompts);

    QTreeWidgetItem *cabinet = p.Node("000004C");
    QCOMPARE(TreeControl::HasLockMark(cabinet), !opened);
    QCOMPARE(cabinet->isExpanded(), opened);
    // The press has already moved the selection to the locked cabinet, so after a refusal the
    // picker has to put it back on 000003C.
    QCOMPARE(p.tree->SelectedKey(), QString(opened ? "000004C" : "000003C"));
    QVERIFY(p.ShowsPicture("000004C", p.main.Pictures.TreeLock(opened ? 5 : 1)));

    // Only this tree opens: the main window's node and the database keep the lock.
    QTreeWidgetItem *mainCabinet = p.main.ptrvwVobix[0]->Find("000004C");
    QVERIFY(TreeControl::HasLockMark(mainCabinet));
    QCOMPARE(mainCabinet->icon(0).cacheKey(), p.main.Pictures.TreeLock(1).cacheKey());
    // Read afresh from the table, since the nodes alone could not show whether the stored lock was
    // touched.
    Recordset rst;
    rst.Open("SELECT CabinetLocked FROM Cabinet WHERE CabinetID='000004'", gcnDB);
    QCOMPARE(rst.Field(0).toInt(), 1);
}

void DialogTreeTest::upAndDownPassTheGate_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("onto");
    QTest::addColumn<bool>("unlockAll");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<bool>("opened");
    // With Home and Bills expanded, Medical (000003D) has the locked folder Water just above it
    // and the locked cabinet Work & Tax just below, so one key press reaches either.
    QTest::newRow("Down onto a locked cabinet") << "000003D" << int(Qt::Key_Down) << "000004C" << false << 1 << true;
    QTest::newRow("Up onto a locked folder") << "000003D" << int(Qt::Key_Up) << "000003F" << false << 1 << true;
    QTest::newRow("Down with the session unlocked") << "000003D" << int(Qt::Key_Down) << "000004C" << true << 0
                                                    << true;
    // End does move the selection onto the locked cabinet, but only Up and Down ask for the
    // password, so the lock stays and no prompt appears.
    QTest::newRow("End is no visit") << "000003C" << int(Qt::Key_End) << "000004C" << false << 0 << false;
}

void DialogTreeTest::upAndDownPassTheGate()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, onto);
    QFETCH(bool, unlockAll);
    QFETCH(int, prompts);
    QFETCH(bool, opened);
    Picker p;
    p.picker->Fill();
    p.Show();
    gbUnlockAll = unlockAll;
    // Home and Bills open: Home, Bills, Electricity, Water, Medical, Work & Tax.
    p.Node("000003C")->setExpanded(true);
    p.Node("000002D")->setExpanded(true);
    p.tree->SelectNode(from);
    // Puts the focus elsewhere first. The key event is sent straight to the tree whatever has the
    // focus, so the focus check further down shows that the tree took it over.
    p.other->setFocus();
    const auto watch = WhenEachModalShown([](QWidget *modal) { AnswerPasswordPrompt(modal, "SECRET"); });
    QTest::keyClick(p.tree, Qt::Key(key));
    QCOMPARE(p.tree->SelectedKey(), onto);
    QCOMPARE(watch->Times(), prompts);
    QCOMPARE(TreeControl::HasLockMark(p.Node(onto)), !opened);
    // Asks the host for its focus widget, which works even if the window is not the active one.
    QCOMPARE(p.host.focusWidget(), p.tree);
    QVERIFY(TreeControl::HasLockMark(p.main.ptrvwVobix[0]->Find(onto)));
}

void DialogTreeTest::heldKeyAsksOnceAtItsRelease()
{
    Picker p;
    p.picker->Fill();
    p.Show();
    p.Node("000003C")->setExpanded(true);
    p.Node("000002D")->setExpanded(true);
    p.tree->SelectNode("000002F");
    const auto watch = WhenEachModalShown([](QWidget *modal) { AnswerPasswordPrompt(modal, QString()); });
    // Built by hand because QTest::keyClick cannot set the auto-repeat flag that tells a held key
    // from separate presses.
    auto send = [&p](QEvent::Type type, bool autoRepeat) {
        QKeyEvent key(type, Qt::Key_Down, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(p.tree, &key);
    };
    // Down held from Electricity across the locked Water and Medical onto Work & Tax.
    send(QEvent::KeyPress, false);
    // A held key arrives as release and press pairs flagged as repeats. The first press reaches
    // Water, the two repeats Medical and then Work & Tax.
    for (int repeat = 0; repeat < 2; ++repeat) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    // The selection has crossed one locked node and rests on another, yet nothing may be asked
    // while the key is down; a prompt here would interrupt the movement.
    QCOMPARE(watch->Times(), 0);
    send(QEvent::KeyRelease, false);
    QCOMPARE(watch->Times(), 1);
    // Unlike a refused click, a refused key move leaves the selection where it arrived.
    QCOMPARE(p.tree->SelectedKey(), QString("000004C"));
    // Refused: the cabinet stays locked and Water, passed over, was never asked for.
    QVERIFY(TreeControl::HasLockMark(p.Node("000004C")));
    QVERIFY(TreeControl::HasLockMark(p.Node("000003F")));
}

void DialogTreeTest::expanderPassesTheGate()
{
    Picker p;
    p.picker->Fill();
    p.Show();
    QTreeWidgetItem *cabinet = p.Node("000004C");
    const auto watch = WhenModalShown([](QWidget *modal) { AnswerPasswordPrompt(modal, "secret"); });
    // The row's rectangle starts to the right of the expander. Half an indentation to its left is
    // the middle of the expander: with an indentation of 20, a top-level row starts at 20 and the
    // click lands at 10.
    const QRect row = p.tree->visualItemRect(cabinet);
    QTest::mouseClick(p.tree->viewport(), Qt::LeftButton, {},
                      QPoint(row.left() - p.tree->indentation() / 2, row.center().y()));
    QVERIFY(watch->Acted());
    QVERIFY(cabinet->isExpanded());
    QVERIFY(!TreeControl::HasLockMark(cabinet));
    QVERIFY(TreeControl::HasLockMark(p.main.ptrvwVobix[0]->Find("000004C")));
}

void DialogTreeTest::hoverHighlightsTheNodeUnderThePointer_data()
{
    QTest::addColumn<QStringList>("moves");  // node keys; "-" off the nodes; "+" before a key: Shift held
    QTest::addColumn<QString>("highlighted");
    QTest::newRow("over a node") << QStringList{"000003C"} << "000003C";
    QTest::newRow("moving on") << QStringList{"000003C", "000004C"} << "000004C";
    QTest::newRow("off the nodes") << QStringList{"000003C", "-"} << "";
    QTest::newRow("Shift held") << QStringList{"000003C", "+000003C"} << "";
    // No earlier highlight exists here, so this row shows that Shift prevents one, while the row
    // above shows that it removes one.
    QTest::newRow("Shift held from the start") << QStringList{"+000004C"} << "";
}

void DialogTreeTest::hoverHighlightsTheNodeUnderThePointer()
{
    QFETCH(QStringList, moves);
    QFETCH(QString, highlighted);
    Picker p;
    // Differs from the highlight in family, size and weight, so a highlight that changes only some
    // of them is noticed.
    p.tree->setFont(QFont(QStringLiteral("Serif"), 8));
    p.picker->Fill();
    p.Show();
    for (const QString &move : moves) {
        const bool shift = move.startsWith(u'+');
        // For "+000004C" the sign is cut off and the rest is the key. For "-" the point is 5
        // pixels above the bottom edge, below the two collapsed cabinets in a window 600 high.
        const QPoint at = move == u"-" ? QPoint(5, p.tree->viewport()->height() - 5) : p.Centre(move.mid(shift ? 1 : 0));
        QMouseEvent event(QEvent::MouseMove, at, p.tree->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          shift ? Qt::ShiftModifier : Qt::NoModifier);
        // Sent to the viewport, the widget that gets an item view's mouse events.
        QApplication::sendEvent(p.tree->viewport(), &event);
    }
    // Visits nodes under collapsed parents too. With an empty highlighted key no node matches, so
    // each must have the plain font.
    for (QTreeWidgetItemIterator it(p.tree); *it; ++it) {
        // A node's font holds only what was set on it. Resolving it against the tree's font gives
        // the font actually drawn, which equals the tree's own once a highlight is gone.
        const QFont drawn = (*it)->font(0).resolve(p.tree->font());
        const QString key = TreeControl::KeyOf(*it);
        if (key == highlighted) {
            QVERIFY2(drawn.bold() && drawn.pointSize() == 10, qPrintable(key));
            QCOMPARE(drawn.family(), QString("MS Sans Serif"));
        } else {
            QVERIFY2(drawn == p.tree->font(), qPrintable(key));
        }
    }
}

void DialogTreeTest::hoverIsSharedWithTheDialogsOtherTrees()
{
    Picker p;
    p.picker->Fill();
    p.Show();
    // The dialog's other tree, highlighted through the same hover.
    TreeControl folders(&p.host);
    folders.AddNode(QString(), QStringLiteral("/home"), QStringLiteral("home"), QIcon());
    folders.resize(200, 100);
    folders.show();
    QTreeWidgetItem *home = folders.Find("/home");
    // Hover positions are in twips, while Qt gives pixels, hence the factor.
    const QPointF inFolders = QPointF(folders.visualItemRect(home).center()) * kTwipsPerPixel;
    p.picker->Hover().Track(&folders, Qt::NoModifier, inFolders.x(), inFolders.y());
    QVERIFY(home->font(0).resolve(folders.font()).bold());

    const QPointF inTree = QPointF(p.Centre("000003C")) * kTwipsPerPixel;
    // Goes through the same hover object as the Track call above. Highlighting a node here must
    // therefore clear the one in the other tree, leaving one highlight for the dialog.
    p.picker->MouseMove(Qt::NoModifier, inTree.x(), inTree.y());
    QCOMPARE(home->font(0).resolve(folders.font()), folders.font());
    QVERIFY(p.Node("000003C")->font(0).bold());
}

// The generated code is included at the end because the Q_OBJECT class is defined in this source
// file rather than in a header.
QTEST_MAIN(DialogTreeTest)
#include "tst_dialogtree.moc"
