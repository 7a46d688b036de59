// The document dialog's fields, lists and checks, and its edit mode on a stored document.
#include "support/DatabaseRows.h"
#include "support/RedFrame.h"
#include "support/SaneTestBackend.h"
#include "support/TestEnvironment.h"

#include "capture/DocumentFields.h"
#include "capture/frmScan.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/TextBox.h"
#include "mainwindow/frmMain.h"
#include "platform/PictureButton.h"
#include "platform/TreeControl.h"
#include "views/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// Lets MsgResult travel through QVariant, which addColumn and QFETCH need for the answer column.
// It must stand at global scope and before its first use in a test.
Q_DECLARE_METATYPE(MsgResult)

namespace {
// A loaded main window on the sample filing.
struct SampleWindow {
    // The sample rows have to be in the database before MDIForm_Load reads it; otherwise the tree
    // would lack the keys that the tests look up.
    SampleWindow()
    {
        env.LoadSampleFiling();
        main.MDIForm_Load();
    }
    // A key is the ID with a letter for its kind at the end: "00000001O" is the document 00000001,
    // "000002F" a folder and "000003D" a drawer.
    QTreeWidgetItem *Node(const QString &key) const { return main.ptrvwVobix[0]->Find(key); }
    int GridRows() const { return main.adatDocs->RecordCount(); }

    // Declared before main on purpose: members are built in this order and destroyed in reverse,
    // so the environment is there before the window is made and outlives it.
    TestEnvironment env{false};
    frmMain main;
};

// The dialog as a document's Properties prepares it.
std::unique_ptr<frmScan> ToEdit(const QString &key)
{
    // msKey comes first, since GetItemInfo loads the item it names. The dialog is shown with
    // show() and not run as a modal one, so the test keeps control and can press its buttons
    // directly.
    auto dialog = std::make_unique<frmScan>();
    dialog->msKey = key;
    dialog->GetItemInfo();
    dialog->show();
    return dialog;
}

// The dialog as a folder's Scan Document(s) prepares it.
std::unique_ptr<frmScan> ToScan(const QString &key)
{
    // The key gives the place the scan starts from. SetNewItemToScan must come after it is set;
    // with "000001F" no cabinet ends up chosen.
    auto dialog = std::make_unique<frmScan>();
    dialog->msKey = key;
    dialog->SetNewItemToScan();
    dialog->show();
    return dialog;
}

QStringList Entries(const QComboBox *list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

QString FocusName(const QWidget *dialog)
{
    // A window remembers its focus widget even when it is not the active window, so this works
    // without waiting for activation. An empty text means that no control has the focus.
    return dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
}

const QString kCharacters = "Document name cannot contain any of these characters ~ \\ / : * ? \" < > |";
const QString kNoPasswordOffer = "Vobix password is not created. Do you want to create now?";
}

// The tests share the scanner backend and nothing else of the class. Each builds its own
// SampleWindow, so rows changed by one are not seen by the next.
class DocumentDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void amountOnLeavingTheField_data();
    void amountOnLeavingTheField();
    void leavingAmountRunsItsCheck();
    void editChecks_data();
    void editChecks();
    void placeChecks_data();
    void placeChecks();
    void cascade();
    void editLoads_data();
    void editLoads();
    void editSaves();
    void aDocumentWithoutDateKeepsNone();
    void aTypedDateIsTakenOnlyWhole_data();
    void aTypedDateIsTakenOnlyWhole();
    void lockTransitions_data();
    void lockTransitions();
    void savesTheNodeOfItsOwnKey();
    void renameKeepsTheGridOnItsDocument_data();
    void renameKeepsTheGridOnItsDocument();
    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void newScanCancelClosesAtOnce();
    void propertiesFromTheContextMenu();
    void vanishedDocumentOpensNothing();
    void helpKey();

private:
    std::unique_ptr<SaneTestBackend> backend_;
};

// Runs once, before the first test, and the backend then stays until the test object is destroyed.
void DocumentDialogTest::initTestCase() { backend_ = std::make_unique<SaneTestBackend>("test\n"); }

