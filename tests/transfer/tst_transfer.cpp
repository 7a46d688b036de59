// The transfer dialog on the sample filing beside a loaded main window: its openers, its
// fills in both modes, moves and filings as the user runs them, with all three trees, the
// lock gate, the thumbnail and the hover highlight.
#include "support/ImageFixtures.h"
#include "support/ImmutableFile.h"
#include "support/PasswordPrompt.h"
#include "support/TabOrder.h"
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "core/DatabaseKey.h"
#include "core/frmSecurity.h"
#include "core/Globals.h"
#include "intake/DialogTree.h"
#include "mainwindow/frmMain.h"
#include "platform/ImageControl.h"
#include "platform/PictureButton.h"
#include "platform/TreeControl.h"
#include "transfer/frmXfer.h"
#include "transfer/TransferRules.h"
#include "viewer/frmDocView.h"
#include "views/MainArtwork.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
QString ParentKey(const TreeControl *tree, const QString &key)
{
    // A key the tree lacks gives "(none)", so a comparison fails with a readable value instead of
    // following a null node. A root's parent is null and its key comes out empty, so "(none)"
    // cannot be mistaken for a root.
    const QTreeWidgetItem *node = tree->Find(key);
    return node ? TreeControl::KeyOf(node->parent()) : QStringLiteral("(none)");
}

// Every key of a tree with its parent's key, in the tree's order.
QStringList Shape(const TreeControl *tree)
{
    // An entry reads parent>key and a root has nothing before the sign: the cabinet 000001C gives
    // ">000001C" and its drawer "000001C>000001D". Two equal lists therefore mean the same nodes
    // under the same parents in the same order, whether the branches are expanded or not.
    QStringList shape;
    // The iterator takes a non-const tree. The cast is for that alone, as the loop reads keys and
    // changes nothing.
    for (QTreeWidgetItemIterator it(const_cast<TreeControl *>(tree)); *it; ++it)
        shape << TreeControl::KeyOf((*it)->parent()) + u'>' + TreeControl::KeyOf(*it);
    return shape;
}

// Sorted by name so that a list taken before a transfer can be compared with one taken after it.
// Names starting with a dot are hidden files and do not appear here; a test that looks for those
// has to ask for QDir::Hidden itself.
QStringList DataFiles(const TestEnvironment &env) { return QDir(env.DataFile("")).entryList(QDir::Files, QDir::Name); }

// The sample filing in a loaded main window and the dialog, opened as its opener does.
struct Transfer {
    explicit Transfer(bool onHold = false, const QStringList &afterLoad = {})
    {
        // The order matters. The main window loads its browse tree first, then the `afterLoad`
        // statements run, then the dialog fills its trees: rows added by those statements are in
        // the dialog and unknown to the browse tree. A trigger passed in the same way cannot
        // disturb the loading of the main window.
        env.LoadSampleFiling();
        main.MDIForm_Load();
        gbUnlockAll = false;
        for (const QString &sql : afterLoad)
            gcnDB.Execute(sql);
        dialog = std::make_unique<frmXfer>(&main);
        // The mode has to be set before the fills, because it decides what the source tree
        // receives: the user's filing, or the holding area with its scans.
        dialog->mbOnHold = onHold;
        dialog->FillTreeviewCabinet();
        dialog->FillTreeviewDrawer();
        dialog->FillTreeviewFolder();
        dialog->FillTreeviewDocs();
    }
    // gbUnlockAll is a global that several tests set to true. Resetting it in the destructor
    // covers a test that leaves early through a failed QVERIFY, so the next one starts with the
    // locks in force.
    ~Transfer() { gbUnlockAll = false; }

    TreeControl *Source() const { return dialog->ptrvwXfer[0]; }
    TreeControl *Target() const { return dialog->ptrvwXfer[1]; }
    TreeControl *Browse() const { return main.ptrvwVobix[0]; }
    // Clicks a node of tree 0 or 1, answering a password prompt with `password` if one comes.
    bool Click(int index, const QString &key, const QString &password = QString())
    {
        // The handler is called directly and the watch answers whatever modal window comes up
        // meanwhile. Counting the prompts lets a test tell a node that opened freely from one that
        // asked for its password.
        int prompts = 0;
        const auto watch = WhenEachModalShown([&](QWidget *modal) {
            ++prompts;
            Answer(modal, password);
        });
        dialog->ptrvwXfer_NodeClick(index, dialog->ptrvwXfer[index]->Find(key));
        return prompts > 0;
    }
    void Run(const QString &source, const QString &target)
    {
        // Selecting this way asks for no password and unlocks nothing, unlike Click. A locked node
        // reaches TransferSelected still locked, so a test that wants the transfer to succeed must
        // open it with Click first.
        Source()->SelectNode(source);
        Target()->SelectNode(target);
        dialog->TransferSelected();
    }
    // The three trees' shapes, to see that nothing moved.
    QStringList AllShapes() const { return Shape(Source()) + Shape(Target()) + Shape(Browse()); }
    bool ShowsPicture(const TreeControl *tree, const QString &key, const QIcon &picture) const
    {
        // Copies of one QIcon share a cache key, while two icons drawn alike do not. The node must
        // therefore carry the very picture held by the main window's Pictures.
        return tree->Find(key)->icon(0).cacheKey() == picture.cacheKey();
    }

    // Members are destroyed in reverse order: the dialog goes first, then the main window it was
    // given, and the environment last. Moving a declaration would break that, and would also build
    // the main window before its environment.
    TestEnvironment env{false};
    frmMain main;
    std::unique_ptr<frmXfer> dialog;
};
}

