// The search view of the main window on the sample filing: the lists' cascade, List, Reset
// and Locate, the result tree's events and the result grid.
#include "support/PasswordPrompt.h"
#include "support/RedFrame.h"
#include "support/TestEnvironment.h"

#include "admin/frmBackup.h"
#include "capture/frmScan.h"
#include "containers/frmCrDr.h"
#include "containers/frmCreate.h"
#include "containers/frmCrFol.h"
#include "core/Database.h"
#include "core/frmSecurity.h"
#include "core/Globals.h"
#include "core/TextBox.h"
#include "mainwindow/frmMain.h"
#include "platform/ImageControl.h"
#include "platform/PictureButton.h"
#include "platform/TreeControl.h"
#include "views/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {
// The main window on the sample filing, loaded and showing its search view.
struct SearchWindow {
    // The order matters: the sample filing must be in the database before MDIForm_Load, since the
    // browse tree and the lists are filled from it. The unlock flag is cleared after the load, so
    // a locked item asks for its password unless the test itself sets the flag.
    SearchWindow()
    {
        env.LoadSampleFiling();
        main.MDIForm_Load();
        gbUnlockAll = false;
        ShowSearchView();
    }
    // gbUnlockAll is global and outlives the window. Resetting it here keeps a test that unlocks
    // the whole session from opening locked items in the next one.
    ~SearchWindow() { gbUnlockAll = false; }

    // Image2_Click takes no position: it goes by the globals gsngTabX and gsngTabY, so they must
    // be set before the call. The point 0, 500 leads to the search view; tests that need the
    // browse view set 700, 75 instead.
    void ShowSearchView()
    {
        gsngTabX = 0;
        gsngTabY = 500;
        main.Image2_Click();
    }
    // Sets the words and calls the handler of List directly, so it works without showing the
    // window. Other fields and the chosen lists keep what they hold and still narrow the search.
    void List(const QString &words)
    {
        main.txtVobix[0]->setText(words);
        main.cmdVobix_Click(0);
    }
    TreeControl *Results() const { return main.ptrvwSearch[0]; }
    QTreeWidgetItem *Result(const QString &key) const { return Results()->Find(key); }
    // Runs the click handler on a node already in the result tree. Find gives no node for a key
    // the last search did not bring, so the key must be one of its results.
    void Click(const QString &key) { main.ptrvwSearch_NodeClick(0, Result(key), 10, 10); }
    // The index is set before the handler is called, because the handler works from the current
    // entry. A text that is not in the list makes findText return -1, which leaves the list
    // without a choice, so entries must be spelled exactly.
    void Choose(int list, const QString &text)
    {
        QComboBox *combo = main.cboVobix[list];
        combo->setCurrentIndex(combo->findText(text));
        main.cboVobix_Click(list);
    }
    // Joins the names in row order, so one comparison checks both which rows the search grid lists
    // and how they are sorted. An empty grid gives an empty string.
    QString GridNames() const
    {
        QStringList names;
        for (int row = 0; row < main.adatSearch->RecordCount(); ++row)
            names << main.adatSearch->Value(row, QStringLiteral("Name")).toString();
        return names.join(',');
    }
    // The table holds one row once the window has loaded, so tests showing that the search view
    // records no visits expect 1, not 0.
    int HistoryEntries() const { return FirstValue("SELECT count(*) FROM KeyHistory").toInt(); }

    // Declared before the window, so it is built first and destroyed last: the window never
    // outlives the environment it was loaded in.
    TestEnvironment env{false};
    frmMain main;
};

// Entries are joined with a bar in list order, so a comparison also catches a wrong order or a
// leftover entry, as in "All Drawers|Bills|Medical".
QString Entries(const QComboBox *combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries.join('|');
}
}

// Every test builds its own SearchWindow with a newly loaded sample, so it may rename, lock or
// delete rows without putting them back. Tests that depend on focus or real visibility show the
// window and use simulated input; the others call the handlers directly on a window that is never
// shown.
class SearchViewTest : public QObject {
    Q_OBJECT
private slots:
    void cascade_data();
    void cascade();
    void listSelectsTheNodeAddedLast();
    void aLongFoundCountShowsWhole();
    void aDateFieldThatHoldsNoDateHoldsListBack_data();
    void aDateFieldThatHoldsNoDateHoldsListBack();
    void aSearchThatFindsNothingEmptiesTheGrid();
    void enterRunsListFromTheFirstSixFields_data();
    void enterRunsListFromTheFirstSixFields();
    void aFieldSelectsItsTextOnEntry();
    void resetClearsEveryField();
    void aCommandThatRelistsKeepsTheSearchView_data();
    void aCommandThatRelistsKeepsTheSearchView();
    void locateShowsTheResultInTheBrowseView();
    void listsFollowTheContainersWhenTheViewIsShown();
    void refusedStatementShowsOneBoxAndKeepsTheCount();
    void lockedResultAsksForThePassword_data();
    void lockedResultAsksForThePassword();
    void rightClickOffersWhatTheKindAllows();
    void upAndDownOpenTheSelectedNode();
    void gridListsOnlyTheChildrenFound();
    void propertiesOfContainersAreReadOnly_data();
    void propertiesOfContainersAreReadOnly();
    void propertiesOfADocumentSaveIntoItsOwnBrowseNode();
    void propertiesEditedShowAtOnceInTheGrids_data();
    void propertiesEditedShowAtOnceInTheGrids();
    void propertiesOfAnItemGoneSinceTheSearchOpenNothing_data();
    void propertiesOfAnItemGoneSinceTheSearchOpenNothing();
    void viewOpensADocument();
    void gridSort_data();
    void gridSort();
    void gridDoubleClickStepsInOrOpens();
    void rowChangeWritesLabelsAndThumbnail();
};