void DocumentDialogTest::amountOnLeavingTheField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("box");  // empty: none
    QTest::newRow("formatted") << "1234.5" << "1,234.50" << "";
    QTest::newRow("negative") << "-5" << "-5.00" << "";
    // Typed separators are accepted when they stand at the thousands, and the third decimal is
    // rounded away: 1,234,567.891 becomes 1,234,567.89.
    QTest::newRow("separators typed") << "1,234,567.891" << "1,234,567.89" << "";
    // The upper limit itself is allowed. The next amount above it, one cent more, is refused in a
    // later row.
    QTest::newRow("a billion passes") << "1000000000" << "1,000,000,000.00" << "";
    QTest::newRow("letters") << "12a" << "12a" << "Invalid data. Please try again.";
    // Separators are checked for their place and not just skipped, so "12,34" is not read as 1234.
    // A refused text stays in the field as it was typed.
    QTest::newRow("separators out of place") << "12,34" << "12,34" << "Invalid data. Please try again.";
    QTest::newRow("a cent above a billion") << "1000000000.01" << "1000000000.01"
                                            << "Amount is too big. It should be less than 100000000.00";
    // The text is a valid number, so it must get the message about the size and not the one about
    // invalid data, and it must not overflow on the way to the comparison.
    QTest::newRow("beyond any currency") << "1e300" << "1e300"
                                         << "Amount is too big. It should be less than 100000000.00";
    QTest::newRow("empty stays empty") << "" << "" << "";
}

void DocumentDialogTest::amountOnLeavingTheField()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, box);
    SampleWindow w;
    const auto dialog = ToEdit("00000001O");
    // The focus starts in another field. Finding it in the amount field afterwards shows that the
    // check brought it back.
    dialog->txtScan[4]->setFocus();
    dialog->txtScan[3]->setText(typed);
    // The handler is called directly, which keeps this test apart from real focus events; those
    // have a test of their own below.
    dialog->txtScan_LostFocus(3);
    QCOMPARE(dialog->txtScan[3]->text(), shown);
    QCOMPARE(w.env.BoxTexts(), box.isEmpty() ? QStringList{} : QStringList{box});
    if (!box.isEmpty()) {
        QCOMPARE(w.env.boxes[0].icon, MsgIcon::Information);
        QCOMPARE(FocusName(dialog.get()), QString("txtScan3"));
    }
    QVERIFY(dialog->isVisible());
}

// Checks that the amount handler hangs on the real focus events, and that it looks at the reason
// for which the focus was lost.
void DocumentDialogTest::leavingAmountRunsItsCheck()
{
    SampleWindow w;
    const auto dialog = ToEdit("00000002O");
    dialog->activateWindow();
    // Focus events reach a control only in the active window, so without this wait the setFocus
    // calls below could pass without any check being run.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    dialog->txtScan[3]->setFocus();
    dialog->txtScan[3]->setText("1234.5");
    dialog->txtScan[4]->setFocus();
    QCOMPARE(dialog->txtScan[3]->text(), QString("1,234.50"));

    // A message box or another window taking the focus is no leaving of the field.
    dialog->txtScan[3]->setText("12a");
    // The events are sent by hand to choose their reason. The text is already invalid, so a check
    // that ran here would show its box at once.
    QFocusEvent toAnotherWindow(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(dialog->txtScan[3], &toAnotherWindow);
    QVERIFY(w.env.boxes.isEmpty());
    // The same control and the same text with a Tab reason does bring the box. The silence before
    // was therefore due to the reason and not to a missing handler.
    QFocusEvent toAnotherControl(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dialog->txtScan[3], &toAnotherControl);
    QCOMPARE(w.env.BoxTexts(), QStringList{"Invalid data. Please try again."});
}

void DocumentDialogTest::editChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("focus");  // empty: not checked
    // Blanks do not count as a name: the text is trimmed before it is tested for being empty.
    QTest::newRow("a name of blanks") << "   " << "" << false << QStringList{"Please fill in the document name."}
                                      << "txtScan0";
    QTest::newRow("letters in the amount") << "Bill" << "12a" << false
                                           << QStringList{"Invalid data in Amount field. Please try again."}
                                           << "txtScan3";
    // Two boxes in a row: the offer to create a password, which the test declines, and then the
    // refusal to lock. The document stays as it was.
    QTest::newRow("Lock without a password, declined")
        << "Bill" << "" << true
        << QStringList{kNoPasswordOffer, "Cannot lock the document since the password is not set."} << "";
    QTest::newRow("a slash") << "Bill/May" << "" << false << QStringList{kCharacters} << "txtScan0";
    // The comparison ignores case, so "invoice APRIL" collides with Invoice April in the same
    // folder.
    QTest::newRow("another live document's name, other case")
        << "invoice APRIL" << "" << false << QStringList{"Cannot duplicate a document. Please try again."} << "";
    // The last three rows mark the borders of the duplicate check: the document itself, documents
    // in the recycle bin and documents of other folders do not count.
    QTest::newRow("its own name") << "Invoice March" << "" << false << QStringList{} << "";
    QTest::newRow("a name only in the recycle bin") << "Old Invoice" << "" << false << QStringList{} << "";
    QTest::newRow("a name of another folder") << "Proposal" << "1,234.50" << false << QStringList{} << "";
}