// Qt Test runs the private slots in the order they are declared, and a slot with a _data partner
// once for each row. The class holds no state: every test builds its own environment, and what
// could leak from one to the next is global, such as gbUnlockAll.
class TransferTest : public QObject {
    Q_OBJECT
private slots:
    void openers_data();
    void openers();
    void dialogFrame();
    void keyboardKeepsTheChoice();
    void tabGoesRoundInItsOrder_data();
    void tabGoesRoundInItsOrder();
    void transferModeFills();
    void routingFills();
    void heldScansInTheBrowseTreesOrder();
    void lockMirroredFromTheBrowseTree();
    void movesFollowInEveryTree_data();
    void movesFollowInEveryTree();
    void refusalsShowTheirSentence();
    void refusedStatementChangesNothing_data();
    void refusedStatementChangesNothing();
    void treeLackingAnItemSkipsIt();
    void routeFilesHeldScans();
    void heldFileThatCannotGoStopsTheFiling();
    void routeRefusesTheHoldingArea_data();
    void routeRefusesTheHoldingArea();
    void noDocumentNumberAbandonsTheFiling();
    void unlockByClickOpensBothTrees_data();
    void unlockByClickOpensBothTrees();
    void unlockByKeys_data();
    void unlockByKeys();
    void thumbnailFollowsTheSourceTree();
    void thumbnailDoubleClickOpensTheFile();
    void hoverSurvivesItsNodeGoing();
};

void TransferTest::openers_data()
{
    // The letter after the number in a key tells the kind of node: C for a cabinet, D a drawer, F
    // a folder, O a document. A held scan has a further H in the browse tree, so 2OH there is the
    // scan that the dialog's source tree calls 2O.
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("shown");  // "" none, "transfer", "route"
    QTest::newRow("toolbar") << "toolbar" << "000003C" << "transfer";
    QTest::newRow("tools menu") << "menu" << "000002F" << "transfer";
    for (const char *key : {"000003C", "000002D", "000002F", "00000001O"})
        QTest::newRow(qPrintable(QString("context menu on ") + key)) << "context" << key << "transfer";
    // The two commands exclude each other: a held scan can be routed but not transferred, and a
    // folder the reverse. An empty `shown` expects that triggering the command opens no dialog.
    QTest::newRow("context menu on a held scan") << "context" << "2OH" << "";
    QTest::newRow("route on a held scan") << "route" << "2OH" << "route";
    QTest::newRow("route on a folder") << "route" << "000002F" << "";
}

void TransferTest::openers()
{
    QFETCH(QString, opener);
    QFETCH(QString, selected);
    QFETCH(QString, shown);
    TestEnvironment env;
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    // The locks are lifted while the node is chosen, so that no password prompt opens before a
    // watch is there to answer it. They are back in force when the command is given.
    gbUnlockAll = true;
    if (opener == "context" || opener == "route") {
        // The right click enables the entries the node allows.
        main.ptrvwVobix_NodeRightClick(0, main.ptrvwVobix[0]->Find(selected), 10, 10);
        main.mnuPU->hide();
    } else {
        main.ptrvwVobix[0]->SelectNode(selected);
    }
    gbUnlockAll = false;
    QString mode;
    QStringList roots;
    // The watch must exist before the command is triggered, since the dialog is modal and the
    // trigger does not return until it closes. The checks run inside the dialog's own event loop,
    // and pressing button 1 at their end lets the test go on.
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<frmXfer *>(modal);
        QVERIFY(dialog);
        mode = dialog->mbOnHold ? "route" : "transfer";
        for (int i = 0; i < dialog->ptrvwXfer[0]->topLevelItemCount(); ++i)
            roots << TreeControl::KeyOf(dialog->ptrvwXfer[0]->topLevelItem(i));
        dialog->cmdXfer_Click(1);
    });
    if (opener == "toolbar")
        main.cmdTBarBtns[5]->click();
    else if (opener == "menu")
        main.mnuToolsTransfer->trigger();
    else if (opener == "context")
        main.mnuPUTransfer->trigger();
    else
        main.mnuPURoute->trigger();
    // Where no dialog opened, the handler never ran and `mode` is still empty, which equals the
    // row's empty `shown`.
    QCOMPARE(mode, shown);
    if (shown == "transfer")
        QCOMPARE(roots, (QStringList{"000003C", "000004C"}));
    // The roots prove that the mode took effect on the fill: routing offers the holding cabinet
    // alone, where a transfer offers the two cabinets of the user.
    if (shown == "route")
        QCOMPARE(roots, QStringList{"000001C"});
}

void TransferTest::dialogFrame()
{
    Transfer t;
    QCOMPARE(t.dialog->windowTitle(), QString("Transfer operations"));
    QCOMPARE(t.dialog->lblXfer[2]->text(), QString("Transfer Data"));
    for (TreeControl *tree : {t.Source(), t.Target()})
        QCOMPARE(tree->viewport()->palette().color(tree->viewport()->backgroundRole()), QColor(234, 244, 255));
    t.dialog->Form_KeyUp(112);
    // The environment records the addresses the program asks to open. value(0) gives an empty
    // address when none was recorded, so a missing help page fails the comparison instead of
    // reading past the end of the list.
    QCOMPARE(HelpTopicOf(t.env.openedUrls.value(0)), QString("1013"));
    // A fresh load is in the transfer mode.
    QVERIFY(!frmXfer().mbOnHold);
    // Shown first, because a dialog that was never visible would pass the check below without
    // having been closed by the button.
    t.dialog->show();
    t.dialog->cmdXfer_Click(2);
    QVERIFY(!t.dialog->isVisible());
    QVERIFY(t.env.boxes.isEmpty());
}