void SearchViewTest::cascade_data()
{
    // The choices are made in order on one window: list 0 holds the cabinets, 1 the drawers and 2
    // the folders. The other columns describe lists 1 and 2 after the last choice.
    QTest::addColumn<QStringList>("choices");  // "list:entry"
    QTest::addColumn<QString>("drawers");
    QTest::addColumn<bool>("drawersEnabled");
    QTest::addColumn<QString>("drawer");
    QTest::addColumn<QString>("folders");
    QTest::addColumn<bool>("foldersEnabled");
    QTest::addColumn<QString>("folder");

    // Choosing a cabinet enables only the next list. The folders stay disabled, with their first
    // entry alone, until a drawer is chosen.
    QTest::newRow("a cabinet") << QStringList{"0:Home"} << "All Drawers|Bills|Medical" << true << "All Drawers"
                               << "All Folders" << false << "All Folders";
    QTest::newRow("a drawer") << QStringList{"0:Home", "1:Bills"} << "All Drawers|Bills|Medical" << true << "Bills"
                              << "All Folders|Electricity|Water" << true << "All Folders";
    // The folder list is enabled because a drawer is chosen, even though it has nothing to offer
    // but "All Folders". Being enabled does not depend on the number of entries.
    QTest::newRow("a drawer without folders") << QStringList{"0:Home", "1:Medical"} << "All Drawers|Bills|Medical"
                                              << true << "Medical" << "All Folders" << true << "All Folders";
    QTest::newRow("a folder") << QStringList{"0:Home", "1:Bills", "2:Water"} << "All Drawers|Bills|Medical" << true
                              << "Bills" << "All Folders|Electricity|Water" << true << "Water";
    // Going back to "All Drawers" does not empty the folder list: the folders of Bills stay in it,
    // but it returns to its first entry and is disabled.
    QTest::newRow("All Drawers") << QStringList{"0:Home", "1:Bills", "2:Water", "1:All Drawers"}
                                 << "All Drawers|Bills|Medical" << true << "All Drawers"
                                 << "All Folders|Electricity|Water" << false << "All Folders";
    QTest::newRow("All Cabinets keeps the entries below") << QStringList{"0:Home", "1:Bills", "0:All Cabinets"}
                                                          << "All Drawers|Bills|Medical" << false << "All Drawers"
                                                          << "All Folders|Electricity|Water" << false << "All Folders";
    // Only the drawers are refilled for the new cabinet. The folders of Bills remain listed under
    // Work & Tax, out of reach because the list is disabled, until a drawer is chosen.
    QTest::newRow("another cabinet rebuilds the drawers") << QStringList{"0:Home", "1:Bills", "0:Work & Tax"}
                                                          << "All Drawers|Clients" << true << "All Drawers"
                                                          << "All Folders|Electricity|Water" << false << "All Folders";
}

void SearchViewTest::cascade()
{
    QFETCH(QStringList, choices);
    SearchWindow w;
    // Splits at the first colon: "1:All Drawers" gives list 1 and the entry "All Drawers". An
    // entry that itself held a colon would still come through whole.
    for (const QString &choice : choices)
        w.Choose(choice.section(':', 0, 0).toInt(), choice.section(':', 1));
    QComboBox *drawers = w.main.cboVobix[1];
    QComboBox *folders = w.main.cboVobix[2];
    // QTEST compares with the named column of the current data row, so these names must match
    // those given to addColumn.
    QTEST(Entries(drawers), "drawers");
    QTEST(drawers->isEnabled(), "drawersEnabled");
    QTEST(drawers->currentText(), "drawer");
    QTEST(Entries(folders), "folders");
    QTEST(folders->isEnabled(), "foldersEnabled");
    QTEST(folders->currentText(), "folder");
    // Whatever was chosen, the cascade leaves the window's Tag at "EDIT".
    QCOMPARE(w.main.Tag, QString("EDIT"));
}

void SearchViewTest::listSelectsTheNodeAddedLast()
{
    SearchWindow w;
    w.List("Invoice*");
    QCOMPARE(w.Results()->NodeCount(), 5);  // Home > Bills > Electricity and its two live invoices
    QCOMPARE(w.main.lblVobix[7]->text(), QString("Found: 2"));
    // The final query adds the documents last: one of them is selected and listed alone.
    const QString selected = w.Results()->SelectedKey();
    // Which of the two invoices comes last is left open, so either key is accepted and the name
    // expected in the grid follows from the key found.
    QVERIFY2(selected == "00000001O" || selected == "00000003O", qPrintable(selected));
    QCOMPARE(w.GridNames(), selected == "00000001O" ? QString("Invoice March") : QString("Invoice April"));
    QCOMPARE(w.main.lblVobix[4]->text(), QString("1 of 1"));
    // The window is not shown in this test, so isVisible would be false for every child.
    // isVisibleTo tells whether the grid would appear if the window did.
    QVERIFY(w.main.tdbgrdSearch->isVisibleTo(&w.main));

    // No match: an empty tree, no selection, and an empty grid.
    w.List("nothing by this name");
    QCOMPARE(w.Results()->NodeCount(), 0);
    QCOMPARE(w.Results()->SelectedKey(), QString());
    QCOMPARE(w.GridNames(), QString());
    QCOMPARE(w.main.lblVobix[7]->text(), QString("Found: 0"));
    // Finding nothing is an ordinary result: it is told by the count alone, without a message box.
    QVERIFY(w.env.boxes.isEmpty());
}

// The rightmost column of `image` that holds a pixel darker than the background, or -1.
int RightmostInk(const QImage &image)
{
    // Columns are scanned from the right, so the first dark pixel met is the answer. A qGray below
    // 128, the darker half of 0 to 255, counts as ink; lighter smoothing at the edge of a letter
    // does not.
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return x;
    return -1;
}

void SearchViewTest::aLongFoundCountShowsWhole()
{
    SearchWindow w;
    // Shown first so that the layout gives the label the width it has on screen, which both grabs
    // are measured against.
    w.main.show();
    QLabel *count = w.main.lblVobix[7];
    QVERIFY(count->isVisible());
    // A count of millions in the row's width, where a plain label of the same font cuts it.
    const QString text = "Found: 1234567";
    // The text is set directly, because no search of the small sample could reach such a count.
    count->setText(text);
    QLabel plain(text);
    plain.setFont(count->font());
    plain.resize(count->size());
    // Proves that the case is a real one: ink in the very last column means that a plain label
    // runs out of room. If a change of font or width made the text fit, the test would fail here
    // instead of passing without testing anything.
    QCOMPARE(RightmostInk(plain.grab().toImage()), count->width() - 1);

    const QImage shown = count->grab().toImage();
    const int rightmost = RightmostInk(shown);
    // The lower bound shows that the text was really drawn across the label, the upper one that it
    // ends before the edge. In a label 100 pixels wide the last ink must lie in columns 51 to 98;
    // 99 would be the cut seen above.
    QVERIFY2(rightmost > count->width() / 2 && rightmost < count->width() - 1,
             qPrintable(QString("ink up to %1 of %2").arg(rightmost).arg(count->width())));
}

void SearchViewTest::aDateFieldThatHoldsNoDateHoldsListBack_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("refused");    // the field marked, 0 when List runs
    QTest::addColumn<QString>("found");  // after List, or once the refused field is emptied
    // With the words "Invoice*": Invoice March of 03/31/2025 and Invoice April of 04/30/2025.
    QTest::newRow("two dates") << "03/01/2025" << "04/30/2025" << 0 << "Found: 2";
    // One bound alone is an exact day, not an open range: from 03/31/2025 on would also bring the
    // April invoice and count 2.
    QTest::newRow("from alone") << "03/31/2025" << "" << 0 << "Found: 1";
    QTest::newRow("to alone") << "" << "04/30/2025" << 0 << "Found: 1";
    QTest::newRow("no date") << "" << "" << 0 << "Found: 2";
    // Once the refused text is removed no date condition is left, so both invoices are found.
    QTest::newRow("no such day") << "13/45/2026" << "" << 1 << "Found: 2";
    QTest::newRow("a word") << "yesterday" << "" << 1 << "Found: 2";
    // Here the second field is refused while the first holds a real date. With field 5 emptied,
    // 12/01/2026 still applies as an exact day, which matches no invoice, so List runs and counts
    // 0.
    QTest::newRow("a date to a word") << "12/01/2026" << "soon" << 5 << "Found: 0";
}