void DocumentDialogTest::editChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, amount);
    QFETCH(bool, lock);
    QFETCH(QStringList, boxes);
    QFETCH(QString, focus);
    SampleWindow w;
    // Two expected boxes occur in the Lock row alone. The password is removed for it, before the
    // dialog opens.
    if (boxes.size() == 2)
        gcnDB.Execute("UPDATE ScannerSetting SET VobixPassword=NULL");
    const auto dialog = ToEdit("00000001O");
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->txtScan[0]->setText(name);
    dialog->txtScan[3]->setText(amount);
    dialog->chkScan[1]->setChecked(lock);
    // Declines the offer to create a password.
    w.env.answers = {MsgResult::No};
    dialog->cmdScan_Click(0);
    QCOMPARE(w.env.BoxTexts(), boxes);
    // Any complaint has to keep the dialog open, and a save without one closes it exactly once.
    QCOMPARE(finished.size(), boxes.isEmpty() ? 1 : 0);
    if (!focus.isEmpty())
        QCOMPARE(FocusName(dialog.get()), focus);
    // Read from the table and not from the dialog: after a refusal the old name must still be
    // stored, even though the field shows the new one.
    const QString stored = Row("SELECT Name FROM Document WHERE DocumentID='00000001'").value(0).toString();
    QCOMPARE(stored, boxes.isEmpty() ? name : QString("Invoice March"));
    // No cursor may be left over on any path. A return from a failed check that skips restoring it
    // would leave the whole application with a busy cursor.
    QVERIFY(!QApplication::overrideCursor());
}

void DocumentDialogTest::placeChecks_data()
{
    QTest::addColumn<QString>("key");     // the dialog opens on it
    QTest::addColumn<QString>("cabinet");  // then chosen, when given
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("remindMeLater");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no cabinet") << "000001F" << "" << "Bill" << false << QStringList{"Please select a cabinet name."}
                                << "cboScan0";
    // The dialog first opens on a folder with a full place, and then the cabinet is changed to one
    // without drawers. That also covers a drawer left over from the earlier choice.
    QTest::newRow("a cabinet without drawers")
        << "000002F" << "Empty" << "Bill" << false << QStringList{"Please select a drawer name."} << "cboScan1";
    QTest::newRow("a drawer without folders")
        << "000003D" << "" << "Bill" << false << QStringList{"Please select a folder name."} << "cboScan2";
    // The same key without a cabinet as in the first row, yet no cabinet is asked for: Remind Me
    // Later lifts that demand but not the rule about the characters.
    QTest::newRow("Remind Me Later: still no forbidden characters")
        << "000001F" << "" << "a*b" << true << QStringList{kCharacters} << "txtScan0";
}

void DocumentDialogTest::placeChecks()
{
    QFETCH(QString, key);
    QFETCH(QString, cabinet);
    QFETCH(QString, name);
    QFETCH(bool, remindMeLater);
    QFETCH(QStringList, boxes);
    QFETCH(QString, focus);
    SampleWindow w;
    gsDeviceName = "test:0";
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name, CabinetLocked, Del) VALUES ('000009', 'Empty', 0, 0)");
    const auto dialog = ToScan(key);
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    // Setting the index fires the list's own handler, so the drawers and folders are refilled
    // before OK is pressed.
    if (!cabinet.isEmpty())
        dialog->cboScan[0]->setCurrentIndex(dialog->cboScan[0]->findText(cabinet));
    dialog->txtScan[0]->setText(name);
    dialog->chkScan[0]->setChecked(remindMeLater);
    // Counted just before OK, to show afterwards that a refused check stored no document, not even
    // an unfinished one.
    const QVariantList before = Row("SELECT count(*) FROM Document");
    dialog->cmdScan_Click(0);
    QCOMPARE(w.env.BoxTexts(), boxes);
    QCOMPARE(FocusName(dialog.get()), focus);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(Row("SELECT count(*) FROM Document"), before);
    QVERIFY(!QApplication::overrideCursor());
}