void TransferTest::keyboardKeepsTheChoice()
{
    TestEnvironment env;
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    gbUnlockAll = true;  // the drawer Clients of the locked Work & Tax opens without a prompt
    // Read twice: 000004 must still stand after Enter was pressed on the trees and the thumbnail,
    // and 000003 once the Transfer button has been used.
    const QString cabinetOfClients = "SELECT CabinetID FROM Drawer WHERE DrawerID='000004'";
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<frmXfer *>(modal);
        QVERIFY(dialog);
        // A failed check returns from this handler, not from the test. Without the guard the
        // dialog would then stay open and the trigger that opened it would never return.
        const auto leave = qScopeGuard([dialog] { dialog->reject(); });
        // Keys are sent to the widget with the focus, and the application has none until one of
        // its windows is active.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // The choice as clicked: the locked Work & Tax opened, its drawer, the cabinet Home.
        for (const auto &[tree, key] : {std::pair(0, "000004C"), std::pair(0, "000004D"), std::pair(1, "000003C")})
            dialog->ptrvwXfer_NodeClick(tree, dialog->ptrvwXfer[tree]->Find(key));
        dialog->ptrvwXfer[0]->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(dialog->ptrvwXfer[0]->hasFocus());
        // The focus widget is looked up at each press, so a key goes wherever the previous one
        // left the focus, as it would for a user.
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

        // From the From tree straight to the To tree, then the thumbnail, then Transfer;
        // Enter on any of the choices changes nothing.
        for (const char *stop : {"ptrvwXfer0", "ptrvwXfer1", "imgCtrlXfer", "cmdXfer0"}) {
            QCOMPARE(QApplication::focusWidget()->objectName(), QString(stop));
            // Enter is held back on Transfer, where it would start the move. That press comes
            // later, after the checks that nothing has changed so far.
            if (QString(stop) != "cmdXfer0") {
                press(Qt::Key_Return);
                QVERIFY2(dialog->isVisible(), stop);
            }
            press(Qt::Key_Tab);
        }
        // The loop ends with a Tab on Transfer, so the focus is now on the last button. The
        // notices, boxes, selections and stored cabinet are then checked together for all the
        // Enter presses before it.
        QCOMPARE(QApplication::focusWidget(), dialog->cmdXfer[1]);
        QCOMPARE(env.notices, QStringList());
        QCOMPARE(env.boxes.size(), 0);
        QCOMPARE(dialog->ptrvwXfer[0]->SelectedKey(), QString("000004D"));
        QCOMPARE(dialog->ptrvwXfer[1]->SelectedKey(), QString("000003C"));
        QCOMPARE(FirstValue(cabinetOfClients), QString("000004"));

        // A button with the focus is pressed by Enter.
        press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), dialog->cmdXfer[0]);
        press(Qt::Key_Return);
        QCOMPARE(env.BoxTexts(), QStringList());
        QCOMPARE(env.notices, QStringList{"Successfully transferred a drawer to a cabinet."});
        QVERIFY(dialog->isVisible());
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog->cmdXfer[1]);
        press(Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    });
    main.mnuToolsTransfer->trigger();
    // The checks above sit in a handler. If the dialog had never opened they would have been
    // passed over in silence, so the watch itself is asked whether it acted.
    QVERIFY(watch->Acted());
    QCOMPARE(FirstValue(cabinetOfClients), QString("000003"));
}

void TransferTest::tabGoesRoundInItsOrder_data()
{
    // The node decides which command is enabled by the right click, so each row picks one that
    // suits its mode: a folder for the transfer, a held scan for the routing.
    QTest::addColumn<QString>("selected");  // the browse tree's node the command is given on
    QTest::addColumn<bool>("route");
    QTest::newRow("transfer") << "000002F" << false;
    QTest::newRow("route") << "2OH" << true;
}

// Tab from each stop lands on the next: the From tree, the To tree, the thumbnail, Transfer,
// Cancel, and round to the From tree again, never the close button in the title; Shift+Tab
// goes the same way back.
void TransferTest::tabGoesRoundInItsOrder()
{
    QFETCH(QString, selected);
    QFETCH(bool, route);
    TestEnvironment env;
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    main.ptrvwVobix_NodeRightClick(0, main.ptrvwVobix[0]->Find(selected), 10, 10);
    main.mnuPU->hide();
    // Object names in the expected order of the stops. They are compared instead of widget
    // pointers because the lists outlive the modal handler and a difference then prints readable
    // names.
    const QStringList stops{"ptrvwXfer0", "ptrvwXfer1", "imgCtrlXfer", "cmdXfer0", "cmdXfer1"};
    QStringList forward, back;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<frmXfer *>(modal);
        QVERIFY(dialog);
        const auto leave = qScopeGuard([dialog] { dialog->reject(); });
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->mbOnHold, route);
        dialog->ptrvwXfer[0]->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(dialog->ptrvwXfer[0]->hasFocus());
        // As many presses as there are stops make one full round and end on the From tree, which
        // is also where the way back has to start.
        for (qsizetype i = 0; i < stops.size(); ++i)
            forward << TabOrder::Press(Qt::Key_Tab)->objectName();
        for (qsizetype i = 0; i < stops.size(); ++i)
            back << TabOrder::Press(Qt::Key_Backtab)->objectName();
    });
    (route ? main.mnuPURoute : main.mnuPUTransfer)->trigger();
    QVERIFY(watch->Acted());
    // The start itself is not recorded. From ptrvwXfer0 the first Tab lands on ptrvwXfer1, so the
    // expected list is the stops from the second onwards, followed by the first.
    QCOMPARE(forward, stops.mid(1) + stops.mid(0, 1));
    // Going back from ptrvwXfer0 the first landing is cmdXfer1 and the fifth is ptrvwXfer0 again,
    // which is exactly the list of stops reversed.
    QStringList backwards(stops.rbegin(), stops.rend());
    QCOMPARE(back, backwards);
}