void SearchViewTest::aDateFieldThatHoldsNoDateHoldsListBack()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, refused);
    QFETCH(QString, found);
    SearchWindow w;
    w.main.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    QLineEdit *words = w.main.txtVobix[0];
    // A first search with a result of its own. Its count of 1 differs from the 2 or 0 that the
    // refused rows expect at the end, so it shows whether a refused List ran after all.
    QTest::keyClicks(words, "Contract");
    QTest::mouseClick(w.main.cmdVobix[0], Qt::LeftButton);
    QCOMPARE(w.main.lblVobix[7]->text(), QString("Found: 1"));

    // Selecting everything makes the typed text replace "Contract" instead of being added to it.
    words->selectAll();
    QTest::keyClicks(words, "Invoice*");
    // The date fields are on this tab. Leaving it again before Enter is pressed lets the test see
    // that a refused List brings it back.
    w.main.SSTab1->setCurrentIndex(2);
    QTest::keyClicks(w.main.txtVobix[1], from);
    QTest::keyClicks(w.main.txtVobix[5], to);
    // Back on the words, where Enter runs List.
    w.main.SSTab1->setCurrentIndex(0);
    words->setFocus();
    QTest::keyClick(words, Qt::Key_Return);
    if (!refused) {
        QCOMPARE(w.main.lblVobix[7]->text(), found);
        // Fields 1 and 5 are the two dates; neither may carry a mark when List has run.
        for (int field : {1, 5})
            QVERIFY(!FramedInRed(w.main.txtVobix[field]));
        return;
    }

    // Nothing ran: the last search stays, and the field says why.
    QCOMPARE(w.main.lblVobix[7]->text(), QString("Found: 1"));
    QCOMPARE(w.GridNames(), QString("Contract"));
    QLineEdit *field = w.main.txtVobix[refused];
    // The refusal happens on the first tab, so List has to switch to the tab of the refused field
    // before the user can see the mark.
    QCOMPARE(w.main.SSTab1->currentIndex(), 2);
    // Focus may arrive only after pending events are handled, so the check is retried instead of
    // being made once.
    QTRY_VERIFY(field->hasFocus());
    QVERIFY(FramedInRed(field));
    // The tool tip quotes what was typed, for instance "13/45/2026 is not a date."
    QCOMPARE(field->toolTip(), field->text() + " is not a date.");
    // The other date field, 5 for 1 and 1 for 5. It is valid or empty in these rows, so it must
    // stay unmarked.
    QLineEdit *other = w.main.txtVobix[refused == 1 ? 5 : 1];
    QVERIFY(!FramedInRed(other));
    QCOMPARE(other->toolTip(), QString());
    // The refusal is told by the frame and the tool tip only, never by a message box.
    QVERIFY(w.env.boxes.isEmpty());

    // Emptied, the field is plain again and List runs with what is left.
    field->selectAll();
    // With all the text selected, one Backspace empties the field. The mark must go with that
    // edit, before List is pressed again.
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(!FramedInRed(field));
    QCOMPARE(field->toolTip(), QString());
    QTest::mouseClick(w.main.cmdVobix[0], Qt::LeftButton);
    QCOMPARE(w.main.lblVobix[7]->text(), found);
}

void SearchViewTest::aSearchThatFindsNothingEmptiesTheGrid()
{
    SearchWindow w;
    w.main.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    QLineEdit *words = w.main.txtVobix[0];
    // The checks stand in a lambda because the grid has to be filled twice. A failed QCOMPARE
    // returns from the lambda only: the failure is recorded, but the test function carries on.
    const auto listHits = [&] {
        words->selectAll();
        QTest::keyClicks(words, "Invoice*");
        QTest::mouseClick(w.main.cmdVobix[0], Qt::LeftButton);
        // The document added last, an image, listed alone with its size and its picture.
        QCOMPARE(w.main.adatSearch->RecordCount(), 1);
        QCOMPARE(w.main.lblVobix[4]->text(), QString("1 of 1"));
        QVERIFY(!w.main.lblVobix[5]->text().isEmpty());
        QVERIFY(w.main.imgCtrlMain->isVisible());
    };
    // The step is given as the message of each check, since both callers fail at the same lines
    // and could not be told apart otherwise.
    const auto showsNothing = [&](const char *step) {
        QVERIFY2(w.GridNames().isEmpty(), step);
        QVERIFY2(w.main.lblVobix[4]->text().isEmpty(), step);
        QVERIFY2(w.main.lblVobix[5]->text().isEmpty(), step);
        QVERIFY2(!w.main.imgCtrlMain->isVisible(), step);
        QVERIFY2(w.main.lblVobix[7]->text() == "Found: 0", step);
    };
    listHits();
    words->selectAll();
    QTest::keyClicks(words, "nothing by this name");
    QTest::mouseClick(w.main.cmdVobix[0], Qt::LeftButton);
    showsNothing("no match");

    // The grid is filled again first. After the search without a match it is already empty, and
    // Reset would have nothing to clear.
    listHits();
    QTest::mouseClick(w.main.cmdVobix[1], Qt::LeftButton);
    showsNothing("Reset");
}

void SearchViewTest::enterRunsListFromTheFirstSixFields_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("runs");
    // Fields 0 to 5 run List on Enter; 6 and 7, the user fields, do not.
    for (int field = 0; field < 8; ++field)
        QTest::addRow("field %d", field) << field << (field <= 5);
}

void SearchViewTest::enterRunsListFromTheFirstSixFields()
{
    QFETCH(int, field);
    QFETCH(bool, runs);
    SearchWindow w;
    // The words are set whichever field gets the key. A field that runs List therefore always
    // brings nodes, and a tree still empty means that Enter was ignored.
    w.main.txtVobix[0]->setText("Invoice*");
    QTest::keyClick(w.main.txtVobix[field], Qt::Key_Return);
    // Only the words field and the date, amount and reference fields run it.
    QCOMPARE(w.Results()->NodeCount() > 0, runs);
}

void SearchViewTest::aFieldSelectsItsTextOnEntry()
{
    SearchWindow w;
    for (int field = 0; field < 8; ++field) {
        w.main.txtVobix[field]->setText("typed text");
        // Makes sure that nothing is selected beforehand, so the selection checked below can only
        // come from the focus handler.
        w.main.txtVobix[field]->deselect();
        w.main.txtVobix_GotFocus(field);
        QCOMPARE(w.main.txtVobix[field]->selectedText(), QString("typed text"));
    }
}

