/*
 * Tests the commands of the main window's toolbar, menus, context menu and pictures. A test lists
 * a container, picks a row or node, and triggers the command. The test environment records what
 * would leave the program, such as opened URLs, started programs and message boxes, and the test
 * compares these records with what it expects. Dialogs are modal, so a watcher set up before the
 * command fills them in or closes them while the command waits.
 */
#include "support/DesktopHelper.h"
#include "support/SampleWindow.h"
#include "support/TestEnvironment.h"

#include "containers/frmCrDr.h"
#include "containers/frmCreate.h"
#include "containers/frmCrFol.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "core/frmAbout.h"
#include "core/TextBox.h"
#include "mainwindow/frmMain.h"
#include "platform/ImageControl.h"
#include "platform/Shell.h"
#include "platform/TreeControl.h"
#include "viewer/frmDocView.h"
#include "views/DataGrid.h"

#include <QAction>
#include <QLabel>
#include <QFileDialog>
#include <QFile>
#include <QtTest>

namespace {
// Unlike the window of the browsing tests, this one is shown, because many checks here ask
// isVisible, which is false for every child of a window that is not shown.
struct SampleWindow {
    SampleWindow()
    {
        env.LoadSampleFiling();
        main.MDIForm_Load();
        main.show();
    }
    TestEnvironment env{false};
    frmMain main;
    // Fills the grid through the listing step alone, without the click handler, so the tests do
    // not depend on visits or password prompts.
    void List(const QString &key) { main.TreeViewClick(0, main.ptrvwVobix[0]->Find(key)); }
};
}

class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void viewRun_data();
    void viewRun();
    void viewRunInTheSearchView();
    void aSaveInTheViewerShowsInTheListedRow();
    void print_data();
    void print();
    void rowWithoutFileNameOpensNothing();
    void tabAndArrowsActOnALeftClickInside();
    void searchSwitchAndHover();
    void helpAboutAndExit();
    void desktopRefusesTheHandOver_data();
    void desktopRefusesTheHandOver();
    void loadTemplateFromTheMenu();
    void containerDialogsFromToolbarMenuAndContextMenu();
    void deleteHeldItem_data();
    void deleteHeldItem();
    void viewHeldItem();
};

// An empty text means that this effect must not happen, and row -1 means that no row is set. The
// rows of 000002F are 0 for the contract, 1 for Invoice April and 2 for Invoice March, the image.
void CommandsTest::viewRun_data()
{
    QTest::addColumn<QString>("listed");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("removed");  // data file taken away first, or empty
    QTest::addColumn<QString>("opened");   // file handed to the desktop, or empty
    QTest::addColumn<QString>("message");  // information box, or empty
    QTest::addColumn<bool>("viewer");      // the built-in viewer opens

    QTest::newRow("document of a desktop type") << "000002F" << 0 << "" << "00000002.doc" << "" << false;
    QTest::newRow("image opens in the viewer") << "000002F" << 2 << "" << "" << "" << true;
    QTest::newRow("drawer row") << "000003C" << 0 << "" << "" << "Cannot view a drawer." << false;
    QTest::newRow("folder row") << "000002D" << 0 << "" << "" << "Cannot view a folder" << false;
    QTest::newRow("empty grid") << "000003D" << -1 << "" << "" << "" << false;
    // The type decides between desktop and viewer, but a missing file ends both ways alike: one
    // information box, with nothing opened.
    QTest::newRow("desktop type, file missing") << "000002F" << 0 << "00000002.doc" << "" << "missing" << false;
    QTest::newRow("viewer type, file missing") << "000002F" << 2 << "00000001.tif" << "" << "missing" << false;
}