void TransferTest::transferModeFills()
{
    Transfer t;
    QCOMPARE(Shape(t.Source()), Shape(t.Target()));
    QCOMPARE(t.Source()->NodeCount(), 12);
    // The holding area (000001C, 000001D, 000001F and the scan 1O) stays out of both trees in this
    // mode, and so do the cabinet 000002C and the document 00000004O.
    for (const char *key : {"000001C", "000002C", "000001D", "000001F", "1O", "00000004O"})
        QVERIFY2(!t.Source()->Exists(key) && !t.Target()->Exists(key), key);
    for (TreeControl *tree : {t.Source(), t.Target()}) {
        QVERIFY(TreeControl::HasLockMark(tree->Find("000004C")));
        QVERIFY(t.ShowsPicture(tree, "000004C", t.main.Pictures.TreeLock(1)));
        QVERIFY(TreeControl::HasLockMark(tree->Find("000003F")));
        QVERIFY(!TreeControl::HasLockMark(tree->Find("000002F")));
        // Nothing is selected after a fill. refusalsShowTheirSentence relies on this when it asks
        // for a transfer at once and expects to be told to select something.
        QVERIFY(!tree->SelectedNode());
    }
}

void TransferTest::routingFills()
{
    Transfer t(true);
    QCOMPARE(Shape(t.Source()), (QStringList{">000001C", "000001C>000001D", "000001D>000001F", "000001F>1O",
                                             "000001F>2O"}));
    QCOMPARE(t.Source()->Find("2O")->text(0), QString("Unknown2"));
    for (const char *key : {"1O", "2O"}) {
        // The key of a held scan ends in O just as a document's does. The node's data is what
        // tells them apart, and the containers around the scans carry 0.
        QCOMPARE(TreeControl::NodeData(t.Source()->Find(key)).toInt(), kHeldItemNode);
        QVERIFY(!TreeControl::HasLockMark(t.Source()->Find(key)));
    }
    for (const char *key : {"000001C", "000001D", "000001F"})
        QCOMPARE(TreeControl::NodeData(t.Source()->Find(key)).toInt(), 0);
    // Drawn pixels are compared here, since the cache key used by ShowsPicture would call two
    // icons different even when they look the same.
    QCOMPARE(t.Source()->Find("000001C")->icon(0).pixmap(16).toImage(),
             MainArtwork::ItemIcon(MainArtwork::Item::Cabinet).pixmap(16).toImage());
    QCOMPARE(t.Source()->Find("2O")->icon(0).pixmap(16).toImage(),
             MainArtwork::ItemIcon(MainArtwork::Item::HeldDocument).pixmap(16).toImage());
    // The destination holds the user filing as in the transfer mode.
    Transfer plain;
    QCOMPARE(Shape(t.Target()), Shape(plain.Target()));
}

void TransferTest::heldScansInTheBrowseTreesOrder()
{
    TestEnvironment env;
    env.LoadSampleFiling();
    // Ten is chosen because it separates the two possible orders: by name Unknown10 comes before
    // Unknown2, by sequence number after it. The row goes in before the main window loads, so that
    // both trees know it.
    gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name, FileName, FileType, FileSize) VALUES (10, 'Unknown10', 'z10.tif', 1, 4)");
    frmMain main;
    main.MDIForm_Load();
    frmXfer dialog(&main);
    dialog.mbOnHold = true;
    dialog.Fill();
    const auto heldCaptions = [](const TreeControl *tree) {
        QStringList captions;
        // A tree without the holding folder gives an empty list instead of a crash. Two empty
        // lists would agree with each other, which is why the browse tree's captions are also
        // compared with the written names.
        const QTreeWidgetItem *folder = tree->Find("000001F");
        for (int i = 0; folder && i < folder->childCount(); ++i)
            captions << folder->child(i)->text(0);
        return captions;
    };
    QCOMPARE(heldCaptions(dialog.ptrvwXfer[0]), heldCaptions(main.ptrvwVobix[0]));
    QCOMPARE(heldCaptions(main.ptrvwVobix[0]), (QStringList{"Unknown1", "Unknown10", "Unknown2"}));
}

void TransferTest::lockMirroredFromTheBrowseTree()
{
    TestEnvironment env;
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    gbUnlockAll = false;
    {
        const auto watch = WhenModalShown([](QWidget *modal) { Answer(modal, "SECRET"); });
        // The folder is unlocked in the browse tree before the dialog exists, so an open lock
        // found later in the dialog can only have been taken over while its trees were filled.
        main.ptrvwVobix_NodeClick(0, main.ptrvwVobix[0]->Find("000003F"), 100, 100);
        QVERIFY(watch->Acted());
    }
    frmXfer dialog(&main);
    dialog.FillTreeviewCabinet();
    dialog.FillTreeviewDrawer();
    dialog.FillTreeviewFolder();
    dialog.FillTreeviewDocs();
    for (TreeControl *tree : dialog.ptrvwXfer) {
        QVERIFY(!TreeControl::HasLockMark(tree->Find("000003F")));
        // Picture 7 is the opened form of the folder's lock: 3 for a folder, plus 4 once it is
        // open. The cabinet 000004C was not unlocked and must keep its mark, so the unlocking is
        // taken over node by node.
        QCOMPARE(tree->Find("000003F")->icon(0).cacheKey(), main.Pictures.TreeLock(7).cacheKey());
        QVERIFY(TreeControl::HasLockMark(tree->Find("000004C")));
    }
}

void TransferTest::movesFollowInEveryTree_data()
{
    // `sql` reads the item's parent number from the database, so that each move is checked in the
    // stored row as well as in the trees.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("notice");
    QTest::newRow("drawer Clients to Home") << "000004D" << "000003C"
                                            << "SELECT CabinetID FROM Drawer WHERE DrawerID='000004'"
                                            << "Successfully transferred a drawer to a cabinet.";
    QTest::newRow("folder Water to Medical") << "000003F" << "000003D"
                                             << "SELECT DrawerID FROM Folder WHERE FolderID='000003'"
                                             << "Successfully transferred a folder to a drawer.";
    QTest::newRow("document Contract to Acme") << "00000002O" << "000004F"
                                               << "SELECT FolderID FROM Document WHERE DocumentID='00000002'"
                                               << "Successfully transferred a document to a folder.";
}