void SearchViewTest::resetClearsEveryField()
{
    SearchWindow w;
    w.main.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    // Everything Reset has to restore is first moved away from its starting state: lists, words,
    // results, the remaining fields and the tab.
    w.Choose(0, "Home");
    w.Choose(1, "Bills");
    w.List("Invoice*");
    // Filled only after List has run: "x" is no date, and in the date fields it would have held
    // the search back.
    for (int field = 1; field < 8; ++field)
        w.main.txtVobix[field]->setText("x");
    w.main.SSTab1->setCurrentIndex(2);

    // In the browse view Reset does nothing.
    gsngTabX = 700;
    // This point of Image2 leads to the browse view. The fields and the result tree stay filled
    // behind it, so a Reset that acted there would show in the two checks below.
    gsngTabY = 75;
    w.main.Image2_Click();
    w.main.cmdVobix_Click(1);
    QCOMPARE(w.main.txtVobix[6]->text(), QString("x"));
    QCOMPARE(w.Results()->NodeCount(), 5);

    w.ShowSearchView();
    w.main.cmdVobix_Click(1);
    for (int field = 0; field < 8; ++field)
        QVERIFY2(w.main.txtVobix[field]->text().isEmpty(), qPrintable(QString::number(field)));
    QCOMPARE(w.main.cboVobix[0]->currentText(), QString("All Cabinets"));
    // Resetting the cabinets has to carry down the cascade: the drawers go back to their first
    // entry and are disabled.
    QVERIFY(!w.main.cboVobix[1]->isEnabled());
    QCOMPARE(w.main.cboVobix[1]->currentIndex(), 0);
    QCOMPARE(w.Results()->NodeCount(), 0);
    QCOMPARE(w.main.adatSearch->RecordCount(), 0);
    QCOMPARE(w.main.lblVobix[4]->text(), QString());
    QCOMPARE(w.main.lblVobix[5]->text(), QString());
    // The count is written as zero, while the row label and the size label are emptied.
    QCOMPARE(w.main.lblVobix[7]->text(), QString("Found: 0"));
    QCOMPARE(w.main.SSTab1->currentIndex(), 0);
    QTRY_VERIFY(w.main.txtVobix[0]->hasFocus());
}

void SearchViewTest::aCommandThatRelistsKeepsTheSearchView_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("told");  // the box or the message window that ends it
    QTest::newRow("Back Up") << "backup" << "Backup operation successful.";
    QTest::newRow("Create Cabinet") << "cabinet" << "Successfully saved the record.";
}

void SearchViewTest::aCommandThatRelistsKeepsTheSearchView()
{
    QFETCH(QString, command);
    QFETCH(QString, told);
    SearchWindow w;
    w.main.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    QTest::keyClicks(w.main.txtVobix[0], "Invoice*");
    QTest::mouseClick(w.main.cmdVobix[0], Qt::LeftButton);
    // Kept because either invoice may be the one listed; after the command the grid must still
    // show the same one.
    const QString hit = w.GridNames();
    QCOMPARE(w.main.lblVobix[7]->text(), QString("Found: 2"));
    // Fields out of sight on the Advanced tab, which Reset has to clear.
    w.main.SSTab1->setCurrentIndex(2);
    // A valid date, so it would not hold List back, but no invoice carries it. If Reset left this
    // field or the reference filled, the last search of the test would count 0 instead of 2.
    QTest::keyClicks(w.main.txtVobix[1], "01/01/2030");
    QTest::keyClicks(w.main.txtVobix[3], "no such ref");
    w.main.SSTab1->setCurrentIndex(0);

    // Set up before the button is clicked: the dialog is modal, so the click does not return until
    // it has closed, and whatever is done in it has to happen meanwhile. One handler serves both
    // commands by looking at the type of the dialog.
    const auto watch = WhenModalShown([&](QWidget *modal) {
        if (auto *backup = qobject_cast<frmBackup *>(modal)) {
            QTest::mouseClick(backup->cmdBackup[0], Qt::LeftButton);
        } else if (auto *cabinet = qobject_cast<frmCreate *>(modal)) {
            QTest::keyClicks(cabinet->txtCreate[0], "Garage");
            QTest::mouseClick(cabinet->cmdCrCab[0], Qt::LeftButton);
        }
    });
    // Toolbar button 10 opens the backup dialog and button 1 the one that creates a cabinet.
    QTest::mouseClick(w.main.cmdTBarBtns[command == "backup" ? 10 : 1], Qt::LeftButton);
    QVERIFY(watch->Acted());
    // One command ends with a message box and the other with a notice. Joining both lists checks
    // the text and also that nothing else was shown in either form.
    QCOMPARE(w.env.BoxTexts() + w.env.notices, QStringList{told});

    // The search view as it was: its grid with the hit, not the browse grid.
    QVERIFY(w.main.SSTab1->isVisible());
    QVERIFY(w.main.tdbgrdSearch->isVisible());
    QVERIFY(!w.main.tdbgrdVobix->isVisible());
    QCOMPARE(w.GridNames(), hit);
    QCOMPARE(w.main.lblVobix[4]->text(), QString("1 of 1"));
    // Both commands refill the browse side; the five nodes of the search must survive that.
    QCOMPARE(w.Results()->NodeCount(), 5);

    QTest::mouseClick(w.main.cmdVobix[1], Qt::LeftButton);
    for (int field = 0; field < 8; ++field)
        QVERIFY2(w.main.txtVobix[field]->text().isEmpty(), qPrintable(QString::number(field)));
    QTest::keyClicks(w.main.txtVobix[0], "Invoice*");
    QTest::mouseClick(w.main.cmdVobix[0], Qt::LeftButton);
    // Two again only if Reset also emptied the date and the reference typed on the other tab.
    QCOMPARE(w.main.lblVobix[7]->text(), QString("Found: 2"));
}

void SearchViewTest::locateShowsTheResultInTheBrowseView()
{
    SearchWindow w;
    w.List("Invoice*");
    // No result selected, or one the browse tree lacks: nothing, the search view stays.
    w.Results()->clearSelection();
    w.main.cmdLocate_Click();
    QVERIFY(w.main.SSTab1->isVisibleTo(&w.main));
    // The node is removed from the browse tree only, so the result tree still offers a folder that
    // Locate cannot find there.
    w.main.ptrvwVobix[0]->RemoveNode("000002F");
    w.Results()->SelectNode("000002F");
    w.main.cmdLocate_Click();
    QVERIFY(w.main.SSTab1->isVisibleTo(&w.main));

    // Read just before Locate, to show that arriving at a node this way is not recorded as a
    // visit.
    const int history = w.HistoryEntries();
    w.Results()->SelectNode("000002D");
    w.main.cmdLocate_Click();
    QVERIFY(!w.main.SSTab1->isVisibleTo(&w.main));
    QVERIFY(w.main.ptrvwVobix[0]->isVisibleTo(&w.main));
    QVERIFY(w.main.tdbgrdVobix->isVisibleTo(&w.main));
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002D"));
    // The browse grid is filled for the located drawer and lists everything in it, Electricity and
    // Water, although the search had found only Electricity.
    QCOMPARE(w.main.adatDocs->RecordCount(), 2);
    QCOMPARE(w.HistoryEntries(), history);
}