void CommandsTest::viewRun()
{
    QFETCH(QString, listed);
    QFETCH(int, row);
    QFETCH(QString, removed);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    QFETCH(bool, viewer);
    SampleWindow w;
    w.List(listed);
    // For the empty drawer no row is set at all, so the command has to cope with a grid that has
    // no current row.
    if (row >= 0)
        w.main.tdbgrdVobix->SetRow(row);
    // Unnumbered rows aside, the current row is already chosen by now, so it is the command that
    // has to find the file gone.
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(w.env.DataFile(removed)));
    // Forgets anything opened while listing, so the count below belongs to this command alone.
    w.env.openedUrls.clear();
    QString shown;
    // The name is kept because the window may be gone once the command returns. If no window
    // opens, it stays empty, and the comparison relies on that.
    const auto watch = WhenModalShown([&shown](QWidget *modal) {
        shown = modal->objectName();
        modal->close();
    });
    w.main.cmdTBarBtns_Click(9);
    QCOMPARE(shown, viewer ? QString("frmDocView") : QString());
    QCOMPARE(w.env.openedUrls.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(w.env.openedUrls[0].toLocalFile(), w.env.DataFile(opened));
    QCOMPARE(w.env.boxes.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        // Only part of the text is compared, so the wording around it may differ between the rows.
        QVERIFY2(w.env.boxes[0].text.contains(message), qPrintable(w.env.boxes[0].text));
        QCOMPARE(w.env.boxes[0].icon, MsgIcon::Information);
    }
}

void CommandsTest::viewRunInTheSearchView()
{
    SampleWindow w;
    w.List("000002F");
    w.main.mnuToolsSearch_Click();  // the browse grid is hidden now, the search grid empty
    w.env.openedUrls.clear();
    w.main.mnuToolsView->trigger();
    // The hidden browse grid still lists the contract. Acting on it would open a document the user
    // cannot see.
    QVERIFY(w.env.openedUrls.isEmpty());

    // With a result listed, View/Run acts on the search grid's current row.
    ListSearchResults(w.main, "000002F", "Electricity", {"00000002O|Contract", "00000001O|Invoice March"});
    w.main.tdbgrdSearch->SetRow(0);
    w.main.mnuToolsView->trigger();
    QCOMPARE(w.env.openedUrls.size(), 1);
    QCOMPARE(w.env.openedUrls[0].toLocalFile(), w.env.DataFile("00000002.doc"));

    // Switching views refreshes the thumbnail and writes the search view's size form.
    w.main.tdbgrdSearch->SetRow(1);
    // The move tells the tab picture where the pointer is, and the click then acts on that place.
    // The steps go to the browse view and back, so that the search view is entered anew with its
    // row still current.
    w.main.Image2_MouseMove(1000, 200);
    w.main.Image2_Click();
    w.main.mnuToolsSearch_Click();
    QVERIFY(w.main.lblVobix[5]->text().startsWith("File size: "));
    QVERIFY(w.main.lblVobix[5]->text().contains("KB,    Total size: "));
    // Row 1 is Invoice March, whose file is an image, so the thumbnail has to be back after the
    // switch.
    QVERIFY(w.main.imgCtrlMain->isVisible());
}

