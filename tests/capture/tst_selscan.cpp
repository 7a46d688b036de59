/*
 * Checks what a choice in frmSelScan leaves behind: DeviceName in both ScannerSetting rows, the
 * global gsDeviceName, the flag behind mbScanDocs, the recorded message boxes and whether the
 * dialog stays open. Three tests start from a ShownDialog, which stores old:0, a name the backend
 * does not list, so a kept scanner can be told from a newly chosen test:0 or test:1. They then
 * pick an entry and call cmdSelScan_Click or press Enter. The backend is made once in
 * initTestCase, while the environment is new for each test. The last test reaches the same dialog
 * through the main window's menu action.
 */
#include "support/SaneTestBackend.h"
#include "support/TestEnvironment.h"

#include "capture/frmSelScan.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "mainwindow/frmMain.h"

#include <QAction>
#include <QListWidget>
#include <QtTest>

#include <memory>

namespace {
// DeviceName of the defaults row and of the current row.
QStringList StoredNames()
{
    Recordset rst;
    rst.Open("SELECT DeviceName FROM ScannerSetting WHERE IdxFld IN (1,2) ORDER BY IdxFld", gcnDB);
    QStringList names;
    for (; !rst.Eof(); rst.MoveNext())
        names << rst.Field(0).toString();
    return names;
}

// There is no WHERE clause, so the defaults row and the current row both get old:0. The global is
// set to match, because the tests expect all three to agree afterwards.
void StoreOldScanner()
{
    gcnDB.Execute("UPDATE ScannerSetting SET DeviceName='old:0'");
    gsDeviceName = "old:0";
}

// The dialog shown over a stored old scanner, reporting to `scanDocs` when a scan dialog
// opened it.
struct ShownDialog {
    ShownDialog(bool fromDocScreen, bool flagBefore) : scanDocs(flagBefore)
    {
        // Runs before show(), so the dialog comes up with old:0 already stored.
        StoreOldScanner();
        dialog.mbFromDocScreen = fromDocScreen;
        dialog.mbScanDocs = &scanDocs;
        dialog.show();
    }

    // The member order matters: env is built before the dialog and destroyed after it, and
    // scanDocs also outlives the dialog that holds its address.
    TestEnvironment env;
    bool scanDocs;
    frmSelScan dialog;
};
}

class SelScanTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listsTheDevicesWithoutPreselecting();
    void outcomes_data();
    void outcomes();
    void enterTakesTheFocusedEntry_data();
    void enterTakesTheFocusedEntry();
    void failedUpdateKeepsTheScanner();
    void fileMenuStoresTheChoice();

private:
    std::unique_ptr<SaneTestBackend> backend_;
};

void SelScanTest::initTestCase() { backend_ = std::make_unique<SaneTestBackend>("test\n"); }

void SelScanTest::listsTheDevicesWithoutPreselecting()
{
    TestEnvironment env;
    // The stored scanner is one that the list does offer, so an empty selection below cannot come
    // from a missing entry.
    gcnDB.Execute("UPDATE ScannerSetting SET DeviceName='test:1'");
    gsDeviceName = "test:1";
    frmSelScan dialog;
    QCOMPARE(dialog.lstSelScan->count(), 2);
    QCOMPARE(dialog.lstSelScan->item(0)->text(), QString("test:0"));
    QCOMPARE(dialog.lstSelScan->item(1)->text(), QString("test:1"));
    QVERIFY(dialog.lstSelScan->selectedItems().isEmpty());
    QCOMPARE(dialog.lstSelScan->currentRow(), -1);
}

void SelScanTest::outcomes_data()
{
    QTest::addColumn<int>("row");            // chosen entry, -1 none
    QTest::addColumn<int>("button");         // 0 OK, 1 Cancel, 2 close
    QTest::addColumn<bool>("fromDocScreen");
    QTest::addColumn<bool>("flagBefore");    // the scan dialog's mbScanDocs
    QTest::addColumn<bool>("flagAfter");
    QTest::addColumn<QString>("scanner");    // stored in both rows and gsDeviceName
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("closes");

    QTest::newRow("OK from a scan dialog") << 1 << 0 << true << false << true << "test:1" << "" << true;
    QTest::newRow("OK from the File menu tells nobody") << 0 << 0 << false << false << false << "test:0" << "" << true;
    // The dialog stays open after the message, so the flag is not written yet and keeps its
    // earlier true.
    QTest::newRow("OK without a choice") << -1 << 0 << true << true << true << "old:0"
                                         << "Please select a TWAIN device." << false;
    // The flag starts as true because only then does leaving without a scanner show as a change,
    // to false.
    QTest::newRow("Cancel from a scan dialog") << 1 << 1 << true << true << false << "old:0" << "" << true;
    QTest::newRow("close from a scan dialog") << 1 << 2 << true << true << false << "old:0" << "" << true;
    // mbScanDocs points to the flag here too, yet it stays true: without mbFromDocScreen the
    // dialog must not write through the pointer.
    QTest::newRow("Cancel from the File menu tells nobody") << 1 << 1 << false << true << true << "old:0" << "" << true;
}

