// The scan workstation with a scanner that delivers no page: every page is cancelled, as an
// empty feeder or a cancel at the device ends a scan.
#include "support/SaneTestBackend.h"
#include "support/TestEnvironment.h"

#include "capture/frmScanDocs.h"
#include "platform/ImageControl.h"
#include "platform/MsgBox.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "mainwindow/frmMain.h"
#include "platform/TreeControl.h"

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>
#include <QtTest>

#include <memory>

// Checks that a scan which yields no page leaves the holding area's rows, the data folder's file
// names and the tree as they were. One scanner backend, made once, serves both data rows. Each row
// gets its own environment and windows, and compares what it noted just before the scan with what
// it finds after.
class ScanningWithoutPagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aScanWithoutPagesFilesNothing_data();
    void aScanWithoutPagesFilesNothing();

private:
    std::unique_ptr<SaneTestBackend> backend_;
};

void ScanningWithoutPagesTest::initTestCase()
{
    // Kept in a member so that the backend outlasts this function and is still there for each row.
    backend_ = std::make_unique<SaneTestBackend>("test\n", "read-status-code \"SANE_STATUS_CANCELLED\"\n");
}

void ScanningWithoutPagesTest::aScanWithoutPagesFilesNothing_data()
{
    QTest::addColumn<bool>("multiPage");
    QTest::newRow("multi-page into the holding area") << true;
    QTest::newRow("single pages into the holding area") << false;
}

void ScanningWithoutPagesTest::aScanWithoutPagesFilesNothing()
{
    QFETCH(bool, multiPage);
    TestEnvironment env{false};
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    gsDeviceName = QStringLiteral("test:1");
    frmScanDocs w;
    w.SetNewItemToScan();
    // True picks button 7, false button 6.
    w.optScanDocs[multiPage ? 7 : 6]->setChecked(true);
    w.chkScanDocs[0]->setChecked(true);
    // An earlier scan's page, not saved, is still in the preview; the user keeps it unsaved.
    QVERIFY(w.imgView->SetFileName(env.DataFile("z2.jpg")));
    w.imgViewTag = QStringLiteral("1");
    // Queued before the click, because the save question comes up while cmdScan_Click runs.
    env.answers = {MsgResult::No};
    const QString heldRows = FirstValue(QStringLiteral("select count(*) from OnHold"));
    const QStringList files = QDir(env.DataFile("")).entryList(QDir::Files);
    // The child count is read through this pointer again after the scan, so the node must outlive
    // it.
    const QTreeWidgetItem *holdingFolder = main.ptrvwVobix[0]->Find(QStringLiteral("000001F"));
    QVERIFY(holdingFolder);
    const int heldNodes = holdingFolder->childCount();

    w.cmdScan_Click(4);

    // The whole list is compared, so a second box about the absent pages would fail here.
    QCOMPARE(env.BoxTexts(), QStringList{"Do you want to save the scanned image?"});
    QVERIFY(env.notices.isEmpty());
    QCOMPARE(FirstValue(QStringLiteral("select count(*) from OnHold")), heldRows);
    QCOMPARE(QDir(env.DataFile("")).entryList(QDir::Files), files);
    QCOMPARE(holdingFolder->childCount(), heldNodes);
}

QTEST_MAIN(ScanningWithoutPagesTest)
#include "tst_scanning_nopages.moc"