// The row the viewer was opened from shows the file as the viewer saved it: the size label,
// and the size the listing holds, once the viewer is closed.
void CommandsTest::aSaveInTheViewerShowsInTheListedRow()
{
    SampleWindow w;
    w.List("000002F");
    constexpr int kImageRow = 2;
    // The row has to be current before the viewer opens, since it is the row that must show the
    // new size afterwards.
    w.main.tdbgrdVobix->SetRow(kImageRow);
    const QString file = w.main.tdbgrdVobix->DataControl()->Value(kImageRow, "FileName").toString();
    // The size before the edit. The test means something only if the save changes it, which is
    // checked further down.
    const qint64 before = QFileInfo(w.env.DataFile(file)).size();
    bool saved = false;
    const auto watch = WhenModalShown([&saved](QWidget *modal) {
        // Gives null for any other modal window. The flag then stays false, and the test fails on
        // it after closing that window.
        auto *viewer = qobject_cast<frmDocView *>(modal);
        if (viewer) {
            // A coloured stroke: the bilevel page is saved in colour, a file of another size.
            viewer->SetDrawColor(QColor(255, 255, 0));
            viewer->SetDrawLTBS(20, true);
            // Press, move and release make one level stroke from 100 to 1200. The colour and line
            // style have to be set before the press for the stroke to use them.
            viewer->ImgEdtView_MouseDown(100, 300);
            viewer->ImgEdtView_MouseMove(600, 300);
            viewer->ImgEdtView_MouseUp(1200, 300);
            viewer->tbarView_ButtonClick(1);
            saved = true;
        }
        modal->close();
    });
    w.main.cmdTBarBtns_Click(9);
    QVERIFY(saved);
    QCOMPARE(w.env.notices, QStringList{"Successfully saved the file."});

    // Asks the disk through a new QFileInfo, because one object may keep the size it read the
    // first time.
    const qint64 after = QFileInfo(w.env.DataFile(file)).size();
    QVERIFY(after != before);
    // Refreshing the row must not move the selection away from it.
    QCOMPARE(w.main.tdbgrdVobix->Row(), kImageRow);
    // The listing holds the size in bytes while the label shows rounded kilobytes: 1,536 bytes
    // would be 1.5 and appear as 2KB.
    QCOMPARE(w.main.tdbgrdVobix->DataControl()->Value(kImageRow, "FileSize").toLongLong(), after);
    QVERIFY2(w.main.lblVobix[9]->text().startsWith(QString::number(qRound(after / 1024.0)) + "KB"),
             qPrintable(w.main.lblVobix[9]->text()));
}

void CommandsTest::print_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("removeFile");
    QTest::addColumn<bool>("printed");
    QTest::newRow("document") << 2 << false << true;
    QTest::newRow("file missing: the user is told") << 2 << true << false;
    QTest::newRow("no current row") << -1 << false << false;
}

// Printing hands the file to the lp program. The environment records the start, so nothing is
// printed.
void CommandsTest::print()
{
    QFETCH(int, row);
    QFETCH(bool, removeFile);
    QFETCH(bool, printed);
    SampleWindow w;
    // The row without a selection uses drawer 000003D, which lists nothing, so there really is no
    // current row to print.
    w.List(row >= 0 ? "000002F" : "000003D");
    if (row >= 0)
        w.main.tdbgrdVobix->SetRow(row);
    if (removeFile)
        QFile::remove(w.env.DataFile("00000001.tif"));
    w.main.cmdTBarBtns_Click(11);
    QCOMPARE(w.env.startedPrograms.size(), printed ? 1 : 0);
    if (printed) {
        QCOMPARE(w.env.startedPrograms[0].program, QString("lp"));
        // The whole path has to be one argument, so that a path with spaces would still name one
        // file.
        QCOMPARE(w.env.startedPrograms[0].arguments, QStringList{w.env.DataFile("00000001.tif")});
    }
    QCOMPARE(w.env.boxes.size(), removeFile ? 1 : 0);
    if (removeFile) {
        QVERIFY(w.env.boxes[0].text.contains("missing"));
        QCOMPARE(w.env.boxes[0].icon, MsgIcon::Information);
    }
}

void CommandsTest::rowWithoutFileNameOpensNothing()
{
    SampleWindow w;
    // The data folder itself must never be handed on for a row that names no file.
    gcnDB.Execute("UPDATE Document SET FileName='' WHERE DocumentID IN ('00000001', '00000002')");
    // The held item gets the same treatment, because its View command reads the file name from
    // another table than the documents do.
    gcnDB.Execute("UPDATE OnHold SET FileName='' WHERE SeqNum=1");
    // Listed only after the updates, so that the rows carry the empty names.
    w.List("000002F");
    for (int row : {0, 2}) {  // the contract, Invoice March
        w.main.tdbgrdVobix->SetRow(row);
        // A row without a file name has no picture to show either, not even for Invoice March,
        // which is an image otherwise.
        QVERIFY(!w.main.imgCtrlMain->isVisible());
        w.main.cmdTBarBtns_Click(9);
        w.main.imgCtrlMain_DoubleClick();
        w.main.cmdTBarBtns_Click(11);
    }
    w.main.ptrvwVobix[0]->SelectNode("1OH");
    w.main.mnuPUView->trigger();
    QVERIFY(w.env.openedUrls.isEmpty());
    QVERIFY(w.env.startedPrograms.isEmpty());
    // An empty name is not reported as a missing file: the commands do nothing, without a word.
    QVERIFY(w.env.boxes.isEmpty());
}

