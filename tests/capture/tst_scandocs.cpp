/*
 * Checks the scan settings panel against the ScannerSetting row with IdxFld=2. Most tests write
 * that row, build a form and call SetNewItemToScan, which loads the row into the widgets, so the
 * write has to come first; Panel then reads the widgets back as one string list to compare. Others
 * open the form through OpenToScan and look at it from a callback while it is modal, or call one
 * form method directly. The form and the tests share the global gcnDB, and a TestEnvironment is
 * set up before either is used and collects the message boxes and opened addresses.
 */
#include "support/SaneTestBackend.h"
#include "support/TestEnvironment.h"

#include "capture/frmScanDocs.h"
#include "capture/frmSelScan.h"
#include "core/Database.h"
#include "platform/PictureButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>

#include <memory>

namespace {
// The current settings row: object type, colours, compression, file type, resolution,
// quality, pages.
void StoreSettings(const QList<int> &row)
{
    // An UPDATE changes an existing row and creates none, so the row must still be there. The list
    // needs seven values in the order of the columns.
    gcnDB.Execute(QString("UPDATE ScannerSetting SET ObjectType=%1, ColorType=%2, CompressionType=%3, FileType=%4, "
                          "Resolution=%5, Quality=%6, Pages=%7 WHERE IdxFld=2")
                      .arg(row[0]).arg(row[1]).arg(row[2]).arg(row[3]).arg(row[4]).arg(row[5]).arg(row[6]));
}

// What the panel shows: the four lists, both value labels and the page type.
QStringList Panel(const frmScanDocs &w)
{
    // Neither button need be checked: "none" is what the panel shows when no settings row was
    // loaded.
    const QString pageType = w.optScanDocs[6]->isChecked() ? "Single Page"
                             : w.optScanDocs[7]->isChecked() ? "Multi-page"
                                                             : "none";
    return {w.cboScanDocs[0]->currentText(), w.cboScanDocs[1]->currentText(), w.cboScanDocs[2]->currentText(),
            w.cboScanDocs[3]->currentText(), w.lblScanDocs[0]->text(), w.lblScanDocs[8]->text(), pageType};
}

// Chooses an entry of a list as a user does.
void Choose(frmScanDocs &w, int list, int position)
{
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // signal is sent by hand once the index has moved.
    w.cboScanDocs[list]->setCurrentIndex(position);
    // Choosing the entry that is already current leaves the index alone but still sends this
    // signal; the last row of presets_data depends on that.
    w.cboScanDocs[list]->activated(position);
}
}

class ScanDocsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void storedSettings_data();
    void storedSettings();
    void presets_data();
    void presets();
    void handChosenSettingsKeepTheObjectType();
    void sliderLabels();
    void multiPageJpeg_data();
    void multiPageJpeg();
    void openedFromTheMainWindow();
    void unreadableSettingsKeepItClosed();
    void helpKeys();

private:
    std::unique_ptr<SaneTestBackend> backend_;
};

// Built once before the first test and kept in the member, so the scanners stay available to all
// tests in the class.
void ScanDocsTest::initTestCase() { backend_ = std::make_unique<SaneTestBackend>("test\n"); }

void ScanDocsTest::storedSettings_data()
{
    QTest::addColumn<QList<int>>("row");  // empty: no current row
    QTest::addColumn<QStringList>("panel");
    // The first four numbers are list positions: colour 0 is Black & White, compression 1 is
    // Huffman, file type 2 is TIFF. Pages 1 selects Single Page.
    QTest::newRow("document at 300 dpi, single page")
        << QList<int>{0, 0, 1, 2, 300, 50, 1}
        << QStringList{"Document", "Black & White", "Huffman", "TIFF (.tif)", "300", "50", "Single Page"};
    QTest::newRow("pages 2 is multi-page")
        << QList<int>{1, 3, 0, 1, 100, 75, 2}
        << QStringList{"Photo (256)", "Palette Color", "No Compression", "JPEG (.jpg)", "100", "75", "Multi-page"};
    // Pages 0 gives Multi-page just as 2 does, and a stored quality of 0 is shown as "0".
    QTest::newRow("any other page count is multi-page")
        << QList<int>{2, 2, 4, 0, 200, 0, 0}
        << QStringList{"Photo (Full Color)", "Full Color", "CCITT Group 4", "Bitmap (.bmp)", "200", "0", "Multi-page"};
    // Document's own preset is Black & White at 100 dpi. Full Color at 150 must survive, so
    // loading a row may not run the preset.
    QTest::newRow("colours unlike the object type's preset stay")
        << QList<int>{0, 2, 3, 2, 150, 80, 1}
        << QStringList{"Document", "Full Color", "CCITT Group 3", "TIFF (.tif)", "150", "80", "Single Page"};
    // The sliders already stand at 100 and 99 before loading. QSlider emits no valueChanged for an
    // unchanged value, so labels that merely followed that signal would still read "dpi".
    QTest::newRow("the designed values stored too rewrite the labels")
        << QList<int>{0, 0, 1, 2, 100, 99, 1}
        << QStringList{"Document", "Black & White", "Huffman", "TIFF (.tif)", "100", "99", "Single Page"};
    QTest::newRow("no current row: list defaults")
        << QList<int>{} << QStringList{"Document", "Black & White", "Huffman", "TIFF (.tif)", "dpi", "dpi", "none"};
}