void TransferTest::movesFollowInEveryTree()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, sql);
    QFETCH(QString, notice);
    Transfer t;
    gbUnlockAll = true;  // the locked Work & Tax and Water open without a prompt
    // Both are opened beforehand, as a locked item is refused as source and as destination alike.
    // The second round moves the item back, possibly into the locked cabinet, so that one must be
    // open as well. Click returning false shows that no password was asked for.
    QVERIFY(!t.Click(0, "000004C"));
    QVERIFY(!t.Click(0, "000003F"));
    const QString oldParent = ParentKey(t.Source(), source);
    // Keeps the entries whose parent is the source, that is its direct children. For 000004D these
    // begin with "000004D>", while its own entry ends with its key and is not matched. A document
    // has no children and gives an empty list.
    const QStringList branch = Shape(t.Source()).filter(source + u'>');
    // The first round moves the item to its target, the second back to where it came from, so a
    // leftover of the first move in a tree or in the dialog would show up in the second.
    for (int round = 0; round < 2; ++round) {
        const QString to = round == 0 ? target : oldParent;
        const QString from = round == 0 ? oldParent : target;
        t.Run(source, to);
        QCOMPARE(t.env.notices.value(round), notice);
        // The database holds the number without the letter for the kind: 000003C is compared as
        // 000003.
        QCOMPARE(FirstValue(sql), to.left(6));
        for (TreeControl *tree : {t.Source(), t.Target(), t.Browse()})
            QCOMPARE(ParentKey(tree, source), to);
        // The branch came along with its keys.
        QCOMPARE(Shape(t.Source()).filter(source + u'>'), branch);
        QCOMPARE(Shape(t.Browse()).filter(source + u'>'), branch);
        // After a move the source tree selects the container the item has left, while the other
        // two trees select the item in its new place.
        QCOMPARE(t.Source()->SelectedKey(), from);
        QCOMPARE(t.Target()->SelectedKey(), source);
        QCOMPARE(t.Browse()->SelectedKey(), source);
    }
    QVERIFY(t.env.boxes.isEmpty());
    QVERIFY(!gcnDB.InTransaction());
}

void TransferTest::refusalsShowTheirSentence()
{
    Transfer t;
    // The three calls fail for different reasons: nothing is selected yet, then the folder 000002F
    // already lies in the drawer 000002D, then the drawer 000004D belongs to a cabinet that is
    // still locked. The sentences are expected in that order.
    t.dialog->TransferSelected();
    t.Run("000002F", "000002D");
    // Locked until unlocked in this dialog.
    t.Run("000002F", "000004D");
    QCOMPARE(t.env.BoxTexts(), (QStringList{"Please select a drawer,folder, or document to be tranferred.",
                                            "Cannot transfer to the same drawer. Please try again.",
                                            "Cannot transfer since destination item is locked."}));
    for (const MsgBoxRequest &box : t.env.boxes)
        QCOMPARE(box.icon, MsgIcon::Information);
    QVERIFY(t.env.notices.isEmpty());
}

void TransferTest::refusedStatementChangesNothing_data()
{
    // A non-empty `refusal` is a trigger that makes one statement of the change fail. An empty one
    // stands for the case where a second connection holds the database instead.
    QTest::addColumn<bool>("onHold");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("move") << false << "000002D" << "000004C"
                          << "CREATE TRIGGER refuse BEFORE UPDATE ON Drawer BEGIN SELECT RAISE(ABORT, 'no'); END";
    QTest::newRow("filing") << true << "2O" << "000002F"
                            << "CREATE TRIGGER refuse BEFORE DELETE ON OnHold BEGIN SELECT RAISE(ABORT, 'no'); END";
    // Another program writing all the while: the busy wait ends and the change is refused.
    QTest::newRow("filing while another connection writes") << true << "2O" << "000002F" << "";
}

void TransferTest::refusedStatementChangesNothing()
{
    QFETCH(bool, onHold);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, refusal);
    Transfer t(onHold, refusal.isEmpty() ? QStringList() : QStringList{refusal});
    Connection other;
    if (refusal.isEmpty()) {
        other.Open(DatabasePath(), QString::fromLatin1(kDatabasePassword));
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first change.
        // The program can still read, so the counts below work, but its own write has to wait
        // until it gives up.
        other.Execute("BEGIN IMMEDIATE");
    }
    gbUnlockAll = true;
    // Opens the destination of the move. It comes before the snapshots, because they must describe
    // the state right before the transfer and not the one before the unlocking.
    t.Click(1, "000004C");
    const QStringList shapes = t.AllShapes();
    const QStringList files = DataFiles(t.env);
    // The drawers' cabinets and the numbers of documents and held scans are joined into one
    // string, which changes if a move or a filing leaves any part of itself in the database.
    const QString rows = FirstValue("SELECT group_concat(DrawerID||CabinetID) FROM Drawer") +
                         FirstValue("SELECT count(*) FROM Document") + FirstValue("SELECT count(*) FROM OnHold");
    t.Run(source, target);
    QCOMPARE(t.env.boxes.size(), 1);
    QVERIFY(t.env.boxes[0].text.startsWith("Error: "));
    // Only the first line is checked, and without the number between "Error: " and the sentence,
    // as it need not be the same for a trigger and for a busy database.
    QVERIFY(t.env.boxes[0].text.section('\n', 0, 0).endsWith(" Failed to transfer user's request."));
    QCOMPARE(t.env.boxes[0].icon, MsgIcon::Critical);
    QCOMPARE(t.AllShapes(), shapes);
    QCOMPARE(DataFiles(t.env), files);
    QCOMPARE(FirstValue("SELECT group_concat(DrawerID||CabinetID) FROM Drawer") +
                 FirstValue("SELECT count(*) FROM Document") + FirstValue("SELECT count(*) FROM OnHold"),
             rows);
    QVERIFY(!gcnDB.InTransaction());
    QVERIFY(t.env.notices.isEmpty());
    // The next change commits normally.
    if (refusal.isEmpty())
        other.Close();
    else
        gcnDB.Execute("DROP TRIGGER refuse");
    // The same transfer is run again with the obstacle gone. It would fail if the refused one had
    // left a transaction open or a changed row behind.
    t.Run(source, target);
    QCOMPARE(t.env.notices.size(), 1);
    // The two kinds of change end differently: a filed scan disappears from the source tree, while
    // a moved drawer is still there under its new cabinet.
    QVERIFY(!t.Source()->Exists(source) || ParentKey(t.Source(), source) == target);
}