void CommandsTest::tabAndArrowsActOnALeftClickInside()
{
    SampleWindow w;
    // Sends a real release event, so the test covers the choice of button and position that the
    // window makes before it calls its click handlers. No button is still held at a release, hence
    // NoButton.
    auto release = [](QWidget *control, Qt::MouseButton button, QPoint at) {
        QMouseEvent event(QEvent::MouseButtonRelease, at, control->mapToGlobal(at), button, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(control, &event);
    };
    // The browse tab's hot spot, in pixels of the tab picture.
    const QPoint browseTab(1000 / 15, 200 / 15);
    // The search view is on at first. SSTab1 belongs to it, so its visibility tells below whether
    // the tab picture has switched the view.
    w.main.mnuToolsSearch_Click();
    release(w.main.Image2, Qt::RightButton, browseTab);
    QVERIFY(w.main.SSTab1->isVisible());
    // Qt sends the release to the control that took the press, even if the pointer has left it. A
    // release at x = -20 therefore arrives and has to be ignored.
    release(w.main.Image2, Qt::LeftButton, QPoint(-20, browseTab.y()));  // let go outside
    QVERIFY(w.main.SSTab1->isVisible());
    release(w.main.Image2, Qt::LeftButton, browseTab);
    QVERIFY(!w.main.SSTab1->isVisible());
    QVERIFY(w.main.ptrvwVobix[0]->isVisible());

    // Adds a second visit after the start-up one, so that Back has somewhere to go. Only the last
    // of the three releases below may move it.
    w.main.ptrvwVobix_NodeClick(0, w.main.ptrvwVobix[0]->Find("000003C"), 100, 100);
    QLabel *back = w.main.picVobix[6];
    release(back, Qt::RightButton, QPoint(2, 2));
    // Five pixels past the right edge, with the correct button: the position alone has to rule
    // this release out.
    release(back, Qt::LeftButton, QPoint(back->width() + 5, 2));
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000003C"));
    release(back, Qt::LeftButton, QPoint(2, 2));
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002F"));
}

void CommandsTest::searchSwitchAndHover()
{
    SampleWindow w;
    w.main.Image2_MouseMove(1000, 200);  // over the browse tab
    w.main.cmdTBarBtns_Click(8);
    // The toolbar button has to open the search view even though the pointer was last seen over
    // the browse tab. The tree and the browse grid give way to it.
    QVERIFY(w.main.SSTab1->isVisible());
    QVERIFY(!w.main.ptrvwVobix[0]->isVisible());
    QVERIFY(!w.main.tdbgrdVobix->isVisible());

    w.main.cmdTBarBtns_MouseEnter(9);
    QCOMPARE(w.main.cbarVobix->toolTip(), QString("View/Run"));
    // Entering button 12 leaves the hint as it was, so this shows that the text of the button
    // entered before stays.
    w.main.cmdTBarBtns_MouseEnter(12);
    QCOMPARE(w.main.cbarVobix->toolTip(), QString("View/Run"));
}

void CommandsTest::helpAboutAndExit()
{
    SampleWindow w;
    w.main.mnuHelpVobix->trigger();
    // Exactly one page is opened, and the shortcut is checked on the menu entry itself, so F1 and
    // the menu lead to the same action.
    QCOMPARE(w.env.openedUrls.size(), 1);
    QVERIFY(w.env.openedUrls[0].toLocalFile().endsWith("/vobix.html"));
    QCOMPARE(w.main.mnuHelpVobix->shortcut(), QKeySequence(Qt::Key_F1));

    bool aboutShown = false;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        aboutShown = qobject_cast<frmAbout *>(modal) != nullptr;
        modal->close();
    });
    w.main.mnuHelpAbout->trigger();
    QVERIFY(aboutShown);

    w.main.ptrvwVobix[0]->SelectNode("000003C");
    // The window is a member of a local object. If closing it deleted it, it would be destroyed a
    // second time at the end of the test.
    w.main.setAttribute(Qt::WA_DeleteOnClose, false);
    w.main.mnuFileExit->trigger();
    // From here on the global connection is closed, so nothing after this point may query it.
    QVERIFY(!gcnDB.IsOpen());  // the unload ran
}