void SearchViewTest::listsFollowTheContainersWhenTheViewIsShown()
{
    SearchWindow w;
    w.Choose(0, "Home");
    w.Choose(1, "Bills");
    // The names change directly in the database, behind the window's back, so the lists are out of
    // date until the view is shown again.
    gcnDB.Execute("UPDATE Cabinet SET Name='House' WHERE CabinetID='000003'");
    gcnDB.Execute("UPDATE Drawer SET Name='Utility Bills' WHERE DrawerID='000002'");
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000006', 'Garage')");
    w.ShowSearchView();
    QCOMPARE(Entries(w.main.cboVobix[0]), QString("All Cabinets|Garage|House|Work & Tax"));
    // No entry named Home is left, so the choice cannot have been carried over by its text: it
    // follows the cabinet itself, and the same goes for the drawer.
    QCOMPARE(w.main.cboVobix[0]->currentText(), QString("House"));
    QCOMPARE(w.main.cboVobix[1]->currentText(), QString("Utility Bills"));
    // The renamed cabinet and drawer are the conditions: two folders and three documents.
    w.List("");
    QCOMPARE(w.main.lblVobix[7]->text(), QString("Found: 5"));
    QVERIFY(w.Result("00000002O"));

    // The chosen cabinet deleted: back to all cabinets.
    gcnDB.Execute("UPDATE Cabinet SET Del=1 WHERE CabinetID='000003'");
    w.ShowSearchView();
    QCOMPARE(Entries(w.main.cboVobix[0]), QString("All Cabinets|Garage|Work & Tax"));
    QCOMPARE(w.main.cboVobix[0]->currentIndex(), 0);
    // Falling back to all cabinets has the same effect on the drawers as choosing that entry by
    // hand.
    QVERIFY(!w.main.cboVobix[1]->isEnabled());
    QCOMPARE(w.main.cboVobix[1]->currentIndex(), 0);
}

void SearchViewTest::refusedStatementShowsOneBoxAndKeepsTheCount()
{
    SearchWindow w;
    w.List("Invoice*");
    // With the table renamed, any statement that reads Document is refused by the database.
    gcnDB.Execute("ALTER TABLE Document RENAME TO Documents");
    w.List("Invoice*");
    // A search may run several queries, but a refusal is reported once.
    QCOMPARE(w.env.BoxTexts().size(), 1);
    QVERIFY(w.env.BoxTexts()[0].startsWith("Error: "));
    QVERIFY(w.env.BoxTexts()[0].endsWith(" Failed to retrieve the matching records."));
    QCOMPARE(w.env.boxes[0].icon, MsgIcon::Critical);
    // The count is that of the first search: it is written only when a search has run to its end.
    QCOMPARE(w.main.lblVobix[7]->text(), QString("Found: 2"));
}

void SearchViewTest::lockedResultAsksForThePassword_data()
{
    QTest::addColumn<QString>("typed");  // empty: the prompt is cancelled
    QTest::addColumn<bool>("sessionUnlocked");  // gbUnlockAll before the search
    QTest::addColumn<int>("prompts");
    QTest::addColumn<bool>("opened");
    QTest::newRow("cancelled") << "" << false << 1 << false;
    // A wrong password is not asked for again: one prompt, and the item stays locked.
    QTest::newRow("wrong password") << "WRONG" << false << 1 << false;
    // Capitals make no difference: lower case opens the item here, and
    // gridDoubleClickStepsInOrOpens types the same word in upper case.
    QTest::newRow("right password") << "secret" << false << 1 << true;
    QTest::newRow("whole session unlocked") << "" << true << 0 << true;
}

void SearchViewTest::lockedResultAsksForThePassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, sessionUnlocked);
    QFETCH(int, prompts);
    QFETCH(bool, opened);
    SearchWindow w;
    // Set after the window is built, because the constructor of SearchWindow clears the flag.
    gbUnlockAll = sessionUnlocked;
    const auto watch = WhenEachModalShown([&](QWidget *modal) { Answer(modal, typed); });
    // The locked cabinet and its locked document Proposal, added last and opened by List.
    w.List("Work & Tax");
    // Cabinet and document are both locked, yet one answer settles the whole path down to the
    // selected document.
    QCOMPARE(watch->Times(), prompts);
    QCOMPARE(w.Results()->SelectedKey(), QString("00000005O"));
    QCOMPARE(w.GridNames(), opened ? QString("Proposal") : QString());
    // The mark goes from both nodes or from neither; a refusal must not leave the path half
    // opened.
    for (const char *key : {"000004C", "00000005O"})
        QCOMPARE(TreeControl::HasLockMark(w.Result(key)), !opened);
    if (opened) {
        // The picture of an opened item lies four places after the closed one of its kind: cabinet
        // 1 and 5, document 4 and 8.
        QCOMPARE(w.Result("000004C")->icon(0).cacheKey(), w.main.Pictures.TreeLock(5).cacheKey());
        QCOMPARE(w.Result("00000005O")->icon(0).cacheKey(), w.main.Pictures.TreeLock(8).cacheKey());
    } else {
        QCOMPARE(w.Result("000004C")->icon(0).cacheKey(), w.main.Pictures.TreeLock(1).cacheKey());
    }
    // The browse tree and the database keep the lock.
    QVERIFY(TreeControl::HasLockMark(w.main.ptrvwVobix[0]->Find("000004C")));
    // Opening concerns the nodes of this result tree only; the stored lock is not changed.
    QCOMPARE(FirstValue("SELECT CabinetLocked FROM Cabinet WHERE CabinetID='000004'"), QString("1"));

    // A right click opens the node first: refused, no menu.
    w.main.ptrvwSearch_NodeRightClick(0, w.Result("00000005O"), 10, 10);
    // After a refusal the node is still locked, so the right click asks again: 1 prompt becomes 2.
    // An opened node asks nothing, and the count stays at 1, or at 0 with the session unlocked.
    QCOMPARE(watch->Times(), opened ? prompts : 2 * prompts);
    QCOMPARE(w.main.mnuS->isVisible(), opened);
    w.main.mnuS->hide();
}

void SearchViewTest::rightClickOffersWhatTheKindAllows()
{
    SearchWindow w;
    w.List("Invoice*");
    // One node of each kind along the path to a found document: Properties is offered for all
    // four, View only for the document.
    const struct {
        const char *key;
        bool view;
    } cases[] = {{"000003C", false}, {"000002D", false}, {"000002F", false}, {"00000001O", true}};
    for (const auto &c : cases) {
        w.main.ptrvwSearch_NodeRightClick(0, w.Result(c.key), 10, 10);
        QCOMPARE(w.Results()->SelectedKey(), QString(c.key));
        QVERIFY2(w.main.mnuS->isVisible(), c.key);
        QVERIFY(w.main.mnuSProp->isEnabled());
        QCOMPARE(w.main.mnuSView->isEnabled(), c.view);
        // The menu is closed before the next round, otherwise its check for visibility would be
        // met by the menu still open from this one.
        w.main.mnuS->hide();
    }
    // A right click also opens the node, so the grid now lists the document of the last round.
    QCOMPARE(w.GridNames(), QString("Invoice March"));
}