void ScanDocsTest::storedSettings()
{
    QFETCH(QList<int>, row);
    QFETCH(QStringList, panel);
    TestEnvironment env;
    if (row.isEmpty())
        gcnDB.Execute("DELETE FROM ScannerSetting WHERE IdxFld=2");
    else
        StoreSettings(row);
    frmScanDocs w;
    w.SetNewItemToScan();
    QCOMPARE(Panel(w), panel);
    QVERIFY(env.boxes.isEmpty());
    // With no row the labels keep their "dpi" text and say nothing about the sliders, so the
    // slider values are read directly.
    if (row.isEmpty()) {
        QCOMPARE(w.sldrScanDocs[0]->value(), 100);
        QCOMPARE(w.sldrScanDocs[2]->value(), 99);
    }
}

void ScanDocsTest::presets_data()
{
    QTest::addColumn<QList<int>>("objectTypes");  // chosen in turn
    QTest::addColumn<QStringList>("panel");
    // From the stored row, compression goes from position 4 to 1, file type from 0 to 1,
    // resolution from 250 to 200 and quality from 10 to 75. Multi-page comes from the stored 2.
    QTest::newRow("Photo (Full Color)") << QList<int>{2}
                                        << QStringList{"Photo (Full Color)", "Full Color", "Huffman", "JPEG (.jpg)",
                                                       "200", "75", "Multi-page"};
    QTest::newRow("Photo (256)") << QList<int>{1}
                                 << QStringList{"Photo (256)", "Palette Color", "Huffman", "JPEG (.jpg)", "100", "75",
                                                "Multi-page"};
    // The second preset has to replace what the first one set: Palette Color becomes Black & White
    // and JPEG becomes TIFF. Both presets use 100 and 75.
    QTest::newRow("Photo (256), then Document") << QList<int>{1, 0}
                                                << QStringList{"Document", "Black & White", "Huffman", "TIFF (.tif)",
                                                               "100", "75", "Multi-page"};
    // The row already has object type 0, so the list index does not move; the activated signal
    // alone must bring 250 down to 100 and 10 up to 75.
    QTest::newRow("Document chosen again over its own stored row")
        << QList<int>{0} << QStringList{"Document", "Black & White", "Huffman", "TIFF (.tif)", "100", "75", "Multi-page"};
}

void ScanDocsTest::presets()
{
    QFETCH(QList<int>, objectTypes);
    QFETCH(QStringList, panel);
    TestEnvironment env;
    // A row unlike every preset; its page type is no part of a preset.
    StoreSettings({0, 2, 4, 0, 250, 10, 2});
    frmScanDocs w;
    w.SetNewItemToScan();
    for (int objectType : objectTypes)
        Choose(w, 0, objectType);
    QCOMPARE(Panel(w), panel);
    // Photo presets pair JPEG with the stored Multi-page here, yet choosing one must not tick
    // Remind Me Later.
    QVERIFY(!w.chkScanDocs[0]->isChecked());
}

void ScanDocsTest::handChosenSettingsKeepTheObjectType()
{
    TestEnvironment env;
    StoreSettings({2, 2, 1, 1, 200, 75, 1});
    frmScanDocs w;
    w.SetNewItemToScan();
    // Presets work in one direction: these three choices leave the Photo (Full Color) preset one
    // after another, and the object type must not follow them or reset the others.
    Choose(w, 1, 0);
    Choose(w, 2, 4);
    Choose(w, 3, 2);
    QCOMPARE(Panel(w), QStringList({"Photo (Full Color)", "Black & White", "CCITT Group 4", "TIFF (.tif)", "200", "75",
                                    "Single Page"}));
}

void ScanDocsTest::sliderLabels()
{
    TestEnvironment env;
    frmScanDocs w;
    w.sldrScanDocs[0]->setValue(250);
    w.sldrScanDocs[2]->setValue(42);
    QCOMPARE(w.lblScanDocs[0]->text(), QString("250"));
    QCOMPARE(w.lblScanDocs[8]->text(), QString("42"));
    // The offered ranges.
    w.sldrScanDocs[0]->setValue(1000);
    // QSlider clamps a value to its maximum, so 1000 ends as 300 for resolution and 99 for
    // quality.
    w.sldrScanDocs[2]->setValue(1000);
    QCOMPARE(w.lblScanDocs[0]->text(), QString("300"));
    QCOMPARE(w.lblScanDocs[8]->text(), QString("99"));
}