void TransferTest::treeLackingAnItemSkipsIt()
{
    // Added by another program after the main window loaded: a drawer Kelpra's user made
    // and a cabinet the browse tree has never seen.
    Transfer t(false, {"INSERT INTO Drawer (CabinetID, DrawerID, Name, Del) VALUES ('000003', '000006', 'Taxes', 0)",
                       "INSERT INTO Cabinet (CabinetID, Name, Del) VALUES ('000006', 'Office', 0)"});
    // The number 000006 is used for both the new drawer and the new cabinet. Their keys 000006D
    // and 000006C differ in the letter alone, so neither node can be taken for the other.
    QVERIFY(!t.Browse()->Exists("000006D"));
    t.Run("000006D", "000004C");
    gbUnlockAll = true;
    // The first attempt was refused because the cabinet was locked, and accounts for the one box
    // expected at the end. Opened now, it accepts the same drawer.
    t.Click(1, "000004C");
    t.Run("000006D", "000004C");
    QCOMPARE(ParentKey(t.Source(), "000006D"), QString("000004C"));
    // The move succeeds although the browse tree has no node to follow it with. That tree is left
    // as it was, and the missing drawer is not added to it.
    QVERIFY(!t.Browse()->Exists("000006D"));
    // The browse tree lacks the new parent: the moved drawer's node goes rather than stay
    // under Home.
    t.Run("000002D", "000006C");
    QCOMPARE(ParentKey(t.Target(), "000002D"), QString("000006C"));
    QVERIFY(!t.Browse()->Exists("000002D"));
    // The document goes along with the drawer's branch: no descendant is left behind in the browse
    // tree once its ancestor has been taken out.
    QVERIFY(!t.Browse()->Exists("00000001O"));
    QCOMPARE(t.env.BoxTexts(), QStringList{"Cannot transfer since destination item is locked."});
    QCOMPARE(t.env.notices, (QStringList{"Successfully transferred a drawer to a cabinet.",
                                         "Successfully transferred a drawer to a cabinet."}));
}

void TransferTest::routeFilesHeldScans()
{
    Transfer t(true);
    // Both files are read before the filing, since it removes them from their old names and
    // nothing would be left to compare with.
    const QByteArray jpg = FileBytes(t.env.DataFile("z2.jpg"));
    const QByteArray tif = FileBytes(t.env.DataFile("z1.tif"));
    t.Click(0, "2O");
    QVERIFY(!t.dialog->imgCtrlXfer->FileName().isEmpty());
    t.Run("2O", "000002F");
    // No other held scan is chosen in its place, and the filed scan's picture goes.
    QVERIFY(!t.Source()->SelectedNode());
    QVERIFY(t.dialog->imgCtrlXfer->FileName().isEmpty());
    t.Run("1O", "000002F");
    QCOMPARE(t.env.notices, (QStringList{"Successfully transferred a document to a folder.",
                                         "Successfully transferred a document to a folder."}));
    QVERIFY(t.env.boxes.isEmpty());
    // Numbers are given in the order of filing: 2O was routed first and became 00000006, 1O became
    // 00000007. The bytes pass unchanged, and the new name ends in .tif even for the scan that
    // came from z2.jpg.
    QCOMPARE(FileBytes(t.env.DataFile("00000006.tif")), jpg);
    QCOMPARE(FileBytes(t.env.DataFile("00000007.tif")), tif);
    QVERIFY(!QFile::exists(t.env.DataFile("z2.jpg")) && !QFile::exists(t.env.DataFile("z1.tif")));
    // The inner query puts the rows in order first, so that the joined names follow the document
    // numbers.
    QCOMPARE(FirstValue("SELECT group_concat(Name) FROM (SELECT Name FROM Document WHERE DocumentID IN "
                        "('00000006','00000007') ORDER BY DocumentID)"),
             QString("Unknown2,Unknown1"));
    for (const char *key : {"00000006O", "00000007O"}) {
        QCOMPARE(ParentKey(t.Target(), key), QString("000002F"));
        QCOMPARE(ParentKey(t.Browse(), key), QString("000002F"));
        QVERIFY(!TreeControl::HasLockMark(t.Browse()->Find(key)));
    }
    for (const char *key : {"1O", "2O"})
        QVERIFY(!t.Source()->Exists(key));
    // The scan leaves the browse tree under its own key there, with the H that the dialog's tree
    // does not use.
    for (const char *key : {"1OH", "2OH"})
        QVERIFY(!t.Browse()->Exists(key));
    // Selected in the browse tree, the filed scan shows as its thumbnail.
    t.main.ptrvwVobix_NodeClick(0, t.Browse()->Find("00000006O"), 10, 10);
    QVERIFY(t.main.imgCtrlMain->FileName().endsWith("00000006.tif"));
}