void CommandsTest::loadTemplateFromTheMenu()
{
    SampleWindow w;
    const QString path = w.env.AppFolder() + "/office.tpl";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Three levels, one per line: the letter before the first colon gives the kind and the name
    // follows. The query at the end expects cabinet Office, drawer Letters and folder 2026, each
    // inside the one before.
    file.write("C:Office:Papers of the office\nD:Letters\nF:2026\n");
    file.close();

    const auto watch = WhenModalShown([](QWidget *modal) {
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        // A failing check inside the lambda leaves only the lambda, but it still marks the whole
        // test as failed.
        QVERIFY(chooser);
        chooser->reject();
    });
    w.main.mnuToolsLoadTemplate->trigger();  // cancelled: nothing
    // The sample filing has four nodes at the top level. A cancelled choice leaves them as they
    // are, and the loaded template makes them five.
    QCOMPARE(w.main.ptrvwVobix[0]->topLevelItemCount(), 4);

    const auto watch2 = WhenModalShown([&](QWidget *modal) {
        auto *chooser = qobject_cast<QFileDialog *>(modal);
        QVERIFY(chooser);
        QCOMPARE(chooser->directory().absolutePath(), QDir(w.env.AppFolder()).absolutePath());
        chooser->selectFile(path);
        // accept is protected in QFileDialog, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(chooser, "accept");
    });
    w.main.mnuToolsLoadTemplate->trigger();
    QCOMPARE(w.main.ptrvwVobix[0]->topLevelItemCount(), 5);
    Recordset rst;
    // The joins find the folder only if all three levels were stored and linked, so a folder under
    // the wrong drawer would not pass.
    rst.Open("SELECT f.Name FROM Folder f JOIN Drawer d ON f.DrawerID=d.DrawerID JOIN Cabinet c ON "
             "d.CabinetID=c.CabinetID WHERE c.Name='Office' AND d.Name='Letters'", gcnDB);
    QCOMPARE(rst.Field(0).toString(), QString("2026"));
}

void CommandsTest::containerDialogsFromToolbarMenuAndContextMenu()
{
    SampleWindow w;
    // Toolbar: a new cabinet appears in the tree at once.
    const auto watch = WhenModalShown([](QWidget *modal) {
        auto *dialog = qobject_cast<frmCreate *>(modal);
        QVERIFY(dialog);
        // The type separates the uses of a dialog: it is 1 for a new cabinet here, and 13 when
        // Properties opens an existing folder further down.
        QCOMPARE(dialog->miCrType, short(1));
        dialog->txtCreate[0]->setText("Taxes");
        dialog->cmdCrCab_Click(0);
    });
    w.main.cmdTBarBtns_Click(1);
    // The highest cabinet in the sample filing is 000005C, so the new one gets the next number.
    QVERIFY(w.main.ptrvwVobix[0]->Exists("000006C"));

    // Operations menu: a drawer under the selected cabinet.
    w.main.ptrvwVobix[0]->SelectNode("000006C");
    // Kept outside the watcher, because the dialog can be read only while it is open and the check
    // comes after the command has returned.
    QString preselectedKey;
    const auto watch2 = WhenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<frmCrDr *>(modal);
        QVERIFY(dialog);
        preselectedKey = dialog->msKey;
        dialog->txtCrDr[0]->setText("2026");
        dialog->cmdCrDra_Click(0);
    });
    w.main.mnuOperDrawer->trigger();
    QCOMPARE(preselectedKey, QString("000006C"));
    // Checks the link in the tree itself: the new drawer's node has to hang under the cabinet that
    // was selected when the dialog opened.
    QCOMPARE(TreeControl::KeyOf(w.main.ptrvwVobix[0]->Find("000006D")->parent()), QString("000006C"));

    // Context menu: Create Folder only on a drawer or folder; Properties edits the item.
    w.main.ptrvwVobix[0]->SelectNode("000006C");
    w.main.mnuPUCreateFolder->trigger();  // a cabinet: nothing opens
    short editMode = 0;
    const auto watch3 = WhenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<frmCrFol *>(modal);
        QVERIFY(dialog);
        editMode = dialog->miCrType;
        dialog->close();
    });
    // For a folder, Properties opens the dialog that also creates folders, so the type read above
    // is what shows that it is editing.
    w.main.ptrvwVobix[0]->SelectNode("000002F");
    w.main.mnuPUProp->trigger();
    QCOMPARE(editMode, short(13));
}