void SearchViewTest::upAndDownOpenTheSelectedNode()
{
    SearchWindow w;
    w.List("Bills");
    // Puts the browse grid in front by hand, so that it can be seen whether a key in the result
    // tree brings the search grid back.
    w.main.tdbgrdVobix->show();
    w.main.tdbgrdSearch->hide();
    // Another key only brings the search grid back.
    w.main.ptrvwSearch_KeyUp(0, Qt::Key_Delete, Qt::NoModifier);
    QVERIFY(w.main.tdbgrdSearch->isVisibleTo(&w.main));
    QVERIFY(!w.main.tdbgrdVobix->isVisibleTo(&w.main));

    // Stands in for the tree moving its own selection when the arrow is pressed; the handler for
    // the key's release then opens whatever node is selected.
    w.Results()->SelectNode("000002D");
    w.main.ptrvwSearch_KeyUp(0, Qt::Key_Down, Qt::NoModifier);
    QCOMPARE(w.GridNames(), QString("Electricity,Water"));
    // Up onto the locked Water folder asks; refused, the grid is empty and the mark stays.
    w.Results()->SelectNode("000003F");
    // An empty answer cancels the prompt.
    const auto watch = WhenModalShown([](QWidget *modal) { Answer(modal, QString()); });
    w.main.ptrvwSearch_KeyUp(0, Qt::Key_Up, Qt::NoModifier);
    QVERIFY(watch->Acted());
    QCOMPARE(w.main.adatSearch->RecordCount(), 0);
    QVERIFY(TreeControl::HasLockMark(w.Result("000003F")));
}

void SearchViewTest::gridListsOnlyTheChildrenFound()
{
    SearchWindow w;
    w.List("Invoice*");
    w.Click("000002F");  // three live documents, two of them found
    // The rows come sorted by name, so April stands before March.
    QCOMPARE(w.GridNames(), QString("Invoice April,Invoice March"));
    QCOMPARE(w.main.lblVobix[4]->text(), QString("1 of 2"));
    w.Click("000002D");  // Electricity, not Water
    QCOMPARE(w.GridNames(), QString("Electricity"));
    w.Click("000003C");
    QCOMPARE(w.GridNames(), QString("Bills"));
    // A found document deleted since the search lists nothing.
    gcnDB.Execute("UPDATE Document SET Del=1 WHERE DocumentID='00000003'");
    // The node is still in the result tree, but the grid reads the database anew on each click and
    // leaves the deleted document out.
    w.Click("00000003O");
    QCOMPARE(w.main.adatSearch->RecordCount(), 0);
    // No click of the search view is a visit.
    QCOMPARE(w.HistoryEntries(), 1);
}

void SearchViewTest::propertiesOfContainersAreReadOnly_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("cabinet") << "000003C" << "Edit Cabinet";
    QTest::newRow("drawer") << "000002D" << "Edit Drawer";
    QTest::newRow("folder") << "000002F" << "Edit Folder";
}

void SearchViewTest::propertiesOfContainersAreReadOnly()
{
    QFETCH(QString, key);
    QFETCH(QString, title);
    SearchWindow w;
    w.List("Invoice*");
    w.Results()->SelectNode(key);
    QString seen;
    bool okHidden = false;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        seen = modal->windowTitle();
        PictureButton *ok = nullptr, *cancel = nullptr;
        TextBox *name = nullptr;
        // The three dialogs name their controls differently, so the OK button, the Cancel button
        // and the name field are picked per type, and the same steps then run on all of them. A
        // dialog of another type leaves the pointers null and fails the check below.
        if (auto *cabinet = qobject_cast<frmCreate *>(modal)) {
            ok = cabinet->cmdCrCab[0], cancel = cabinet->cmdCrCab[1], name = cabinet->txtCreate[0];
        } else if (auto *drawer = qobject_cast<frmCrDr *>(modal)) {
            ok = drawer->cmdCrDra[0], cancel = drawer->cmdCrDra[1], name = drawer->txtCrDr[0];
        } else if (auto *folder = qobject_cast<frmCrFol *>(modal)) {
            ok = folder->cmdCrFol[0], cancel = folder->cmdCrFol[1], name = folder->txtcrFol[0];
        }
        QVERIFY(ok && cancel && name);
        // isHidden is true only for a widget that was itself hidden, so it tells that OK was taken
        // away even if the dialog is not fully on screen yet.
        okHidden = ok->isHidden();
        // Typed into and cancelled: closed without a question, nothing written.
        name->setText("Changed");
        cancel->click();
    });
    w.main.mnuSProp_Click();
    QVERIFY(watch->Acted());
    QCOMPARE(seen, title);
    QVERIFY(okHidden);
    // Cancel discards the typed name without asking whether to keep it.
    QVERIFY(w.env.boxes.isEmpty());
    // One statement looks through all three tables, so it serves each kind and would also catch a
    // write into the wrong one.
    QVERIFY(!HasRow("SELECT 1 FROM Cabinet WHERE Name='Changed' UNION SELECT 1 FROM Drawer WHERE Name='Changed' "
                    "UNION SELECT 1 FROM Folder WHERE Name='Changed'"));
}

void SearchViewTest::propertiesOfADocumentSaveIntoItsOwnBrowseNode()
{
    SearchWindow w;
    // The browse tree has Electricity selected and lists its three documents.
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002F"));
    QCOMPARE(w.main.adatDocs->RecordCount(), 3);
    w.List("Invoice*");
    w.Results()->SelectNode("00000001O");
    QStringList buttons;
    // The dialog runs inside mnuSProp_Click, so its buttons are read into a variable that outlives
    // it and are compared after it has closed.
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<frmScan *>(modal);
        QVERIFY(dialog);
        buttons << dialog->cmdScan[0]->text() << dialog->cmdScan[1]->text();
        QVERIFY(dialog->cmdScan[3]->isHidden());
        QVERIFY(dialog->picCreate[1]->isHidden() && dialog->picCreate[2]->isHidden());
        dialog->txtScan[0]->setText("Invoice 2025-03");
        // This box locks the document, which is why its nodes carry the mark further down.
        dialog->chkScan[1]->setChecked(true);
        dialog->cmdScan_Click(0);
    });
    w.main.mnuSProp_Click();
    QVERIFY(watch->Acted());
    QCOMPARE(buttons, (QStringList{"OK", "Cancel"}));
    QCOMPARE(FirstValue("SELECT Name FROM Document WHERE DocumentID='00000001'"), QString("Invoice 2025-03"));
    // The browse node of the edited document is renamed and locked; the browse tree's
    // selection and its grid stay on the folder.
    QTreeWidgetItem *browseNode = w.main.ptrvwVobix[0]->Find("00000001O");
    QCOMPARE(browseNode->text(0), QString("Invoice 2025-03"));
    QVERIFY(TreeControl::HasLockMark(browseNode));
    // Saving must work on the node of the edited document, not on whichever node is selected in
    // the browse tree, here its folder.
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002F"));
    QCOMPARE(w.main.adatDocs->RecordCount(), 3);
    // So is its node in the result tree, whose grid now lists nothing.
    QCOMPARE(w.Result("00000001O")->text(0), QString("Invoice 2025-03"));
    QVERIFY(TreeControl::HasLockMark(w.Result("00000001O")));
    // The document was the one row of the search grid. Now that it is locked and has not been
    // opened, it is no longer listed.
    QCOMPARE(w.main.adatSearch->RecordCount(), 0);

    // A document whose node the browse tree lacks is saved all the same.
    w.main.ptrvwVobix[0]->RemoveNode("00000003O");
    w.Results()->SelectNode("00000003O");
    const auto again = WhenModalShown([](QWidget *modal) {
        auto *dialog = qobject_cast<frmScan *>(modal);
        QVERIFY(dialog);
        dialog->txtScan[0]->setText("Invoice 2025-04");
        dialog->cmdScan_Click(0);
    });
    w.main.mnuSProp_Click();
    QVERIFY(again->Acted());
    QCOMPARE(FirstValue("SELECT Name FROM Document WHERE DocumentID='00000003'"), QString("Invoice 2025-04"));
    QCOMPARE(w.main.adatDocs->RecordCount(), 3);
}