void TransferTest::heldFileThatCannotGoStopsTheFiling()
{
    Transfer t(true);
    const QString held = t.env.DataFile("z2.jpg");
    const QByteArray heldBytes = FileBytes(held);
    {
        // An immutable file cannot be deleted, not even by root.
        const ImmutableFile stuck(held);
        // Without the immutable flag the removal would succeed and the test would say nothing
        // about a file that cannot go. The block ends the flag's life before the checks, so that
        // the environment can clear its folder afterwards.
        QVERIFY(stuck.set);
        t.Run("2O", "000002F");
    }
    // Filed anyway, the held file would stay with no row naming it, in every backup for
    // ever: nothing is filed, and the user is told why.
    QCOMPARE(t.env.boxes.size(), 1);
    QVERIFY2(t.env.boxes[0].text.startsWith("Error: 75 Failed to transfer user's request.\n"),
             qPrintable(t.env.boxes[0].text));
    QVERIFY(t.env.notices.isEmpty());
    QCOMPARE(FileBytes(held), heldBytes);
    // The file under the new document's name must not remain either. Together with the row counts
    // below, this shows the filing undone on disk and in the database.
    QVERIFY(!QFile::exists(t.env.DataFile("00000006.tif")));
    QCOMPARE(FirstValue("SELECT count(*) FROM OnHold WHERE SeqNum=2"), QString("1"));
    QCOMPARE(FirstValue("SELECT count(*) FROM Document WHERE FileName='00000006.tif'"), QString("0"));
    QVERIFY(t.Source()->Exists("2O"));
    QVERIFY(t.Browse()->Exists("2OH"));
    // These names start with a dot and are hidden from an ordinary listing, so QDir::Hidden is
    // needed to see that no transient file was left.
    QCOMPARE(QDir(t.env.DataFile("")).entryList({".vobix-*"}, QDir::Files | QDir::Hidden), QStringList{});
}

void TransferTest::routeRefusesTheHoldingArea_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("holding cabinet") << "000001C" << "Source item cannot be a cabinet. Please try again.";
    QTest::newRow("holding drawer")
        << "000001D" << "Only a scan waiting to be filed can be routed. Please select one in the holding folder.";
    QTest::newRow("holding folder")
        << "000001F" << "Only a scan waiting to be filed can be routed. Please select one in the holding folder.";
}

void TransferTest::routeRefusesTheHoldingArea()
{
    QFETCH(QString, source);
    QFETCH(QString, sentence);
    Transfer t(true);
    const QStringList shapes = t.AllShapes();
    // The target is one that would suit the kind of source in a transfer: a cabinet for a drawer,
    // a drawer for a folder. The refusal then comes from the source being part of the holding
    // area, not from a mismatched pair.
    t.Run(source, source == "000001C" ? "000003C" : source == "000001D" ? "000003C" : "000002D");
    QCOMPARE(t.env.BoxTexts(), QStringList{sentence});
    QCOMPARE(t.AllShapes(), shapes);
    // The holding drawer and folder are still counted under their own parents in the database, so
    // the refusal came before anything was stored.
    QCOMPARE(FirstValue("SELECT count(*) FROM Drawer WHERE CabinetID='000001'"), QString("1"));
    QCOMPARE(FirstValue("SELECT count(*) FROM Folder WHERE DrawerID='000001'"), QString("1"));
}

void TransferTest::noDocumentNumberAbandonsTheFiling()
{
    // The highest number that fits in eight digits is already taken, so there is none after it for
    // the new document. The row is marked with Del 1 and takes up its number all the same.
    Transfer t(true, {"INSERT INTO Document (DocumentID, FolderID, Name, Del) VALUES ('99999999', '000002', 'Top', 1)"});
    const QStringList shapes = t.AllShapes();
    const QStringList files = DataFiles(t.env);
    t.Run("2O", "000002F");
    QCOMPARE(t.env.BoxTexts(), QStringList{"Failed to create new document."});
    QCOMPARE(t.AllShapes(), shapes);
    QCOMPARE(DataFiles(t.env), files);
    // Both held scans of the sample still wait in the table. The filing ended before it removed a
    // row or created a file.
    QCOMPARE(FirstValue("SELECT count(*) FROM OnHold"), QString("2"));
    QVERIFY(t.env.notices.isEmpty());
}

void TransferTest::unlockByClickOpensBothTrees_data()
{
    // Tree 0 is the source and tree 1 the destination. The rows unlock from either side, because
    // the result has to appear in both.
    QTest::addColumn<int>("tree");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opened");
    QTest::newRow("destination cabinet, right password") << 1 << "000004C" << "SECRET" << true;
    QTest::newRow("destination cabinet, wrong password") << 1 << "000004C" << "wrong" << false;
    QTest::newRow("source folder, cancelled") << 0 << "000003F" << "" << false;
    QTest::newRow("source folder, right password") << 0 << "000003F" << "SECRET" << true;
}

void TransferTest::unlockByClickOpensBothTrees()
{
    QFETCH(int, tree);
    QFETCH(QString, key);
    QFETCH(QString, password);
    QFETCH(bool, opened);
    Transfer t;
    QVERIFY(t.Click(tree, key, password));
    // The lock pictures are numbered by kind, with the opened form four places after the closed
    // one: the cabinet 000004C goes from picture 1 to 5, the folder 000003F from 3 to 7.
    const int kind = key.endsWith('C') ? 1 : 3;
    for (TreeControl *each : {t.Source(), t.Target()}) {
        QCOMPARE(TreeControl::HasLockMark(each->Find(key)), !opened);
        QVERIFY(t.ShowsPicture(each, key, t.main.Pictures.TreeLock(opened ? kind + 4 : kind)));
    }
    // A refused or cancelled password leaves the clicked tree with no selection, so a locked node
    // never stays chosen by a click.
    QCOMPARE(t.dialog->ptrvwXfer[tree]->SelectedKey(), opened ? key : QString());
    // The browse tree and the database keep the lock.
    QVERIFY(TreeControl::HasLockMark(t.Browse()->Find(key)));
    // A transfer with it: refused as locked only while it is.
    if (tree == 1)
        t.Run("000002D", key);
    else
        t.Run(key, "000003D");
    const QString locked = tree == 1 ? "Cannot transfer since destination item is locked."
                                     : "Cannot transfer since source item is locked.";
    QCOMPARE(t.env.BoxTexts().contains(locked), !opened);
    QCOMPARE(t.env.notices.size(), opened ? 1 : 0);
}