void ScanDocsTest::multiPageJpeg_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<bool>("multiPage");
    QTest::addColumn<bool>("remindMeLater");
    QTest::addColumn<bool>("scans");
    // The one refused combination; each row below changes one part of it and may scan.
    QTest::newRow("JPEG, multi-page") << 1 << true << false << false;
    QTest::newRow("JPEG, multi-page, Remind Me Later") << 1 << true << true << true;
    QTest::newRow("JPEG, single page") << 1 << false << false << true;
    QTest::newRow("TIFF, multi-page") << 2 << true << false << true;
    QTest::newRow("Bitmap, multi-page") << 0 << true << false << true;
}

void ScanDocsTest::multiPageJpeg()
{
    QFETCH(int, fileType);
    QFETCH(bool, multiPage);
    QFETCH(bool, remindMeLater);
    QFETCH(bool, scans);
    TestEnvironment env;
    frmScanDocs w;
    Choose(w, 3, fileType);
    w.optScanDocs[multiPage ? 7 : 6]->setChecked(true);
    w.chkScanDocs[0]->setChecked(remindMeLater);
    // The check returns true when scanning may go on, and reports the refusal itself, so the box
    // is part of its contract.
    QCOMPARE(w.CheckMultiPageFileType(), scans);
    if (scans) {
        QVERIFY(env.boxes.isEmpty());
    } else {
        QCOMPARE(env.BoxTexts(), QStringList{"Cannot scan multiple pages in to JPEG file. Select TIFF file format."});
        QCOMPARE(env.boxes[0].icon, MsgIcon::Information);
    }
}

void ScanDocsTest::openedFromTheMainWindow()
{
    TestEnvironment env;
    StoreSettings({2, 2, 1, 1, 200, 75, 2});
    QStringList seen;
    // These start false and are set inside the callback, so the test also fails if the window does
    // not appear.
    bool settingsHidden = false, propertiesHidden = false, remindUnticked = false;
    QString key;
    short mode = 0;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *w = qobject_cast<frmScanDocs *>(modal);
        // QVERIFY in a lambda leaves only the lambda; the comparisons after OpenToScan then fail
        // on the unset values.
        QVERIFY(w);
        seen = Panel(*w);
        seen << w->windowTitle() << w->lblScan[10]->text() << w->lblScan[8]->text();
        key = w->msKey;
        mode = w->miCrType;
        settingsHidden = w->cmdScan[3]->isHidden() && w->cmdScan[4]->isVisible() && w->cmdScan[0]->isVisible();
        propertiesHidden = w->txtScanDocs[0]->isHidden() && w->dtpScanDocs[0]->isHidden() &&
                           w->chkScanDocs[1]->isHidden() && w->dtpScanDocs[0]->date() == QDate::currentDate();
        remindUnticked = !w->chkScanDocs[0]->isChecked();
        // Closes the window through its own button, which lets OpenToScan return.
        w->cmdScan_Click(2);
    });
    frmScanDocs::OpenToScan("000005F");
    QCOMPARE(seen, QStringList({"Photo (Full Color)", "Full Color", "Huffman", "JPEG (.jpg)", "200", "75", "Multi-page",
                                "Scan Document(s)", "Scan Document(s)", "Scanner/Image Properties:"}));
    QCOMPARE(key, QString("000005F"));
    QCOMPARE(mode, short(4));
    QVERIFY(settingsHidden);
    QVERIFY(propertiesHidden);
    QVERIFY(remindUnticked);
}

void ScanDocsTest::unreadableSettingsKeepItClosed()
{
    TestEnvironment env;
    // A colour position the list does not hold.
    StoreSettings({0, 7, 1, 2, 100, 75, 1});
    bool shown = false;
    // If the window does open, it is closed at once, so the test fails instead of waiting for a
    // user.
    const auto watch = WhenModalShown([&shown](QWidget *modal) {
        shown = true;
        modal->close();
    });
    frmScanDocs::OpenToScan("000005F");
    QVERIFY(!shown);
    QCOMPARE(env.boxes.size(), 1);
    // The text between this start and the ending is the error's own wording and is left unchecked.
    QVERIFY(env.boxes[0].text.startsWith("Error: "));
    QVERIFY(env.boxes[0].text.endsWith(" Failed to retrieve the properties."));
    QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 100);
}

void ScanDocsTest::helpKeys()
{
    TestEnvironment env;
    frmScanDocs workstation;
    workstation.Form_KeyUp(112);
    QCOMPARE(env.openedUrls.size(), 1);
    QVERIFY(env.openedUrls[0].toString().contains("1011"));
    // The select-scanner dialog has no help topic.
    frmSelScan selectScanner;
    selectScanner.Form_KeyUp(112);
    // The same environment still holds the first form's entry, so a size of 1 means that this key
    // opened nothing.
    QCOMPARE(env.openedUrls.size(), 1);
}

QTEST_MAIN(ScanDocsTest)
#include "tst_scandocs.moc"