void SearchViewTest::propertiesEditedShowAtOnceInTheGrids_data()
{
    QTest::addColumn<QString>("listed");  // the result listed in the search grid
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("fromSearchView");  // else from the browse view's context menu
    // The document is listed alone in the search grid; in the next row its folder is, with the two
    // invoices found.
    QTest::newRow("from the search view") << "00000001O" << 1 << true;
    QTest::newRow("from the browse view") << "000002F" << 2 << false;
}

void SearchViewTest::propertiesEditedShowAtOnceInTheGrids()
{
    QFETCH(QString, listed);
    QFETCH(int, rows);
    QFETCH(bool, fromSearchView);
    SearchWindow w;
    w.main.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    // Behind the search view the browse grid lists Electricity, Invoice March among its rows.
    QCOMPARE(w.main.ptrvwVobix[0]->SelectedKey(), QString("000002F"));
    QTest::keyClicks(w.main.txtVobix[0], "Invoice*");
    QTest::mouseClick(w.main.cmdVobix[0], Qt::LeftButton);
    w.Click(listed);
    QCOMPARE(w.main.adatSearch->RecordCount(), rows);
    // Switches to the browse view and opens the document there, because the Properties of that
    // view's menu act on the node selected in the browse tree.
    if (!fromSearchView) {
        gsngTabX = 700;
        gsngTabY = 75;
        w.main.Image2_Click();
        w.main.TreeViewClick(0, w.main.ptrvwVobix[0]->Find("00000001O"));
    }

    const auto watch = WhenModalShown([](QWidget *modal) {
        auto *dialog = qobject_cast<frmScan *>(modal);
        QVERIFY(dialog);
        dialog->txtScan[0]->selectAll();
        QTest::keyClicks(dialog->txtScan[0], "Power March");
        // This field holds the reference, checked below as DocRef.
        dialog->txtScan[4]->selectAll();
        QTest::keyClicks(dialog->txtScan[4], "E-0401");
        QTest::mouseClick(dialog->cmdScan[0], Qt::LeftButton);
    });
    (fromSearchView ? w.main.mnuSProp : w.main.mnuPUProp)->trigger();
    QVERIFY(watch->Acted());
    QCOMPARE(w.env.notices, QStringList{"Successfully saved the record."});

    // Each grid shows the new values in the document's row, the view on screen unchanged.
    for (GridDataControl *grid : {w.main.adatSearch, w.main.adatDocs}) {
        int row = 0;
        // The row is looked up by its ID, because the new name may have moved it. If the document
        // is missing, the loop ends at the record count and the next check fails.
        while (row < grid->RecordCount() && grid->Value(row, "DocumentID").toString() != "00000001")
            ++row;
        QVERIFY(row < grid->RecordCount());
        QCOMPARE(grid->Value(row, "Name").toString(), QString("Power March"));
        QCOMPARE(grid->Value(row, "DocRef").toString(), QString("E-0401"));
    }
    // "Power March" no longer matches "Invoice*", yet the row stays: the grid is refreshed for the
    // nodes found earlier, and the search is not run again.
    QCOMPARE(w.main.adatSearch->RecordCount(), rows);
    // Both trees show the new name.
    QCOMPARE(w.Result("00000001O")->text(0), QString("Power March"));
    QCOMPARE(w.main.ptrvwVobix[0]->Find("00000001O")->text(0), QString("Power March"));
    QCOMPARE(w.main.tdbgrdSearch->isVisible(), fromSearchView);
    QCOMPARE(w.main.tdbgrdVobix->isVisible(), !fromSearchView);
}

void SearchViewTest::propertiesOfAnItemGoneSinceTheSearchOpenNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("gone");
    QTest::newRow("document") << "00000003O" << "UPDATE Document SET Del=1 WHERE DocumentID='00000003'";
    QTest::newRow("folder") << "000002F" << "UPDATE Folder SET Del=1 WHERE FolderID='000002'";
}

void SearchViewTest::propertiesOfAnItemGoneSinceTheSearchOpenNothing()
{
    QFETCH(QString, key);
    QFETCH(QString, gone);
    SearchWindow w;
    w.List("Invoice*");
    w.Results()->SelectNode(key);
    // Deleted after the search, so the result tree still shows a node whose record is gone.
    gcnDB.Execute(gone);
    // Closes any dialog that should appear, so that an unexpected one is counted below instead of
    // leaving the test waiting for input.
    const auto watch = WhenEachModalShown([](QWidget *modal) { modal->close(); });
    w.main.mnuSProp_Click();
    QCOMPARE(watch->Times(), 0);
    QCOMPARE(w.env.BoxTexts().size(), 1);
    QVERIFY(w.env.BoxTexts()[0].endsWith(" Failed to retrieve the properties."));
}

void SearchViewTest::viewOpensADocument()
{
    SearchWindow w;
    w.main.show();
    w.List("Supply contract");
    // On a container View does nothing.
    w.Click("000002F");
    // Clicking the folder opens it in the tree and the grid, but there is no file behind a
    // container to open.
    w.main.mnuSView_Click();
    QVERIFY(w.env.openedUrls.isEmpty());
    w.Click("00000002O");
    w.main.mnuSView_Click();
    QCOMPARE(w.env.openedUrls.size(), 1);
    // The file is found by the document's ID, 00000002 with its extension, not by its name.
    QCOMPARE(w.env.openedUrls[0].toLocalFile(), w.env.DataFile("00000002.doc"));
}

void SearchViewTest::gridSort_data()
{
    // The steps share one window, since the sort direction depends on earlier clicks. The columns
    // are numbered from 0: 1 is the name, 2 the description and 3 the date.
    QTest::addColumn<QStringList>("steps");  // "list:key" in the search tree, "sort:column", "browse:column"
    QTest::addColumn<QString>("names");
    QTest::newRow("first click ascending") << QStringList{"list:000002F", "sort:1"}
                                           << "Contract,Invoice April,Invoice March";
    // Clicking the same header again reverses the order, and a third click turns it back.
    QTest::newRow("second click descending") << QStringList{"list:000002F", "sort:1", "sort:1"}
                                             << "Invoice March,Invoice April,Contract";
    QTest::newRow("third click ascending") << QStringList{"list:000002F", "sort:1", "sort:1", "sort:1"}
                                           << "Contract,Invoice April,Invoice March";
    QTest::newRow("description by its short form") << QStringList{"list:000002F", "sort:2"}
                                                   << "Invoice April,Invoice March,Contract";
    // The direction belongs to the header last clicked. After two clicks on the name, a first
    // click on the date is ascending again: 2 January, 31 March, 30 April.
    QTest::newRow("another header starts ascending") << QStringList{"list:000002F", "sort:1", "sort:1", "sort:3"}
                                                     << "Contract,Invoice March,Invoice April";
    // Filling the grid again does not forget the header. The click after the refill counts as the
    // second one on the name and therefore sorts descending.
    QTest::newRow("a refill keeps the memory") << QStringList{"list:000002F", "sort:1", "list:000002F", "sort:1"}
                                               << "Invoice March,Invoice April,Contract";
    // The click on the browse grid's header counts as the first one, so the first click in the
    // search grid is already descending.
    QTest::newRow("the browse grid shares it") << QStringList{"browse:1", "list:000002F", "sort:1"}
                                               << "Invoice March,Invoice April,Contract";
    QTest::newRow("folders by date") << QStringList{"list:000002D", "sort:3"} << "Electricity,Water";
    QTest::newRow("folders by date again") << QStringList{"list:000002D", "sort:3", "sort:3"} << "Water,Electricity";
}