void DocumentDialogTest::cascade()
{
    SampleWindow w;
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name, CabinetLocked, Del) VALUES ('000009', 'Empty', 0, 0)");
    const auto dialog = ToScan("000001F");
    // The lists are sorted by name: "Empty" comes first although its ID, 000009, was added last.
    QCOMPARE(Entries(dialog->cboScan[0]), (QStringList{"Empty", "Home", "Work & Tax"}));
    QCOMPARE(dialog->cboScan[0]->currentIndex(), -1);

    // One choice runs down both levels: Home fills the drawers and selects Bills, and this
    // selection fills the folders and selects Electricity.
    dialog->cboScan[0]->setCurrentIndex(dialog->cboScan[0]->findText("Home"));
    QCOMPARE(Entries(dialog->cboScan[1]), (QStringList{"Bills", "Medical"}));
    QCOMPARE(dialog->cboScan[1]->currentText(), QString("Bills"));
    QCOMPARE(Entries(dialog->cboScan[2]), (QStringList{"Electricity", "Water"}));
    QCOMPARE(dialog->cboScan[2]->currentText(), QString("Electricity"));

    // A drawer without folders empties the folder list.
    dialog->cboScan[1]->setCurrentIndex(1);
    QCOMPARE(Entries(dialog->cboScan[2]), QStringList{});

    // A cabinet without drawers: no folder of the drawer before is left.
    dialog->cboScan[1]->setCurrentIndex(0);
    dialog->cboScan[0]->setCurrentIndex(dialog->cboScan[0]->findText("Empty"));
    QCOMPARE(Entries(dialog->cboScan[1]), QStringList{});
    QCOMPARE(Entries(dialog->cboScan[2]), QStringList{});

    // While code fills the lists, a choice cascades nowhere.
    dialog->Tag = "QUERY";
    dialog->cboScan[0]->setCurrentIndex(dialog->cboScan[0]->findText("Home"));
    QCOMPARE(Entries(dialog->cboScan[1]), QStringList{});
    QVERIFY(w.env.boxes.isEmpty());
}

void DocumentDialogTest::editLoads_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("update");  // run first, when given
    QTest::addColumn<QStringList>("fields");  // name, description, created, amount, ref, field1, field2
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QStringList>("place");
    QTest::newRow("every field")
        << "00000001O" << ""
        << QStringList{"Invoice March", "Electricity, March", "03/31/2025", "84.50", "E-0331", "paid", ""} << false
        << QStringList{"Home", "Bills", "Electricity"};
    // Null in a text column must give an empty field. The amount of this document is empty too and
    // must not appear as 0.00.
    QTest::newRow("Null fields empty")
        << "00000002O" << "UPDATE Document SET Description=NULL, DocRef=NULL WHERE DocumentID='00000002'"
        << QStringList{"Contract", "", "01/02/2025", "", "", "", ""} << false << QStringList{"Home", "Bills", "Electricity"};
    // The amount is formatted on loading just as on leaving the field: the stored 1234.5 shows as
    // 1,234.50.
    QTest::newRow("thousands separators")
        << "00000003O" << "UPDATE Document SET DocAmt=1234.5 WHERE DocumentID='00000003'"
        << QStringList{"Invoice April", "Electricity, April", "04/30/2025", "1,234.50", "E-0430", "", ""} << false
        << QStringList{"Home", "Bills", "Electricity"};
    QTest::newRow("locked") << "00000005O" << ""
                            << QStringList{"Proposal", "Offer to Acme", "02/12/2025", "1,200.00", "P-7", "", ""} << true
                            << QStringList{"Work & Tax", "Clients", "Acme"};
}

void DocumentDialogTest::editLoads()
{
    QFETCH(QString, key);
    QFETCH(QString, update);
    QFETCH(QStringList, fields);
    QFETCH(bool, locked);
    QFETCH(QStringList, place);
    SampleWindow w;
    if (!update.isEmpty())
        gcnDB.Execute(update);
    const auto dialog = ToEdit(key);
    QCOMPARE(dialog->miCrType, short(14));
    QCOMPARE(dialog->windowTitle(), QString("Edit Document"));
    // The indexes do not follow the order on the form: 0 is the name, 1 the description, 3 the
    // amount, 4 the reference, and 2 and 5 are the two user fields.
    const QStringList shown{dialog->txtScan[0]->text(), dialog->txtScan[1]->text(),
                            dialog->dtpScan[0]->date().toString("MM/dd/yyyy"), dialog->txtScan[3]->text(),
                            dialog->txtScan[4]->text(), dialog->txtScan[2]->text(), dialog->txtScan[5]->text()};
    QCOMPARE(shown, fields);
    QCOMPARE(dialog->chkScan[1]->isChecked(), locked);
    for (int i = 0; i < 3; ++i) {
        // Each list holds the document's own place as its single entry and is disabled, so an edit
        // cannot move a document to another folder.
        QCOMPARE(Entries(dialog->cboScan[i]), QStringList{place[i]});
        QVERIFY(!dialog->cboScan[i]->isEnabled());
    }
    QCOMPARE(dialog->Tag, QString("EDIT"));
    QVERIFY(w.env.boxes.isEmpty());
}

