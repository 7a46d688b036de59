/*
 * Runs the selection dialog and the two scanning dialogs against a backend that lists no device.
 * Each test creates its own backend and environment, then checks that the user gets a message and
 * that the dialog's state, the flag or the stored documents are as they should be after a scan
 * that could not start.
 */
#include "support/SaneTestBackend.h"
#include "support/TestEnvironment.h"

#include "capture/frmScan.h"
#include "capture/frmScanDocs.h"
#include "capture/frmSelScan.h"
#include "core/Database.h"
#include "core/Globals.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QtTest>

// A machine without any scanner.
class SelScanNoScannerTest : public QObject {
    Q_OBJECT
private slots:
    void emptyListKeepsAskingUntilCancelled()
    {
        SaneTestBackend none("");
        TestEnvironment env;
        gsDeviceName.clear();
        bool scanDocs = true;
        frmSelScan dialog;
        dialog.mbFromDocScreen = true;
        dialog.mbScanDocs = &scanDocs;
        dialog.show();
        QCOMPARE(dialog.lstSelScan->count(), 0);
        QVERIFY(env.boxes.isEmpty());

        // Two clicks in a row show that the first refusal leaves the dialog usable and that the
        // second gives the same message again.
        dialog.cmdSelScan_Click(0);
        dialog.cmdSelScan_Click(0);
        QCOMPARE(env.BoxTexts(), QStringList(2, "Please select a TWAIN device."));
        QVERIFY(dialog.isVisible());

        dialog.cmdSelScan_Click(1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(scanDocs, false);
        QCOMPARE(gsDeviceName, QString());
    }

    void scanSaysThereIsNoScanner()
    {
        SaneTestBackend none("");
        TestEnvironment env;
        // A scanner name is set, so the message below cannot be put down to an empty setting.
        gsDeviceName = QStringLiteral("test:0");
        frmScanDocs workstation;
        workstation.optScanDocs[6]->setChecked(true);
        workstation.cmdScan_Click(4);
        QCOMPARE(env.BoxTexts(), QStringList{"Cannot scan since a twain compliant scanner was not found."});
        QCOMPARE(env.boxes[0].icon, MsgIcon::Information);
        QCOMPARE(workstation.imgViewTag, QString("0"));
    }

    void documentDialogSaysThereIsNoScanner()
    {
        SaneTestBackend none("");
        TestEnvironment env;
        gsDeviceName = QStringLiteral("test:0");
        // Counted before the click and compared after it: a refused scan must not leave a Document
        // row behind.
        const QString documents = FirstValue("select count(*) from Document");
        frmScan dialog;
        dialog.SetNewItemToScan();
        dialog.show();
        dialog.chkScan[0]->setChecked(true);
        dialog.cmdScan_Click(0);
        QCOMPARE(env.BoxTexts(), QStringList{"Cannot scan since a twain compliant scanner was not found."});
        QCOMPARE(env.boxes[0].icon, MsgIcon::Information);
        QVERIFY(dialog.isVisible());
        QCOMPARE(FirstValue("select count(*) from Document"), documents);
    }
};

QTEST_MAIN(SelScanNoScannerTest)
#include "tst_selscan_noscanner.moc"