void CommandsTest::deleteHeldItem_data()
{
    QTest::addColumn<bool>("byKey");
    // The answer travels as an int and is turned back into a MsgResult in the test.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("menu, Yes") << false << int(MsgResult::Yes) << true;
    QTest::newRow("menu, No") << false << int(MsgResult::No) << false;
    QTest::newRow("Delete key, Yes") << true << int(MsgResult::Yes) << true;
}

void CommandsTest::deleteHeldItem()
{
    QFETCH(bool, byKey);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    SampleWindow w;
    // The right click selects the item, which is what both ways of deleting act on, the context
    // menu and the Delete key.
    w.main.ptrvwVobix_NodeRightClick(0, w.main.ptrvwVobix[0]->Find("2OH"), 10, 10);
    // Queued before the command, because the question is answered from this list while the command
    // runs.
    w.env.answers = {MsgResult(answer)};
    if (byKey)
        w.main.ptrvwVobix_KeyUp(0, Qt::Key_Delete, Qt::NoModifier);
    else
        w.main.mnuPUDel->trigger();
    QCOMPARE(w.env.boxes.size(), 1);
    QCOMPARE(w.env.boxes[0].text,
             QString("You are about to delete permanently the unassigned scanned document. Do you want to continue?"));
    QCOMPARE(w.env.boxes[0].title, QString("Confirmation"));
    // The preselected button is No, so pressing Enter by mistake does not delete the scan for
    // good.
    QCOMPARE(w.env.boxes[0].defaultButton, MsgResult::No);
    QCOMPARE(w.main.ptrvwVobix[0]->Exists("2OH"), !deleted);
    // The tree node, the file and the table row have to go together or stay together. Any one left
    // behind would point to something that no longer exists.
    QCOMPARE(QFile::exists(w.env.DataFile("z2.jpg")), !deleted);
    Recordset rst;
    rst.Open("SELECT count(*) FROM OnHold WHERE SeqNum=2", gcnDB);
    QCOMPARE(rst.Field(0).toInt(), deleted ? 0 : 1);

    // Delete is not offered on the holding folder, with Shift held, or on a locked node:
    // nothing is asked.
    w.env.boxes.clear();
    w.main.ptrvwVobix[0]->SelectNode("000001F");
    w.main.ptrvwVobix_KeyUp(0, Qt::Key_Delete, Qt::NoModifier);
    // 1OH is a held item like the one above and could be deleted, so only Shift, and then the lock
    // mark, can be what stops the question.
    w.main.ptrvwVobix[0]->SelectNode("1OH");
    w.main.ptrvwVobix_KeyUp(0, Qt::Key_Delete, Qt::ShiftModifier);
    TreeControl::SetLockMark(w.main.ptrvwVobix[0]->Find("1OH"), true);
    w.main.ptrvwVobix_KeyUp(0, Qt::Key_Delete, Qt::NoModifier);
    QVERIFY(w.env.boxes.isEmpty());
}