void DocumentDialogTest::editSaves()
{
    SampleWindow w;
    // Lists the document in the grid before the edit, so the checks at the end can see that the
    // grid was read again.
    w.main.TreeViewClick(0, w.Node("00000001O"));
    const auto dialog = ToEdit("00000001O");
    // 57 characters, longer than the 50 that Desc50 takes; the short form ends in the middle of a
    // word, at "of th".
    const QString description = QString("Power bill for March, with the meter reading of the 31st.");
    // The leading blanks tell two things apart: the row gets the trimmed name, while the tree node
    // keeps the text as typed.
    dialog->txtScan[0]->setText("  Invoice 3 & 4");
    dialog->txtScan[1]->setText(description);
    dialog->dtpScan[0]->setDate(QDate(2025, 4, 2));
    dialog->txtScan[3]->setText("1,234.50");
    dialog->txtScan[4]->setText("");
    dialog->txtScan[2]->setText("");
    dialog->txtScan[5]->setText("second");
    dialog->cmdScan_Click(0);
    QVERIFY(w.env.boxes.isEmpty());
    QCOMPARE(w.env.notices, QStringList{"Successfully saved the record."});
    // typeof shows how SQLite stored the amount. "1,234.50" must arrive as the number 1234.5; a
    // text would also be accepted by the column but would break sorting and sums.
    const QVariantList row = Row("SELECT Name, Description, Desc50, DocDate, DocAmt, typeof(DocAmt), DocRef, Field1, "
                                 "Field2, DocumentLocked FROM Document WHERE DocumentID='00000001'");
    QCOMPARE(row.mid(0, 3), (QVariantList{"Invoice 3 & 4", description, description.left(50).trimmed()}));
    QCOMPARE(row[3].toDate(), QDate(2025, 4, 2));
    QCOMPARE(row[4].toDouble(), 1234.5);
    QCOMPARE(row[5].toString(), QString("real"));
    // The reference and the first user field were emptied, and an emptied field is stored as Null.
    QVERIFY(row[6].isNull() && row[7].isNull());
    QCOMPARE(row[8].toString(), QString("second"));
    QCOMPARE(row[9].toInt(), 0);
    // The node shows the name as entered until the tree is filled again.
    QCOMPARE(w.Node("00000001O")->text(0), QString("  Invoice 3 & 4"));
    QCOMPARE(w.GridRows(), 1);
    QCOMPARE(w.main.adatDocs->Value(0, "Name").toString(), QString("Invoice 3 & 4"));
}

void DocumentDialogTest::aDocumentWithoutDateKeepsNone()
{
    SampleWindow w;
    gcnDB.Execute("UPDATE Document SET DocDate=NULL WHERE DocumentID='00000002'");
    const auto dialog = ToEdit("00000002O");
    // A QDateEdit holds some date at all times, so the dialog has to show a missing one as blank
    // by its own means.
    QCOMPARE(dialog->dtpScan[0]->text().trimmed(), QString());
    // Another field is changed, so the save has something to write and could put a made-up date
    // into the row along the way.
    dialog->txtScan[0]->setText("Contract 2");
    dialog->cmdScan_Click(0);
    QCOMPARE(Row("SELECT Name, DocDate FROM Document WHERE DocumentID='00000002'"),
             (QVariantList{"Contract 2", QVariant()}));

    // A date picked then is stored.
    const auto again = ToEdit("00000002O");
    again->dtpScan[0]->setDate(QDate(2025, 6, 1));
    again->cmdScan_Click(0);
    QCOMPARE(Row("SELECT DocDate FROM Document WHERE DocumentID='00000002'").value(0).toDate(), QDate(2025, 6, 1));
}

void DocumentDialogTest::aTypedDateIsTakenOnlyWhole_data()
{
    QTest::addColumn<QString>("typed");
    // Does double duty: a value equal to 03/31/2025, the date the document already has, marks the
    // row as a refusal.
    QTest::addColumn<QDate>("stored");  // Invoice March's own date when the text is refused
    QTest::newRow("a whole date") << "11/30/2026" << QDate(2026, 11, 30);
    // Eight digits without separators are read as month, day and year, and must still be a day of
    // the calendar, as 02302026 shows further down.
    QTest::newRow("eight digits") << "11302026" << QDate(2026, 11, 30);
    QTest::newRow("no such day") << "02/30/2026" << QDate(2025, 3, 31);
    QTest::newRow("no such month") << "13/01/2026" << QDate(2025, 3, 31);
    QTest::newRow("eight digits of no date") << "02302026" << QDate(2025, 3, 31);
    QTest::newRow("a two-digit year") << "11/30/26" << QDate(2025, 3, 31);
    QTest::newRow("year first") << "2026-11-30" << QDate(2025, 3, 31);
}