void TransferTest::unlockByKeys_data()
{
    // Letting go of Up or Down asks for the password of the node the selection has reached. The
    // other keys listed leave it locked and ask nothing.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("asks");
    QTest::newRow("Down") << int(Qt::Key_Down) << true;
    QTest::newRow("Up") << int(Qt::Key_Up) << true;
    QTest::newRow("Home") << int(Qt::Key_Home) << false;
    QTest::newRow("Right") << int(Qt::Key_Right) << false;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << false;
}

void TransferTest::unlockByKeys()
{
    QFETCH(int, key);
    QFETCH(bool, asks);
    Transfer t;
    // The key has moved the selection to the locked Water before it is let go.
    t.Source()->SelectNode("000003F");
    int prompts = 0;
    {
        // The watch is there in the rows that expect no prompt as well: an unexpected one is then
        // answered and counted, and fails the comparison instead of blocking the test.
        const auto watch = WhenEachModalShown([&](QWidget *modal) {
            ++prompts;
            Answer(modal, "SECRET");
        });
        t.dialog->ptrvwXfer_KeyUp(0, key);
    }
    QCOMPARE(prompts, asks ? 1 : 0);
    for (TreeControl *tree : {t.Source(), t.Target()})
        QCOMPARE(TreeControl::HasLockMark(tree->Find("000003F")), !asks);
}

void TransferTest::thumbnailFollowsTheSourceTree()
{
    Transfer t;
    ImageControl *thumbnail = t.dialog->imgCtrlXfer;
    t.Click(0, "00000001O");
    QVERIFY(thumbnail->FileName().endsWith("/00000001.tif"));
    t.Click(1, "000002F");  // the destination leaves it
    QVERIFY(thumbnail->FileName().endsWith("/00000001.tif"));
    t.Click(0, "000002F");
    QVERIFY(thumbnail->FileName().isEmpty());
    // Reached with Down it shows the same file.
    t.Source()->SelectNode("00000003O");
    t.dialog->ptrvwXfer_KeyUp(0, Qt::Key_Down);
    QVERIFY(thumbnail->FileName().endsWith("/00000003.jpg"));
    // A locked document refused its password: empty.
    t.Click(0, "000004C", "SECRET");
    t.Click(0, "00000005O", "wrong");
    QVERIFY(thumbnail->FileName().isEmpty());

    // The routing shows held scans' files, the holding area's containers nothing.
    Transfer r(true);
    r.Click(0, "2O");
    QVERIFY(r.dialog->imgCtrlXfer->FileName().endsWith("/z2.jpg"));
    // The scan's picture was showing just before, so an empty name here means that selecting the
    // folder cleared it.
    r.Click(0, "000001F");
    QVERIFY(r.dialog->imgCtrlXfer->FileName().isEmpty());
}

void TransferTest::thumbnailDoubleClickOpensTheFile()
{
    Transfer t;
    t.Click(0, "00000001O");
    QString shown;
    {
        // The viewer is modal and holds up the double click until it closes. The handler notes its
        // object name first and then closes it.
        const auto watch = WhenModalShown([&](QWidget *modal) {
            shown = modal->objectName();
            modal->close();
        });
        t.dialog->imgCtrlXfer_DoubleClick();
    }
    QCOMPARE(shown, QString("frmDocView"));
    // An empty thumbnail opens nothing.
    t.Click(0, "000002F");
    t.dialog->imgCtrlXfer_DoubleClick();
    QVERIFY(t.env.boxes.isEmpty());
    QVERIFY(t.env.openedUrls.isEmpty());
}

void TransferTest::hoverSurvivesItsNodeGoing()
{
    Transfer t(true);
    t.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.dialog.get()));
    // A node inside a collapsed branch has no rectangle on screen. The dialog is shown and the
    // tree expanded so that the positions computed below fall on real rows.
    t.Source()->expandAll();
    const auto twipsOf = [&](TreeControl *tree, const QString &key) {
        // The mouse handler takes twips, 15 to the pixel, so a centre at pixel (40, 20) is passed
        // as (600, 300).
        return QPointF(tree->visualItemRect(tree->Find(key)).center()) * 15;
    };
    const QPointF held = twipsOf(t.Source(), "2O");
    t.dialog->ptrvwXfer_MouseMove(0, {}, held.x(), held.y());
    QVERIFY(t.Source()->Find("2O")->font(0).bold());
    // The filing deletes the node that is bold at this moment. The dialog must not go on holding
    // it, or the next mouse move would try to take the bold from a node that no longer exists.
    t.Run("2O", "000002F");
    QVERIFY(!t.Source()->Exists("2O"));
    // The bold node has gone; the next move over either tree goes on safely.
    const QPointF target = twipsOf(t.Target(), "000003C");
    t.dialog->ptrvwXfer_MouseMove(1, {}, target.x(), target.y());
    QVERIFY(t.Target()->Find("000003C")->font(0).bold());
    const QPointF other = twipsOf(t.Source(), "1O");
    t.dialog->ptrvwXfer_MouseMove(0, {}, other.x(), other.y());
    // One highlight is shared by the two trees: moving over the source tree takes the bold from
    // the node in the destination tree.
    QVERIFY(!t.Target()->Find("000003C")->font(0).bold());
    QVERIFY(t.Source()->Find("1O")->font(0).bold());
}

// The widgets need the application object that this macro creates. The generated moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TransferTest)
#include "tst_transfer.moc"