void SearchViewTest::gridSort()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, names);
    SearchWindow w;
    w.List("Bills");
    // "list" clicks a node of the result tree and "sort" a header of the search grid; any other
    // word goes to the browse grid's header.
    for (const QString &step : steps) {
        const QString what = step.section(':', 0, 0);
        const QString arg = step.section(':', 1);
        if (what == "list")
            w.Click(arg);
        else if (what == "sort")
            w.main.tdbgrdSearch_HeaderClick(arg.toInt());
        else
            w.main.tdbgrdVobix_HeaderClick(arg.toInt());
    }
    QCOMPARE(w.GridNames(), names);
}

void SearchViewTest::gridDoubleClickStepsInOrOpens()
{
    SearchWindow w;
    w.main.show();
    w.main.tdbgrdSearch_DoubleClick();  // an empty grid: nothing
    w.List("Bills");
    w.Click("000002D");
    QCOMPARE(w.GridNames(), QString("Electricity,Water"));

    // The locked folder's row: nothing, no prompt.
    const auto prompts = WhenEachModalShown([](QWidget *modal) { Answer(modal, "SECRET"); });
    // Row 1 is Water, the second name in the list above.
    w.main.tdbgrdSearch->SetRow(1);
    w.main.tdbgrdSearch_DoubleClick();
    QCOMPARE(prompts->Times(), 0);
    QCOMPARE(w.Results()->SelectedKey(), QString("000002D"));
    // Once its node is opened in the tree, the same double-click steps in.
    w.Click("000003F");
    // The tree is the way to open a locked item: this click asks once, and the answer holds for
    // the double-clicks that follow.
    QCOMPARE(prompts->Times(), 1);
    w.Click("000002D");
    w.main.tdbgrdSearch->SetRow(1);
    w.main.tdbgrdSearch_DoubleClick();
    QCOMPARE(w.Results()->SelectedKey(), QString("000003F"));
    // Water holds no documents, so stepping in selects its node and leaves the grid empty.
    QCOMPARE(w.main.adatSearch->RecordCount(), 0);

    w.Click("000002D");
    w.main.tdbgrdSearch->SetRow(0);
    w.main.tdbgrdSearch_DoubleClick();
    QCOMPARE(w.Results()->SelectedKey(), QString("000002F"));
    QCOMPARE(w.GridNames(), QString("Contract,Invoice April,Invoice March"));
    // Stepping from a container into a container opens no file.
    QVERIFY(w.env.openedUrls.isEmpty());

    // A document row: listed alone, then opened by its type's rule.
    w.main.tdbgrdSearch->SetRow(0);
    w.main.tdbgrdSearch_DoubleClick();
    QCOMPARE(w.Results()->SelectedKey(), QString("00000002O"));
    QCOMPARE(w.GridNames(), QString("Contract"));
    QCOMPARE(w.env.openedUrls.size(), 1);
    QCOMPARE(w.env.openedUrls[0].toLocalFile(), w.env.DataFile("00000002.doc"));
    // Still the one entry made at start-up: neither stepping in nor opening a document from the
    // search counts as a visit.
    QCOMPARE(w.HistoryEntries(), 1);
}

void SearchViewTest::rowChangeWritesLabelsAndThumbnail()
{
    SearchWindow w;
    w.List("Bills");
    w.Click("000002F");
    QCOMPARE(w.GridNames(), QString("Contract,Invoice April,Invoice March"));
    // Contract: a file of a few bytes that is no image. The size has no digits and stays.
    w.main.tdbgrdSearch->SetRow(0);
    // Moving to a row is enough to write the labels; no click is needed.
    QCOMPARE(w.main.lblVobix[4]->text(), QString("1 of 3"));
    QVERIFY2(w.main.lblVobix[5]->text().startsWith("KB  /  "), qPrintable(w.main.lblVobix[5]->text()));
    QVERIFY(w.main.lblVobix[5]->text().endsWith("KB"));
    QVERIFY(!w.main.imgCtrlMain->isVisibleTo(&w.main));
    // Invoice April: an image.
    w.main.tdbgrdSearch->SetRow(1);
    QCOMPARE(w.main.lblVobix[4]->text(), QString("2 of 3"));
    // Both sizes must start with a digit other than zero and may contain thousands separators, as
    // "1,024KB  /  12KB" would.
    QVERIFY(w.main.lblVobix[5]->text().contains(QRegularExpression("^[1-9][0-9,]*KB  /  [1-9][0-9,]*KB$")));
    QVERIFY(w.main.imgCtrlMain->isVisibleTo(&w.main));

    // A folder row: the count only.
    w.Click("000002D");
    w.main.tdbgrdSearch->SetRow(0);
    QCOMPARE(w.main.lblVobix[4]->text(), QString("1 of 2"));
    // The size left by the document row before has to be removed, and the picture with it, because
    // a folder has no file.
    QCOMPARE(w.main.lblVobix[5]->text(), QString());
    QVERIFY(!w.main.imgCtrlMain->isVisibleTo(&w.main));

    // A document row whose node is still locked: no size, no thumbnail.
    {
        // Limited to this block, so the watcher that cancels the prompt is gone before the session
        // is unlocked and the next node is clicked.
        const auto refused = WhenModalShown([](QWidget *modal) { Answer(modal, QString()); });
        w.List("Acme");
    }
    // Set only after the search, so the nodes were added and refused while locks still applied,
    // and the document's node keeps its mark.
    gbUnlockAll = true;
    w.Click("000004F");  // opens the locked cabinet above it, not the locked document
    QCOMPARE(w.GridNames(), QString("Proposal"));
    QVERIFY(TreeControl::HasLockMark(w.Result("00000005O")));
    QCOMPARE(w.main.lblVobix[4]->text(), QString("1 of 1"));
    // The row of a locked document may be listed and counted in its folder, but its size and its
    // picture stay hidden until its own node has been opened, even with the session unlocked.
    QCOMPARE(w.main.lblVobix[5]->text(), QString());
    QVERIFY(!w.main.imgCtrlMain->isVisibleTo(&w.main));
}

QTEST_MAIN(SearchViewTest)
#include "tst_searchview.moc"
