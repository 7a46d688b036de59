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

void StoreOldScanner()
{
    gcnDB.Execute("UPDATE ScannerSetting SET DeviceName='old:0'");
    gsDeviceName = "old:0";
}
}

class SelScanTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listsTheDevicesWithoutPreselecting();
    void outcomes_data();
    void outcomes();
    void failedUpdateKeepsTheScanner();
    void fileMenuStoresTheChoice();

private:
    std::unique_ptr<SaneTestBackend> backend_;
};

void SelScanTest::initTestCase() { backend_ = std::make_unique<SaneTestBackend>("test\n"); }

void SelScanTest::listsTheDevicesWithoutPreselecting()
{
    TestEnvironment env;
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
    QTest::newRow("OK without a choice") << -1 << 0 << true << true << true << "old:0"
                                         << "Please select a TWAIN device." << false;
    QTest::newRow("Cancel from a scan dialog") << 1 << 1 << true << true << false << "old:0" << "" << true;
    QTest::newRow("close from a scan dialog") << 1 << 2 << true << true << false << "old:0" << "" << true;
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

    TestEnvironment env;
    StoreOldScanner();
    bool scanDocs = flagBefore;
    frmSelScan dialog;
    dialog.mbFromDocScreen = fromDocScreen;
    dialog.mbScanDocs = &scanDocs;
    dialog.show();
    dialog.lstSelScan->setCurrentRow(row);
    dialog.cmdSelScan_Click(button);

    QCOMPARE(StoredNames(), QStringList({scanner, scanner}));
    QCOMPARE(gsDeviceName, scanner);
    QCOMPARE(scanDocs, flagAfter);
    QCOMPARE(env.BoxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(dialog.isVisible(), !closes);
}

void SelScanTest::failedUpdateKeepsTheScanner()
{
    TestEnvironment env;
    StoreOldScanner();
    gcnDB.Execute("CREATE TRIGGER NoUpdate BEFORE UPDATE ON ScannerSetting BEGIN SELECT RAISE(ABORT, 'locked'); END");
    bool scanDocs = true;
    frmSelScan dialog;
    dialog.mbFromDocScreen = true;
    dialog.mbScanDocs = &scanDocs;
    dialog.show();
    dialog.lstSelScan->setCurrentRow(1);
    dialog.cmdSelScan_Click(0);

    QCOMPARE(env.boxes.size(), 1);
    QVERIFY(env.boxes[0].text.startsWith("Error: "));
    QVERIFY(env.boxes[0].text.endsWith(" Failed to store the selected TWAIN device."));
    QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
    QCOMPARE(gsDeviceName, QString("old:0"));
    QCOMPARE(StoredNames(), QStringList({"old:0", "old:0"}));
    QVERIFY(dialog.isVisible());
    // Leaving now reports that no scanner was chosen.
    dialog.cmdSelScan_Click(1);
    QCOMPARE(scanDocs, false);
}

void SelScanTest::fileMenuStoresTheChoice()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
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