void CommandsTest::viewHeldItem()
{
    SampleWindow w;
    // The node key is the sequence number followed by OH, so row 3 belongs to key 3OH. The tree
    // was filled before this insert, which is why the node is added by hand below.
    gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name, FileName, FileType, FileSize) VALUES (3, 'Unknown3', 'z3.pdf', 1, 4)");
    w.env.WriteDataFile("z3.pdf", "%PDF-1.4\n");
    w.main.ptrvwVobix[0]->AddNode("000001F", "3OH", "Unknown3", QIcon());
    w.main.ptrvwVobix[0]->SelectNode("3OH");
    w.main.mnuPUView->trigger();
    QCOMPARE(w.env.openedUrls.size(), 1);
    QCOMPARE(w.env.openedUrls[0].toLocalFile(), w.env.DataFile("z3.pdf"));
    QVERIFY(w.env.boxes.isEmpty());

    // Its file gone: the user is told, nothing is handed on.
    QVERIFY(QFile::remove(w.env.DataFile("z3.pdf")));
    // The same node again. The counts add up over the test, so the one opened URL below is still
    // the one from the first view.
    w.main.mnuPUView->trigger();
    QCOMPARE(w.env.openedUrls.size(), 1);
    QCOMPARE(w.env.boxes.size(), 1);
    QVERIFY(w.env.boxes[0].text.contains("missing"));

    gcnDB.Execute("DELETE FROM OnHold WHERE SeqNum=3");  // the row has vanished: nothing
    // With the row gone there is no file name to report, so the command ends without a second box,
    // unlike in the case of the missing file.
    w.main.mnuPUView->trigger();
    QCOMPARE(w.env.openedUrls.size(), 1);
    QCOMPARE(w.env.boxes.size(), 1);
}

// Each row pairs a way to hand something over with the exit status of xdg-open and the delay
// before it. Any status other than 0 has to bring up a box naming the file.
void CommandsTest::desktopRefusesTheHandOver_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("status");   // xdg-open's exit status
    QTest::addColumn<int>("seconds");  // and when it comes
    QTest::addColumn<QString>("named");  // what the box names; none without a box
    QTest::newRow("no program for the file's type") << "view" << 3 << 0 << "00000002.doc";
    QTest::newRow("no browser for F1") << "help" << 4 << 0 << "vobix.html";
    QTest::newRow("no browser for a dialog's topic") << "topic" << 1 << 0 << "vobix.html";
    QTest::newRow("handed over") << "view" << 0 << 0 << "";
    // xdg-open may try one program after another for many seconds before it gives up.
    QTest::newRow("no program found after a long search") << "view" << 3 << 6 << "00000002.doc";
    QTest::newRow("no browser found after a long search") << "help" << 3 << 6 << "vobix.html";
}

void CommandsTest::desktopRefusesTheHandOver()
{
    QFETCH(QString, action);
    QFETCH(int, status);
    QFETCH(int, seconds);
    QFETCH(QString, named);
    SampleWindow w;
    w.List("000002F");
    // Has to exist before the command runs, so that the command starts this helper, which ends
    // after the given seconds with the given status.
    const DesktopHelper opener("xdg-open", DesktopHelper::EndingAfter(seconds, status));
    if (action == "view") {
        w.main.tdbgrdVobix->SetRow(0);
        w.main.cmdTBarBtns_Click(9);
    } else if (action == "help") {
        w.main.mnuHelpVobix->trigger();
    } else {
        ShowHelp(-1);
    }
    // The refusal arrives only when the helper ends, which can be six seconds after the command
    // was given. Looking at the boxes before that would find none.
    QVERIFY(opener.EndHandled());
    // A successful hand-over is silent. The row with status 0 ends here.
    if (named.isEmpty()) {
        QVERIFY2(w.env.boxes.isEmpty(), qPrintable(w.env.BoxTexts().join('\n')));
        return;
    }
    QCOMPARE(w.env.boxes.size(), 1);
    QVERIFY2(w.env.boxes[0].text.contains(named), qPrintable(w.env.boxes[0].text));
    // A refusal by the desktop is shown as a warning, while a missing file gets only an
    // information box.
    QCOMPARE(w.env.boxes[0].icon, MsgIcon::Exclamation);
}

QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