void DocumentDialogTest::aTypedDateIsTakenOnlyWhole()
{
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    SampleWindow w;
    const auto dialog = ToEdit("00000001O");
    // The test works with real clicks and keys, and the focus follows them only in an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QDateEdit *date = dialog->dtpScan[0];
    const QDate before = date->date();
    QCOMPARE(before, QDate(2025, 3, 31));
    // The click goes to the line edit inside the date box, the part a user would hit, and the keys
    // then go to the box itself.
    QTest::mouseClick(date->findChild<QLineEdit *>(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(date, typed);
    // On to the reference field; Tab would only move between the date's sections.
    QTest::mouseClick(dialog->txtScan[4], Qt::LeftButton);
    QVERIFY(!date->hasFocus());

    // No accepted row uses the old date, so equality is enough to know which outcome to expect.
    const bool refused = stored == before;
    QCOMPARE(date->date(), stored);
    // A refusal shows itself on the control, by a red frame and a tool tip that quotes the typed
    // text, and not by a message box. An accepted date must show neither.
    QCOMPARE(FramedInRed(date), refused);
    QCOMPARE(date->toolTip().contains(typed), refused);
    // Saving still works after a refusal: the document keeps its former date and nothing is asked.
    QTest::mouseClick(dialog->cmdScan[0], Qt::LeftButton);
    QCOMPARE(Row("SELECT DocDate FROM Document WHERE DocumentID='00000001'").value(0).toDate(), stored);
    QVERIFY(w.env.boxes.isEmpty());
}

void DocumentDialogTest::lockTransitions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<int>("gridRows");
    // A locked document is not listed, so its row leaves the grid as soon as the save is done.
    // Unlocking 00000005, which the sample has locked, brings it back.
    QTest::newRow("locking empties the grid") << "00000001O" << true << 0;
    QTest::newRow("unlocking lists the document") << "00000005O" << false << 1;
    QTest::newRow("unchanged lists the document") << "00000003O" << false << 1;
}

void DocumentDialogTest::lockTransitions()
{
    QFETCH(QString, key);
    QFETCH(bool, lock);
    QFETCH(int, gridRows);
    SampleWindow w;
    // Properties in the browse tree edits its selected node.
    QVERIFY(w.main.ptrvwVobix[0]->SelectNode(key));
    const auto dialog = ToEdit(key);
    dialog->chkScan[1]->setChecked(lock);
    dialog->cmdScan_Click(0);
    QCOMPARE(w.env.notices, QStringList{"Successfully saved the record."});
    // chopped(1) takes the kind letter off the key: "00000001O" gives the DocumentID 00000001.
    QCOMPARE(Row("SELECT DocumentLocked FROM Document WHERE DocumentID='" + key.chopped(1) + "'"),
             QVariantList{lock ? 1 : 0});
    QTreeWidgetItem *node = w.Node(key);
    // The lock is kept on the node in three places, the mark, the data value and the picture, and
    // the save must bring all of them in line with the row.
    QCOMPARE(TreeControl::HasLockMark(node), lock);
    QCOMPARE(TreeControl::NodeData(node).toInt(), lock ? 1 : 0);
    const QIcon expected = lock ? w.main.Pictures.TreeLock(4) : w.main.Pictures.Tree(4);
    // QIcon has no comparison of its own, so both icons are drawn at 16 pixels and the images
    // compared.
    QCOMPARE(node->icon(0).pixmap(16).toImage(), expected.pixmap(16).toImage());
    QCOMPARE(w.GridRows(), gridRows);
}

void DocumentDialogTest::savesTheNodeOfItsOwnKey()
{
    SampleWindow w;
    TreeControl *tree = w.main.ptrvwVobix[0];
    // A different document is selected than the one being edited. The save has to find the node by
    // the dialog's key; going by the selection would rename Invoice April.
    QVERIFY(tree->SelectNode("00000003O"));
    const auto dialog = ToEdit("00000001O");
    dialog->txtScan[0]->setText("Renamed");
    dialog->chkScan[1]->setChecked(true);
    dialog->cmdScan_Click(0);
    QCOMPARE(w.Node("00000001O")->text(0), QString("Renamed"));
    QVERIFY(TreeControl::HasLockMark(w.Node("00000001O")));
    QCOMPARE(w.Node("00000003O")->text(0), QString("Invoice April"));
    QVERIFY(!TreeControl::HasLockMark(w.Node("00000003O")));

    // A document the tree does not hold: the row is saved, no node changes.
    delete w.Node("00000001O");
    const auto again = ToEdit("00000001O");
    again->txtScan[0]->setText("Renamed again");
    again->cmdScan_Click(0);
    QCOMPARE(Row("SELECT Name FROM Document WHERE DocumentID='00000001'"), QVariantList{"Renamed again"});
    // With no node of its own to change, the save must not fall back on the selected one.
    QCOMPARE(w.Node("00000003O")->text(0), QString("Invoice April"));
}

void DocumentDialogTest::renameKeepsTheGridOnItsDocument_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("name");  // the edited document's new name
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<int>("toRow");
    // The ID is what has to stay the same; the row number and the name may both change.
    QTest::addColumn<QString>("currentId");  // the grid's current document afterwards
    QTest::addColumn<QString>("currentName");
    // Electricity lists Contract (00000002), Invoice April (00000003), Invoice March (00000001).
    QTest::newRow("renamed down the order") << "00000002O" << "Zeta" << 0 << 2 << "00000002" << "Zeta";
    QTest::newRow("renamed up the order") << "00000001O" << "Agenda" << 2 << 0 << "00000001" << "Agenda";
    // Contract moves from row 0 to the end as Zeta, so Invoice April, the current document, slides
    // from row 1 to row 0. Keeping the number 1 would land on Invoice March.
    QTest::newRow("another document renamed past the current one")
        << "00000002O" << "Zeta" << 1 << 0 << "00000003" << "Invoice April";
}