void SelScanTest::outcomes()
{
    QFETCH(int, row);
    QFETCH(int, button);
    QFETCH(bool, fromDocScreen);
    QFETCH(bool, flagBefore);
    QFETCH(bool, flagAfter);
    QFETCH(QString, scanner);
    QFETCH(QString, box);
    QFETCH(bool, closes);

    ShownDialog s(fromDocScreen, flagBefore);
    s.dialog.lstSelScan->setCurrentRow(row);
    s.dialog.cmdSelScan_Click(button);

    QCOMPARE(StoredNames(), QStringList({scanner, scanner}));
    QCOMPARE(gsDeviceName, scanner);
    QCOMPARE(s.scanDocs, flagAfter);
    QCOMPARE(s.env.BoxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(s.dialog.isVisible(), !closes);
}

void SelScanTest::enterTakesTheFocusedEntry_data()
{
    QTest::addColumn<QList<QKeyCombination>>("keys");  // pressed in the list before Enter
    QTest::addColumn<QString>("scanner");
    QTest::newRow("Tab into the list") << QList<QKeyCombination>{} << "test:0";
    QTest::newRow("arrow down") << QList<QKeyCombination>{Qt::Key_Down} << "test:1";
    // Down moves from entry 0 to entry 1, then Ctrl+Space deselects it but leaves it current.
    // Enter must therefore go by the current entry, not by the selection.
    QTest::newRow("selection taken away") << QList<QKeyCombination>{Qt::Key_Down, Qt::ControlModifier | Qt::Key_Space}
                                          << "test:1";
}

void SelScanTest::enterTakesTheFocusedEntry()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QString, scanner);
    ShownDialog s(true, false);
    QListWidget *list = s.dialog.lstSelScan;
    // A widget gets the keyboard focus only in an active window, so the wait comes before the
    // focus check and the keys.
    QVERIFY(QTest::qWaitForWindowActive(&s.dialog));
    // Tab brings the focus into the list: its first entry has the focus, none is selected.
    list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->hasFocus());
    for (const QKeyCombination key : keys)
        QTest::keyClick(list, key.key(), key.keyboardModifiers());
    QTest::keyClick(list, Qt::Key_Return);

    QCOMPARE(s.env.BoxTexts(), QStringList());
    QCOMPARE(gsDeviceName, scanner);
    QCOMPARE(StoredNames(), QStringList({scanner, scanner}));
    QVERIFY(s.scanDocs);
    QVERIFY(!s.dialog.isVisible());
}

void SelScanTest::failedUpdateKeepsTheScanner()
{
    ShownDialog s(true, true);
    // Created after ShownDialog, whose own UPDATE would otherwise be aborted as well.
    gcnDB.Execute("CREATE TRIGGER NoUpdate BEFORE UPDATE ON ScannerSetting BEGIN SELECT RAISE(ABORT, 'locked'); END");
    s.dialog.lstSelScan->setCurrentRow(1);
    s.dialog.cmdSelScan_Click(0);

    QCOMPARE(s.env.boxes.size(), 1);
    QVERIFY(s.env.boxes[0].text.startsWith("Error: "));
    QVERIFY(s.env.boxes[0].text.endsWith(" Failed to store the selected TWAIN device."));
    QCOMPARE(s.env.boxes[0].icon, MsgIcon::Critical);
    QCOMPARE(gsDeviceName, QString("old:0"));
    QCOMPARE(StoredNames(), QStringList({"old:0", "old:0"}));
    QVERIFY(s.dialog.isVisible());
    // Leaving now reports that no scanner was chosen.
    s.dialog.cmdSelScan_Click(1);
    QCOMPARE(s.scanDocs, false);
}

void SelScanTest::fileMenuStoresTheChoice()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    // Set up before trigger(), because the choice has to be made while the modal dialog is open;
    // the checks below rely on it being stored once trigger() returns.
    const auto watch = WhenModalShown([](QWidget *modal) {
        auto *dialog = qobject_cast<frmSelScan *>(modal);
        QVERIFY(dialog);
        dialog->lstSelScan->setCurrentRow(1);
        dialog->cmdSelScan_Click(0);
    });
    main.mnuFileSelScanner->trigger();
    QCOMPARE(gsDeviceName, QString("test:1"));
    QCOMPARE(StoredNames(), QStringList({"test:1", "test:1"}));
}

QTEST_MAIN(SelScanTest)
#include "tst_selscan.moc"