// A rename sorts the folder's listing anew: the grid's current row stays on the document it
// showed, not on its row number.
void DocumentDialogTest::renameKeepsTheGridOnItsDocument()
{
    QFETCH(QString, edited);
    QFETCH(QString, name);
    QFETCH(int, fromRow);
    QFETCH(int, toRow);
    QFETCH(QString, currentId);
    QFETCH(QString, currentName);
    SampleWindow w;
    // A click on the folder lists its three documents, and the current row is then set by hand.
    w.main.TreeViewClick(0, w.Node("000002F"));
    QCOMPARE(w.GridRows(), 3);
    w.main.tdbgrdVobix->SetRow(fromRow);
    const auto dialog = ToEdit(edited);
    dialog->txtScan[0]->setText(name);
    dialog->cmdScan_Click(0);
    QCOMPARE(w.env.notices, QStringList{"Successfully saved the record."});
    QCOMPARE(w.GridRows(), 3);
    QCOMPARE(w.main.tdbgrdVobix->Row(), toRow);
    // The grid's row and its data are checked separately: the right row number is of no use if the
    // data beneath it was not sorted anew.
    QCOMPARE(w.main.adatDocs->Value(toRow, GridDataControl::IdColumn).toString(), currentId);
    QCOMPARE(w.main.adatDocs->Value(toRow, "Name").toString(), currentName);
    // The label counts from 1 while rows count from 0, so row 2 reads "3 of 3". It has to follow
    // the move as well.
    QCOMPARE(w.main.lblVobix[8]->text(), QString("%1 of 3").arg(toRow + 1));
}

void DocumentDialogTest::unsavedChangesQuestion_data()
{
    // Also decides whether the field is touched at all, so an empty text here does not mean that
    // the name is cleared.
    QTest::addColumn<QString>("name");  // empty: nothing changed
    QTest::addColumn<int>("button");
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");
    // The question names the document by the text now in the field, not by its stored name, as
    // "Bill/1" in the last row shows.
    const QString question = "Do you want to save the changes you made to '%1' document?";
    QTest::newRow("Cancel, nothing changed") << "" << 1 << MsgResult::Yes << QStringList{} << true << "Invoice March";
    QTest::newRow("close, nothing changed") << "" << 2 << MsgResult::Yes << QStringList{} << true << "Invoice March";
    QTest::newRow("Cancel, No") << "Bill" << 1 << MsgResult::No << QStringList{question.arg("Bill")} << true
                                << "Invoice March";
    QTest::newRow("close, Yes") << "Bill" << 2 << MsgResult::Yes << QStringList{question.arg("Bill")} << true << "Bill";
    // Yes runs the same checks as OK. A name that fails them keeps the dialog open, so the typed
    // changes are not lost with the window.
    QTest::newRow("Yes with a slash stays open")
        << "Bill/1" << 1 << MsgResult::Yes << QStringList{question.arg("Bill/1"), kCharacters} << false
        << "Invoice March";
}

void DocumentDialogTest::unsavedChangesQuestion()
{
    QFETCH(QString, name);
    QFETCH(int, button);
    QFETCH(MsgResult, answer);
    QFETCH(QStringList, boxes);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    SampleWindow w;
    const auto dialog = ToEdit("00000001O");
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    if (!name.isEmpty())
        dialog->txtScan[0]->setText(name);
    // In the rows without a change the answer would be Yes, yet no box may appear to use it.
    w.env.answers = {answer};
    dialog->cmdScan_Click(button);
    QCOMPARE(w.env.BoxTexts(), boxes);
    if (!boxes.isEmpty()) {
        // The first box is the question. Yes is its default, so pressing Enter keeps the changes.
        QCOMPARE(w.env.boxes[0].icon, MsgIcon::Exclamation);
        QCOMPARE(w.env.boxes[0].defaultButton, MsgResult::Yes);
    }
    QCOMPARE(finished.size(), closed ? 1 : 0);
    // After the failed check the user is put back into the name field, where the slash has to go.
    if (!closed)
        QCOMPARE(FocusName(dialog.get()), QString("txtScan0"));
    QCOMPARE(Row("SELECT Name FROM Document WHERE DocumentID='00000001'"), QVariantList{stored});
}

void DocumentDialogTest::newScanCancelClosesAtOnce()
{
    SampleWindow w;
    // Buttons 1 and 2 are Cancel and the close button; a new scan must treat both alike, each with
    // a fresh dialog.
    for (int button : {1, 2}) {
        const auto dialog = ToScan("000002F");
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        // Its own "New Document" counts as a change, yet nothing is asked.
        dialog->txtScan[1]->setText("typed");
        dialog->cmdScan_Click(button);
        QCOMPARE(finished.size(), 1);
    }
    QVERIFY(w.env.boxes.isEmpty());
}

void DocumentDialogTest::propertiesFromTheContextMenu()
{
    SampleWindow w;
    // The menu command works on the selected node, so the selection decides which document the
    // dialog opens on.
    QVERIFY(w.main.ptrvwVobix[0]->SelectNode("00000003O"));
    QStringList seen;
    // The checks run inside the callback because the trigger below does not return until the
    // dialog is closed.
    const auto watch = WhenModalShown([&seen](QWidget *modal) {
        auto *dialog = qobject_cast<frmScan *>(modal);
        QVERIFY(dialog);
        seen << dialog->windowTitle() << dialog->lblScan[10]->text() << dialog->lblScan[8]->text()
             << dialog->cmdScan[0]->text() << dialog->txtScan[0]->text();
        // isHidden() asks whether the control itself was hidden, so these three are taken out in
        // edit mode and not merely covered or on a hidden parent.
        QVERIFY(dialog->cmdScan[3]->isHidden());
        QVERIFY(dialog->picCreate[1]->isHidden());
        QVERIFY(dialog->picCreate[2]->isHidden());
        // Enter in a field presses the default button, which must be OK.
        QVERIFY(dialog->cmdScan[0]->isDefault());
        // Closes the dialog so that the trigger can return. Nothing was changed, so Cancel must
        // not ask either.
        dialog->cmdScan_Click(1);
    });
    w.main.mnuPUProp->trigger();
    QCOMPARE(seen, (QStringList{"Edit Document", "Edit Document", "Document Properties:", "OK", "Invoice April"}));
    QVERIFY(w.env.boxes.isEmpty());
}

void DocumentDialogTest::vanishedDocumentOpensNothing()
{
    SampleWindow w;
    QVERIFY(w.main.ptrvwVobix[0]->SelectNode("00000003O"));
    // The row is marked as deleted after the tree was filled, so the node is still there and
    // selected while its document can no longer be loaded.
    gcnDB.Execute("UPDATE Document SET Del=1 WHERE DocumentID='00000003'");
    // Closes any dialog that does open. A failure then shows as a count of 1 and not as a test
    // that hangs in a modal dialog.
    const auto watch = WhenEachModalShown([](QWidget *modal) { modal->close(); });
    w.main.mnuPUProp->trigger();
    QCOMPARE(watch->Times(), 0);
    QCOMPARE(w.env.BoxTexts().size(), 1);
    // The beginning and the end of the message are fixed; the part between them is left open.
    QVERIFY(w.env.BoxTexts()[0].startsWith("Error: "));
    QVERIFY(w.env.BoxTexts()[0].endsWith(" Failed to retrieve the properties."));
    QCOMPARE(w.env.boxes[0].icon, MsgIcon::Critical);
}

void DocumentDialogTest::helpKey()
{
    SampleWindow w;
    const auto dialog = ToEdit("00000001O");
    // Called directly with the key code. The environment records the address that would be opened,
    // and its topic must be the one for this dialog.
    dialog->Form_KeyUp(112);
    QCOMPARE(w.env.openedUrls.size(), 1);
    QCOMPARE(HelpTopicOf(w.env.openedUrls[0]), QString("1012"));
}

QTEST_MAIN(DocumentDialogTest)
#include "tst_documentdialog.moc"
