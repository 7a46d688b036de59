/*
 * Runs the scanning window against a test scanner and a sample filing, then checks what each scan
 * or save leaves behind. A test builds its own environment, sets the window's lists and buttons,
 * and calls the click handlers directly. Results are read back from the preview, the work file
 * zmulti1.tif, the OnHold and Document tables, the data directory, the main window's tree and the
 * recorded message boxes and notices. Dialogs block the call that opens them, so a watch that will
 * answer them has to be set up before the click. Failure cases take a snapshot of files, rows and
 * selection first and expect it unchanged afterwards.
 */
#include "support/FileLimit.h"
#include "support/ImageFixtures.h"
#include "support/SaneTestBackend.h"
#include "support/TestEnvironment.h"

#include "capture/frmScanDocs.h"
#include "capture/frmSelScan.h"
#include "core/Database.h"
#include "core/frmSecurity.h"
#include "core/Globals.h"
#include "core/TextBox.h"
#include "core/UnlockGate.h"
#include "intake/DialogTree.h"
#include "intake/frmInternetSave.h"
#include "mainwindow/frmMain.h"
#include "platform/DbError.h"
#include "platform/ImageControl.h"
#include "platform/ImageFiles.h"
#include "platform/PictureButton.h"
#include "platform/Scanner.h"
#include "platform/TreeControl.h"
#include "views/GridDataControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>

#include <cerrno>
#include <memory>

namespace {
// The values are positions in optScanDocs, so Set can tick the right radio button straight from
// the enum.
enum PageType { SinglePage = 6, MultiPage = 7 };

// The sample filing in a loaded main window, the test scanner with its ten-sheet feeder
// chosen, and a workstation opened on it.
struct Workstation {
    // The order matters: the filing is loaded before the main window reads it, and the device name
    // is set before the scanning window is made, so a scan does not stop to ask for a scanner.
    Workstation()
    {
        env.LoadSampleFiling();
        main.MDIForm_Load();
        gsDeviceName = QStringLiteral("test:1");
        w = std::make_unique<frmScanDocs>();
        w->SetNewItemToScan();
    }
    // Black and white, Group 4, TIFF at 50 dpi unless a test says otherwise.
    void Set(PageType pages, bool remindMeLater, int colours = 0, int compression = 4, int fileType = 2,
             int dpi = 50) const
    {
        // Each list is set by position. As the tables below use them, colours run 0 black and
        // white, 1 grey, 2 full colour, 3 palette; file types run 0 bitmap, 1 JPEG, 2 TIFF.
        // Reordering a list in the window would silently change what these tests scan.
        w->cboScanDocs[1]->setCurrentIndex(colours);
        w->cboScanDocs[2]->setCurrentIndex(compression);
        w->cboScanDocs[3]->setCurrentIndex(fileType);
        w->sldrScanDocs[0]->setValue(dpi);
        w->optScanDocs[pages]->setChecked(true);
        w->chkScanDocs[0]->setChecked(remindMeLater);
    }
    // Button 4 starts a scan; the tests press button 0 of the same group to save.
    void Scan() const { w->cmdScan_Click(4); }

    int HeldCount() const { return FirstValue(QStringLiteral("select count(*) from OnHold")).toInt(); }
    // The newest held rows, oldest first: sequence number, file name, size.
    QList<QVariantList> HeldSince(int lastSeqNum) const
    {
        // Columns in each row: 0 SeqNum, 1 Name, 2 FileName, 3 FileType, 4 FileSize. Tests index
        // by these positions, so a new column belongs at the end.
        QList<QVariantList> rows;
        Recordset rst;
        rst.Open(QStringLiteral("select SeqNum, Name, FileName, FileType, FileSize from OnHold where SeqNum>%1 "
                                "order by SeqNum")
                     .arg(lastSeqNum),
                 gcnDB);
        for (; !rst.Eof(); rst.MoveNext())
            rows.append({rst.Field(0), rst.Field(1), rst.Field(2), rst.Field(3), rst.Field(4)});
        return rows;
    }
    // Read this before a scan: it is the mark that separates the sample's held rows from the new
    // ones, and the base for predicting the next number.
    int LastSeqNum() const { return FirstValue(QStringLiteral("select max(SeqNum) from OnHold")).toInt(); }
    // Tree keys are an id with a suffix for the kind of node: 000002F is a folder, 00000006O a
    // document, and a sequence number followed by OH a held item.
    QString SelectedKey() const { return main.ptrvwVobix[0]->SelectedKey(); }

    // Declared first so that it is built before the windows and outlives them: members are
    // destroyed in reverse order, the scanning window, then the main window, then the environment.
    TestEnvironment env{false};
    frmMain main;
    std::unique_ptr<frmScanDocs> w;
};

// How a page keeps its pixels; the test scanner's page is black, so colour shows only in
// the depth.
QString KindOf(const QImage &page)
{
    // One bit is settled by depth, whatever the bit order of the format. Grey and indexed pages
    // are both 8 bits deep, so those two can only be told apart by format.
    if (page.depth() == 1)
        return QStringLiteral("bilevel");
    if (page.format() == QImage::Format_Grayscale8)
        return QStringLiteral("grey");
    if (page.format() == QImage::Format_Indexed8)
        return QStringLiteral("indexed");
    // An unexpected depth comes back as its number, for example 16, so that a failed comparison
    // shows what was found.
    return page.depth() >= 24 ? QStringLiteral("colour") : QString::number(page.depth());
}

// A two-page TIFF, as an earlier scan would have left its work file.
void WriteStaleWorkFile(const TestEnvironment &env)
{
    QImage page(40, 40, QImage::Format_Mono);
    // A new QImage has uninitialised pixels, so the page is filled before it is written.
    page.fill(0);
    // Two pages is a count that neither a one-page nor a ten-page scan gives, so the page count
    // later tells whether the file was left alone, replaced or added to.
    QCOMPARE(WriteImageFile(env.DataFile("zmulti1.tif"), {page, page}, "tiff", {}).error, 0);
}
}

// Qt Test runs the private slots in the order declared and feeds each test from the slot of the
// same name ending in _data. Each test makes its own environment, so the scanner backend is what
// they share.
class ScanningTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pageModes_data();
    void pageModes();
    void scanAgainAsksAboutAnUnsavedImage();
    void writtenPages_data();
    void writtenPages();
    void heldFileFailures_data();
    void heldFileFailures();
    void workFileOnAFullDiskSaysWhy();
    void aStrayHeldFileIsKept();
    void regionExtraction();
    void noScannerChosen();
    void chosenScannerScans();
    void toolbarAndMenuOpenTheWorkstation();
    void saveWithoutAnImageDoesNothing_data();
    void saveWithoutAnImageDoesNothing();
    void savingTheScan_data();
    void savingTheScan();
    void aFolderOpenedInTheSaveDialogIsListed();
    void cancelledSaveFilesNothing();
    void failedSaveFilesNothing_data();
    void failedSaveFilesNothing();

private:
    // Made in initTestCase and kept until the test object goes, so the device names test:0 and
    // test:1 can be used by every test.
    std::unique_ptr<SaneTestBackend> backend_;
};

// Qt Test calls this once before the first test, ahead of any workstation that needs the scanner.
void ScanningTest::initTestCase() { backend_ = std::make_unique<SaneTestBackend>("test\n"); }

void ScanningTest::pageModes_data()
{
    QTest::addColumn<int>("pageType");
    QTest::addColumn<bool>("remindMeLater");
    QTest::addColumn<int>("previewPages");  // 0: the preview ends empty
    QTest::addColumn<int>("workFilePages");
    QTest::addColumn<QList<int>>("heldPages");  // pages of each new held item
    // The test scanner's feeder holds ten sheets.
    QTest::newRow("single page") << int(SinglePage) << false << 1 << 2 << QList<int>{};
    // Ten pages, not twelve: the stale two-page file is replaced rather than added to. The
    // single-page rows expect 2 because those scans leave the work file untouched.
    QTest::newRow("multi-page: the work file afresh") << int(MultiPage) << false << 10 << 10 << QList<int>{};
    // QList<int>(10, 1) is ten entries of one page each, so ten held rows. The next row's
    // QList<int>{10} is a single entry, one held item of ten pages.
    QTest::newRow("single page, Remind Me Later: an item per sheet")
        << int(SinglePage) << true << 0 << 2 << QList<int>(10, 1);
    QTest::newRow("multi-page, Remind Me Later: one item") << int(MultiPage) << true << 0 << 10 << QList<int>{10};
}

void ScanningTest::pageModes()
{
    QFETCH(int, pageType);
    QFETCH(bool, remindMeLater);
    QFETCH(int, previewPages);
    QFETCH(int, workFilePages);
    QFETCH(QList<int>, heldPages);
    Workstation ws;
    // The stale file has to be there before the scan, or the untouched and the replaced case could
    // not be told apart.
    WriteStaleWorkFile(ws.env);
    const int lastSeqNum = ws.LastSeqNum();
    ws.Set(PageType(pageType), remindMeLater);
    ws.Scan();

    QCOMPARE(ws.env.boxes.size(), 0);
    QCOMPARE(ws.w->imgViewTag, QString("1"));
    QCOMPARE(ws.w->imgView->PageCount(), previewPages);
    QCOMPARE(PagesIn(ws.env.DataFile("zmulti1.tif")), workFilePages);
    const QList<QVariantList> held = ws.HeldSince(lastSeqNum);
    QCOMPARE(held.size(), heldPages.size());
    // One notice for each held item: ten for single sheets, one for a multi-page item, none
    // without Remind Me Later.
    QCOMPARE(ws.env.notices,
             QStringList(heldPages.size(), "Successfully saved the image into the holding folder."));
    for (int i = 0; i < held.size(); ++i) {
        const int seqNum = held[i][0].toInt();
        // Numbers follow on without gaps. If the last one was 5, the first sheet becomes row 6,
        // named Unknown6 and stored as z6.tif, the next row 7, and so on.
        QCOMPARE(seqNum, lastSeqNum + 1 + i);
        const QString fileName = "z" + QString::number(seqNum) + ".tif";
        QCOMPARE(held[i], QVariantList({seqNum, "Unknown" + QString::number(seqNum), fileName, 1,
                                        QFileInfo(ws.env.DataFile(fileName)).size()}));
        QCOMPARE(PagesIn(ws.env.DataFile(fileName)), heldPages[i]);
        const QTreeWidgetItem *node = ws.main.ptrvwVobix[0]->Find(QString::number(seqNum) + "OH");
        QVERIFY(node);
        QCOMPARE(node->text(0), "Unknown" + QString::number(seqNum));
        // The held item hangs three levels below 000001C; a change to the depth of the tree breaks
        // this walk up the parents.
        QCOMPARE(TreeControl::KeyOf(node->parent()->parent()->parent()), QString("000001C"));
    }
    // The selection follows the item held last, not the first one of the batch.
    if (!held.isEmpty())
        QCOMPARE(ws.SelectedKey(), held.last()[0].toString() + "OH");
    // The preview's image went to the holding area, so Scan asks nothing more.
    if (remindMeLater) {
        // The answer is queued in case the question does come up; the check is that no box was
        // shown at all.
        ws.env.answers = {MsgResult::No};
        ws.w->optScanDocs[SinglePage]->setChecked(true);
        ws.w->chkScanDocs[0]->setChecked(false);
        ws.Scan();
        QVERIFY(ws.env.boxes.isEmpty());
    }
}

void ScanningTest::scanAgainAsksAboutAnUnsavedImage()
{
    Workstation ws;
    ws.Set(SinglePage, false);
    ws.Scan();
    QVERIFY(ws.env.boxes.isEmpty());
    // Answering No lets the scan go ahead and discard the old image.
    ws.env.answers = {MsgResult::No};
    ws.Scan();
    QCOMPARE(ws.env.BoxTexts(), QStringList{"Do you want to save the scanned image?"});
    QCOMPARE(ws.env.boxes[0].icon, MsgIcon::Exclamation);
    QCOMPARE(ws.env.boxes[0].buttons, MsgButtons::YesNo);
    QCOMPARE(ws.env.boxes[0].defaultButton, MsgResult::Yes);
    // Still one page: the second scan replaces the preview instead of adding to it.
    QCOMPARE(ws.w->imgView->PageCount(), 1);

    // A multi-page JPEG is refused after the question, before the scanner is touched.
    ws.env.boxes.clear();
    ws.env.answers = {MsgResult::No};
    // File type 1 is JPEG, which cannot hold several pages.
    ws.Set(MultiPage, false, 0, 4, 1);
    ws.Scan();
    QCOMPARE(ws.env.BoxTexts(), QStringList({"Do you want to save the scanned image?",
                                             "Cannot scan multiple pages in to JPEG file. Select TIFF file format."}));
    // This test writes no stale file and single-page scans do not use the work file, so zero pages
    // shows that the refused scan never got as far as writing one.
    QCOMPARE(PagesIn(ws.env.DataFile("zmulti1.tif")), 0);
}

void ScanningTest::writtenPages_data()
{
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("compression");  // list position
    QTest::addColumn<int>("fileType");
    // The format as read back from the file's content, so a file with the right extension but the
    // wrong encoding fails.
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("stored");  // TIFF compression tag; 0 for other formats
    QTest::addColumn<QString>("kind");
    QTest::newRow("black and white, no compression") << 0 << 0 << 2 << QByteArray("tiff") << COMPRESSION_NONE << "bilevel";
    QTest::newRow("black and white, Huffman") << 0 << 1 << 2 << QByteArray("tiff") << COMPRESSION_CCITTRLE << "bilevel";
    QTest::newRow("black and white, Packbits") << 0 << 2 << 2 << QByteArray("tiff") << COMPRESSION_PACKBITS << "bilevel";
    QTest::newRow("black and white, Group 3") << 0 << 3 << 2 << QByteArray("tiff") << COMPRESSION_CCITTFAX3 << "bilevel";
    QTest::newRow("black and white, Group 4") << 0 << 4 << 2 << QByteArray("tiff") << COMPRESSION_CCITTFAX4 << "bilevel";
    // CCITT holds black and white only: a grey scan keeps its greys.
    QTest::newRow("grey under Group 4") << 1 << 4 << 2 << QByteArray("tiff") << COMPRESSION_PACKBITS << "grey";
    QTest::newRow("full colour, no compression") << 2 << 0 << 2 << QByteArray("tiff") << COMPRESSION_NONE << "colour";
    QTest::newRow("palette colour") << 3 << 0 << 2 << QByteArray("tiff") << COMPRESSION_NONE << "indexed";
    QTest::newRow("full colour as JPEG") << 2 << 1 << 1 << QByteArray("jpeg") << 0 << "colour";
    // A bitmap holds greys as a palette of greys.
    QTest::newRow("grey as bitmap") << 1 << 1 << 0 << QByteArray("bmp") << 0 << "indexed";
}

void ScanningTest::writtenPages()
{
    QFETCH(int, colours);
    QFETCH(int, compression);
    QFETCH(int, fileType);
    QFETCH(QByteArray, format);
    QFETCH(int, stored);
    QFETCH(QString, kind);
    Workstation ws;
    // Predicted before the scan, since the file name is built from the number the first sheet will
    // get.
    const int seqNum = ws.LastSeqNum() + 1;
    // Remind Me Later makes the scan write its files at once, so the written format can be checked
    // without going through the save dialog.
    ws.Set(SinglePage, true, colours, compression, fileType);
    ws.Scan();
    // The extensions stand in the order of the file type list, so the position chosen there picks
    // the one expected here.
    const QString fileName = "z" + QString::number(seqNum) + QStringList{".bmp", ".jpg", ".tif"}[fileType];
    // value() gives an empty default when the row or column does not exist, so a scan that held
    // nothing fails the comparison instead of reading past the end.
    QCOMPARE(ws.HeldSince(seqNum - 1).value(0).value(2).toString(), fileName);
    const ImageFileContent content = ReadImageFile(ws.env.DataFile(fileName));
    QVERIFY(content.ok());
    QCOMPARE(content.format, format);
    if (format == "tiff")
        QCOMPARE(int(StoredCompression(ws.env.DataFile(fileName))), stored);
    QCOMPARE(KindOf(content.pages.at(0)), kind);
    // The scan's resolution is stored with it (a bitmap stores dots per metre, a whole number).
    QCOMPARE(ImageResolution(content.pages.at(0)), 50);
}

void ScanningTest::heldFileFailures_data()
{
    QTest::addColumn<QString>("failure");
    // The end of the expected message. The full disk is imitated by a limit on file size, which is
    // why the reason in the first row is EFBIG and not the error for no space left.
    QTest::addColumn<QString>("box");
    // Why the file could not be written is told under the failure.
    QTest::newRow("the disk is full") << "disk" << "Error: 75 Failed to scan the document.\n" + SystemErrorText(EFBIG);
    QTest::newRow("the row is refused") << "insert" << "Failed to scan the document.";
}

void ScanningTest::heldFileFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, box);
    Workstation ws;
    // Taken before the trigger and the scan, so that any leftover file, row or change of selection
    // shows up as a difference.
    const int held = ws.HeldCount();
    const QStringList files = QDir(ws.env.DataFile("")).entryList(QDir::Files);
    const QString selected = ws.SelectedKey();
    // The trigger aborts each insert into OnHold, so the file can be written but its row cannot.
    if (failure == "insert")
        gcnDB.Execute("CREATE TRIGGER refuse BEFORE INSERT ON OnHold BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ws.Set(SinglePage, true);
    {
        // Created just for the disk case, and in its own block so that the limit is gone before
        // the checks and later database work write anything.
        std::unique_ptr<FileSizeLimit> full;
        if (failure == "disk")
            full = std::make_unique<FileSizeLimit>(64);
        ws.Scan();
    }
    // Each of the feeder's ten sheets is reported and the scan goes on.
    QCOMPARE(ws.env.boxes.size(), 10);
    for (const MsgBoxRequest &shown : ws.env.boxes) {
        // Just the start and the end are compared, because the error number and any text between
        // them depend on the failure.
        QVERIFY2(shown.text.startsWith("Error: ") && shown.text.endsWith(box), qPrintable(shown.text));
        QCOMPARE(shown.icon, MsgIcon::Critical);
    }
    QVERIFY(ws.env.notices.isEmpty());
    QCOMPARE(ws.HeldCount(), held);
    // The same list of files means that a sheet whose row was refused leaves no file behind
    // either.
    QCOMPARE(QDir(ws.env.DataFile("")).entryList(QDir::Files), files);
    QCOMPARE(ws.SelectedKey(), selected);
    // A failed sheet must close its transaction, otherwise the next sheet's work would fall inside
    // it.
    QVERIFY(!gcnDB.InTransaction());
}

// A multi-page scan's page that the work file cannot take says why, and the scan goes on.
void ScanningTest::workFileOnAFullDiskSaysWhy()
{
    Workstation ws;
    // Without Remind Me Later the pages go to the work file, so this takes a different writing
    // path from the held files above.
    ws.Set(MultiPage, false);
    {
        const FileSizeLimit full(64);
        ws.Scan();
    }
    // One box for each of the ten sheets: a page that fails does not end the feeder run.
    QCOMPARE(ws.env.boxes.size(), 10);
    for (const MsgBoxRequest &shown : ws.env.boxes) {
        QCOMPARE(shown.text, "Error: 75 Failed to scan the document.\n" + SystemErrorText(EFBIG));
        QCOMPARE(shown.icon, MsgIcon::Critical);
    }
    QVERIFY(ws.env.notices.isEmpty());
}

void ScanningTest::aStrayHeldFileIsKept()
{
    Workstation ws;
    // The stray file gets the very name the next held item would use, but has no row in OnHold, so
    // the table alone does not show that the name is taken.
    const int next = ws.LastSeqNum() + 1;
    const QString stray = "z" + QString::number(next) + ".tif";
    ws.env.WriteDataFile(stray, "not a scan");
    ws.Set(SinglePage, true);
    ws.Scan();
    QCOMPARE(FileBytes(ws.env.DataFile(stray)), QByteArray("not a scan"));
    const QList<QVariantList> held = ws.HeldSince(next - 1);
    QCOMPARE(held.size(), 10);
    // The taken number is skipped. With 5 as the last number and a stray z6.tif, the first sheet
    // becomes row 7 and all ten sheets are still held.
    QCOMPARE(held[0][0].toInt(), next + 1);
    QCOMPARE(PagesIn(ws.env.DataFile(held[0][2].toString())), 1);
}

void ScanningTest::regionExtraction()
{
    Workstation ws;
    // Wider than the preview, so it is fitted to its width.
    ws.Set(SinglePage, false, 1, 2, 2, 300);
    ws.Scan();
    ImageControl *preview = ws.w->imgView;
    const int previewWidth = preview->width();
    // Zoom is a percentage, so dividing by 100 and multiplying by the image width gives the width
    // on screen.
    auto shownWidth = [preview] { return preview->Zoom() / 100 * preview->ImageWidth(); };
    // The fitting check below means something only if the image is wider than the preview at full
    // size.
    QVERIFY(preview->ImageWidth() > previewWidth);
    // The fitted image may not be wider than the preview, and may fall short by less than 2
    // percent of the image's own width, which leaves room for a rounded zoom. For an image 600
    // wide that slack is 12 pixels.
    QVERIFY2(shownWidth() <= previewWidth && shownWidth() > previewWidth - 0.02 * preview->ImageWidth(),
             qPrintable(QString::number(shownWidth())));
    const QSize scanned(preview->ImageWidth(), preview->ImageHeight());

    // A click or a line one pixel high asks nothing.
    ws.w->imgView_RegionSelected(10, 10, 10, 10);
    // From 10,10 to 500,11 the region is 490 wide but one high, which still counts as no region.
    ws.w->imgView_RegionSelected(10, 10, 500, 11);
    QVERIFY(ws.env.boxes.isEmpty());
    // Answers are used in order: No for the first selection, which must leave the image as it was,
    // and Yes for the second, which cuts it.
    ws.env.answers = {MsgResult::No, MsgResult::Yes};
    // The arguments are the left, top, right and bottom edges in image pixels: 700 - 100 = 600
    // wide and 250 - 50 = 200 high, the size expected after Yes.
    ws.w->imgView_RegionSelected(100, 50, 700, 250);
    QCOMPARE(QSize(preview->ImageWidth(), preview->ImageHeight()), scanned);
    ws.w->imgView_RegionSelected(100, 50, 700, 250);
    QCOMPARE(ws.env.BoxTexts(), QStringList(2, "Do you want to extract selected region?"));
    QCOMPARE(ws.env.boxes[0].defaultButton, MsgResult::Yes);
    QCOMPARE(QSize(preview->ImageWidth(), preview->ImageHeight()), QSize(600, 200));
    // The zoom is worked out again for the cut image, so the region fills the width of the
    // preview.
    QVERIFY(shownWidth() <= previewWidth && shownWidth() > previewWidth - 0.02 * 600);
    // The region is still an image to save: Scan asks about it.
    ws.env.answers = {MsgResult::No};
    ws.Scan();
    // The two region questions are still in the list, so just the last text is compared.
    QCOMPARE(ws.env.BoxTexts().last(), QString("Do you want to save the scanned image?"));
}

void ScanningTest::noScannerChosen()
{
    Workstation ws;
    // An empty device name makes Scan open the scanner list first.
    gsDeviceName.clear();
    ws.Set(SinglePage, false);
    const QByteArray stored = FirstValue("select DeviceName from ScannerSetting where IdxFld=2").toUtf8();
    bool offered = false;
    // The handler runs while Scan is blocked in the dialog. It records what was offered and then
    // presses button 1, which cancels.
    const auto watch = WhenModalShown([&offered](QWidget *modal) {
        auto *selectScanner = qobject_cast<frmSelScan *>(modal);
        // The test backend offers two devices. Anything but the scanner list with both of them
        // leaves the flag false.
        offered = selectScanner && selectScanner->lstSelScan->count() == 2;
        if (selectScanner)
            selectScanner->cmdSelScan_Click(1);
    });
    ws.Scan();
    QVERIFY(offered);
    // The tag stays 0 when no image arrived; a finished scan sets it to 1.
    QCOMPARE(ws.w->imgViewTag, QString("0"));
    QVERIFY(!ws.w->imgView->HasImage());
    QVERIFY(ws.env.boxes.isEmpty());
    // The cursor must be restored on the cancelled path too, or the whole application would keep
    // the override.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(gsDeviceName, QString());
    // Cancelling changes neither the name in use nor the stored setting.
    QCOMPARE(FirstValue("select DeviceName from ScannerSetting where IdxFld=2").toUtf8(), stored);
}

void ScanningTest::chosenScannerScans()
{
    Workstation ws;
    gsDeviceName.clear();
    ws.Set(SinglePage, false);
    const auto watch = WhenModalShown([](QWidget *modal) {
        auto *selectScanner = qobject_cast<frmSelScan *>(modal);
        // A failed QVERIFY here leaves the handler, not the test, so the outcome is checked again
        // after the scan.
        QVERIFY(selectScanner);
        // The row has to be current before button 0 accepts the dialog, since that is the choice
        // it takes.
        selectScanner->lstSelScan->setCurrentRow(0);
        selectScanner->cmdSelScan_Click(0);
    });
    ws.Scan();
    QVERIFY(watch->Acted());
    // The workstation starts with test:1, so test:0 can only have come from the list.
    QCOMPARE(gsDeviceName, QString("test:0"));
    QCOMPARE(ws.w->imgViewTag, QString("1"));
    QCOMPARE(ws.w->imgView->PageCount(), 1);
    QVERIFY(!ws.w->mbScanDocs);
    QVERIFY(!QApplication::overrideCursor());
}

void ScanningTest::toolbarAndMenuOpenTheWorkstation()
{
    // No Workstation here: the main window has to open the scanning window itself, with the key
    // and type it passes on.
    TestEnvironment env{false};
    env.LoadSampleFiling();
    frmMain main;
    main.MDIForm_Load();
    const QString selected = main.ptrvwVobix[0]->SelectedKey();
    QStringList opened;
    // Watches each dialog in turn, since the toolbar button and the menu item both open one.
    const auto watch = WhenEachModalShown([&opened](QWidget *modal) {
        if (auto *w = qobject_cast<frmScanDocs *>(modal)) {
            // Key, type and title in one string, for instance "000002F 4 Scan Document(s)", so one
            // comparison covers both openings.
            opened << w->msKey + " " + QString::number(w->miCrType) + " " + w->windowTitle();
            // Button 1 ends the dialog; the call that opened it returns and the next opening can
            // follow.
            w->cmdScan_Click(1);
        }
    });
    main.cmdTBarBtns_Click(4);
    main.mnuOperDocument->trigger();
    QCOMPARE(opened, QStringList(2, selected + " 4 Scan Document(s)"));
}

void ScanningTest::saveWithoutAnImageDoesNothing_data()
{
    QTest::addColumn<bool>("scanned");        // a Remind Me Later scan ran first
    QTest::addColumn<bool>("remindMeLater");  // ticked at Save
    QTest::newRow("before any scan") << false << false;
    // That scan's pages went to the holding area and emptied the preview: no dialog to fill
    // in for an image that is not there.
    QTest::newRow("after a Remind Me Later scan") << true << true;
    QTest::newRow("after a Remind Me Later scan, unticked since") << true << false;
}

void ScanningTest::saveWithoutAnImageDoesNothing()
{
    QFETCH(bool, scanned);
    QFETCH(bool, remindMeLater);
    Workstation ws;
    if (scanned) {
        ws.Set(MultiPage, true);
        ws.Scan();
        QCOMPARE(ws.env.notices, QStringList{"Successfully saved the image into the holding folder."});
    }
    const int documents = FirstValue("select count(*) from Document").toInt();
    const int held = ws.HeldCount();
    // Drops the notice of the scan, so that the later check sees just what Save does.
    ws.env.notices.clear();
    ws.w->chkScanDocs[0]->setChecked(remindMeLater);
    // Closes any dialog that does appear, so a wrong one fails the check on Acted instead of
    // blocking the test for good.
    const auto watch = WhenModalShown([](QWidget *modal) { modal->close(); });
    ws.w->cmdScan_Click(0);
    QVERIFY(!watch->Acted());
    QVERIFY(ws.env.boxes.isEmpty());
    QVERIFY(ws.env.notices.isEmpty());
    QCOMPARE(FirstValue("select count(*) from Document").toInt(), documents);
    QCOMPARE(ws.HeldCount(), held);
}

namespace {
// The phrase is 35 characters long, so 2000 repeats give 70000, enough for the 64000 the longest
// case asks for. A greater length than 70000 would come back short.
QString LongDescription(int length) { return QString("Meter reading and the bill for it. ").repeated(2000).left(length); }

// Answers the save-document dialog as a user would: every property, the lock, and perhaps
// another folder, opened as the password would open it where it is locked. A password
// prompt is counted and cancelled.
struct SaveAnswer {
    QString preselected;
    // Counts on over every watch given the same answer, so a second Save with it makes this 2.
    int shown = 0;
    int descriptionLength = 120;
    // Empty keeps the folder the dialog has preselected.
    QString folderKey;
    int prompts = 0;
};

// The handler keeps a reference to the answer, so the answer must outlive the watch, and the
// caller has to hold on to the watch while it presses Save.
std::unique_ptr<ModalWatch> AnswerSaveDialog(SaveAnswer &answer, bool save, bool locked = false,
                                             const QString &name = "R&D notes")
{
    return WhenEachModalShown([&answer, save, locked, name](QWidget *modal) {
        // A password prompt is also a modal window and reaches this same handler, so it is sorted
        // out before the save dialog is looked for.
        if (auto *prompt = qobject_cast<frmSecurity *>(modal)) {
            ++answer.prompts;
            prompt->cmdSecurity_Click(1);
            return;
        }
        auto *dialog = qobject_cast<frmInternetSave *>(modal);
        if (!dialog)
            return;
        ++answer.shown;
        answer.preselected = dialog->ptrvwImport[0]->SelectedKey();
        if (!answer.folderKey.isEmpty()) {
            QTreeWidgetItem *folder = dialog->ptrvwImport[0]->Find(answer.folderKey);
            // The folder's lock is lifted in the dialog's tree before the click, so opening it
            // asks for no password. The icon function returns an empty icon because the picture
            // plays no part here.
            UnlockInTree(folder, [](const QString &) { return QIcon(); });
            dialog->Tree->NodeClick(folder);
        }
        dialog->txtImport[0]->setText(name);
        dialog->txtImport[1]->setText(LongDescription(answer.descriptionLength));
        dialog->txtImport[2]->setText("first field");
        // Typed with a thousands separator and two decimals; the stored amount is expected as
        // 1234.5.
        dialog->txtImport[3]->setText("1,234.50");
        dialog->txtImport[4]->setText("E-0612");
        dialog->txtImport[5]->setText("second field");
        dialog->dtpImport[0]->setDate(QDate(2024, 3, 5));
        dialog->chkImport[1]->setChecked(locked);
        // Button 0 saves, button 1 cancels. It comes last because the fields must be filled by
        // then.
        dialog->cmdImport_Click(save ? 0 : 1);
    });
}
}

void ScanningTest::savingTheScan_data()
{
    QTest::addColumn<int>("pageType");
    QTest::addColumn<int>("fileType");
    // The scan itself runs unticked, so the image stays in the preview and it is Save that meets
    // the ticked box.
    QTest::addColumn<bool>("remindMeLater");  // ticked after the scan, before Save
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("descriptionLength");
    QTest::newRow("one page as TIFF") << int(SinglePage) << 2 << false << false << ".tif" << 1 << 120;
    QTest::newRow("the feeder's pages in one TIFF, whatever the file type")
        << int(MultiPage) << 0 << false << false << ".tif" << 10 << 120;
    QTest::newRow("locked JPEG") << int(SinglePage) << 1 << false << true << ".jpg" << 1 << 120;
    QTest::newRow("Remind Me Later") << int(SinglePage) << 2 << true << false << ".tif" << 1 << 120;
    QTest::newRow("the longest description") << int(SinglePage) << 2 << false << false << ".tif" << 1 << 64000;
}

void ScanningTest::savingTheScan()
{
    QFETCH(int, pageType);
    QFETCH(int, fileType);
    QFETCH(bool, remindMeLater);
    QFETCH(bool, locked);
    QFETCH(QString, extension);
    QFETCH(int, pages);
    QFETCH(int, descriptionLength);
    Workstation ws;
    // The workstation was opened without the main window's button or menu, so the test hands over
    // the selected folder's key itself.
    ws.w->msKey = ws.SelectedKey();
    QCOMPARE(ws.w->msKey, QString("000002F"));
    ws.Set(PageType(pageType), false, 0, 4, fileType);
    ws.Scan();
    ws.w->chkScanDocs[0]->setChecked(remindMeLater);
    const int lastSeqNum = ws.LastSeqNum();
    SaveAnswer answer;
    answer.descriptionLength = descriptionLength;
    const auto watch = AnswerSaveDialog(answer, true, locked);
    ws.w->cmdScan_Click(0);
    QCOMPARE(answer.shown, 1);
    QCOMPARE(answer.preselected, QString("000002F"));
    QVERIFY(ws.env.boxes.isEmpty());

    // The dialog is still shown and filled in, but the image goes to OnHold and no document is
    // made. The checks on the Document row do not apply, so the test ends here.
    if (remindMeLater) {
        const QList<QVariantList> held = ws.HeldSince(lastSeqNum);
        QCOMPARE(held.size(), 1);
        QCOMPARE(ws.env.notices, QStringList{"Successfully saved the image into the holding folder."});
        QCOMPARE(FirstValue("SELECT count(*) FROM Document WHERE Name='R&D notes'"), QString("0"));
        return;
    }
    // The next free document number in the sample filing. It gives the file its name and, with an
    // O added, the tree node its key.
    const QString id = "00000006";
    const QString fileName = id + extension;
    // The columns are joined so that one comparison covers the row. In SQL a null part makes the
    // whole result null, so a column left unset fails the check as well. Desc50 holds the first 50
    // characters of the description.
    QCOMPARE(FirstValue("SELECT FolderID || '|' || Name || '|' || Desc50 || '|' || FileName || '|' || FileType || "
                        "'|' || FileSize || '|' || DocumentLocked || '|' || Del || '|' || DocDate || '|' || DocAmt || "
                        "'|' || DocRef || '|' || Field1 || '|' || Field2 FROM Document WHERE DocumentID='" + id + "'"),
             QString("000002|R&D notes|%1|%2|1|%3|%4|0|2024-03-05|1234.5|E-0612|first field|second field")
                 .arg(LongDescription(50), fileName)
                 .arg(QFileInfo(ws.env.DataFile(fileName)).size())
                 .arg(int(locked)));
    // The whole text is compared apart from the row above, which shows that 64000 characters are
    // stored uncut.
    QCOMPARE(FirstValue("SELECT Description FROM Document WHERE DocumentID='" + id + "'"),
             LongDescription(descriptionLength));
    QCOMPARE(PagesIn(ws.env.DataFile(fileName)), pages);
    QCOMPARE(ws.env.notices, QStringList{"Successfully saved the image."});
    QTreeWidgetItem *node = ws.main.ptrvwVobix[0]->Find(id + "O");
    QVERIFY(node);
    QCOMPARE(TreeControl::KeyOf(node->parent()), QString("000002F"));
    QCOMPARE(node->text(0), QString("R&D notes"));
    QCOMPARE(ws.SelectedKey(), id + "O");
    QCOMPARE(TreeControl::HasLockMark(node), locked);
    // QIcon has no equality operator; equal cache keys show that both are the same picture.
    QCOMPARE(node->icon(0).cacheKey(),
             (locked ? ws.main.Pictures.TreeLock(4) : ws.main.Pictures.Tree(4)).cacheKey());
    // Listed in the grid, unless locked away at once.
    QCOMPARE(ws.main.adatDocs->RecordCount(), locked ? 0 : 1);
    if (!locked)
        QCOMPARE(ws.main.adatDocs->Value(0, "Name").toString(), QString("R&D notes"));

    // The preview keeps its image: a second Save files it again under the next number.
    const auto again = AnswerSaveDialog(answer, true, false, "Second copy");
    ws.w->cmdScan_Click(0);
    QCOMPARE(FirstValue("SELECT DocumentID FROM Document WHERE Name='Second copy'"), QString("00000007"));
}

void ScanningTest::aFolderOpenedInTheSaveDialogIsListed()
{
    Workstation ws;
    gbUnlockAll = false;
    ws.w->msKey = ws.SelectedKey();
    ws.Set(SinglePage, false);
    ws.Scan();
    SaveAnswer answer;
    answer.folderKey = "000003F";  // locked, opened in the dialog with the password
    {
        const auto watch = AnswerSaveDialog(answer, true);
        ws.w->cmdScan_Click(0);
    }
    QCOMPARE(answer.shown, 1);
    // The folder was opened in the dialog, so showing it in the main window must not ask for the
    // password again.
    QCOMPARE(answer.prompts, 0);
    const QString id = FirstValue("SELECT DocumentID FROM Document WHERE Name='R&D notes' AND FolderID='000003'");
    QVERIFY(!id.isEmpty());
    QCOMPARE(ws.SelectedKey(), id + "O");
    QCOMPARE(ws.main.adatDocs->RecordCount(), 1);
    // The unlocking was done in the dialog's tree; the main window's tree has to lose its lock
    // mark too.
    QVERIFY(!TreeControl::HasLockMark(ws.main.ptrvwVobix[0]->Find("000003F")));
}

void ScanningTest::cancelledSaveFilesNothing()
{
    Workstation ws;
    ws.w->msKey = ws.SelectedKey();
    ws.Set(SinglePage, false);
    ws.Scan();
    // Taken after the scan, so that files the scan itself made do not count as left by Save.
    const QStringList files = QDir(ws.env.DataFile("")).entryList(QDir::Files);
    const QString documents = FirstValue("SELECT count(*) FROM Document");
    SaveAnswer answer;
    {
        const auto watch = AnswerSaveDialog(answer, false);
        ws.w->cmdScan_Click(0);
    }
    QCOMPARE(answer.shown, 1);
    QCOMPARE(QDir(ws.env.DataFile("")).entryList(QDir::Files), files);
    QCOMPARE(FirstValue("SELECT count(*) FROM Document"), documents);
    QVERIFY(ws.env.notices.isEmpty());
    // The image was offered: Scan no longer asks about it, and Save offers the next one.
    ws.Scan();
    QVERIFY(ws.env.boxes.isEmpty());
    {
        const auto watch = AnswerSaveDialog(answer, true);
        ws.w->cmdScan_Click(0);
    }
    // The same answer serves both watches: one dialog that was cancelled and one that was saved.
    QCOMPARE(answer.shown, 2);
    QCOMPARE(FirstValue("SELECT count(*) FROM Document"), QString::number(documents.toInt() + 1));
}

void ScanningTest::failedSaveFilesNothing_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("box");
    QTest::newRow("the disk is full") << "disk" << "Error: 75 Failed to scan the document.\n" + SystemErrorText(EFBIG);
    QTest::newRow("the row is refused") << "insert" << "Failed to insert the scanned document into the system.";
    QTest::newRow("no file type") << "file type" << "Error: 380 Failed to scan the document.";
    QTest::newRow("no file type, Remind Me Later") << "file type, held" << "Error: 380 Failed to scan the document.";
}

void ScanningTest::failedSaveFilesNothing()
{
    QFETCH(QString, failure);
    QFETCH(QString, box);
    Workstation ws;
    ws.w->msKey = ws.SelectedKey();
    // This scan runs before any failure is set up and has to succeed, since Save needs an image to
    // offer.
    ws.Set(SinglePage, false, 0, 4, 2, 300);
    ws.Scan();
    if (failure == "insert")
        gcnDB.Execute("CREATE TRIGGER refuse BEFORE INSERT ON Document BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Matches both file type rows. Position -1 leaves the list with nothing chosen, the state that
    // leads to error 380.
    if (failure.startsWith("file type"))
        ws.w->cboScanDocs[3]->setCurrentIndex(-1);
    // Just the row ending in "held" ticks Remind Me Later, which sends Save down the path to
    // OnHold.
    ws.w->chkScanDocs[0]->setChecked(failure.endsWith("held"));
    const QStringList files = QDir(ws.env.DataFile("")).entryList(QDir::Files);
    const QString documents = FirstValue("SELECT count(*) FROM Document");
    const int lastSeqNum = ws.LastSeqNum();
    SaveAnswer answer;
    {
        const auto watch = AnswerSaveDialog(answer, true);
        std::unique_ptr<FileSizeLimit> full;
        // The limit covers Save alone and is lifted at the end of the block, ahead of the queries
        // below.
        if (failure == "disk")
            full = std::make_unique<FileSizeLimit>(64);
        ws.w->cmdScan_Click(0);
    }
    // The dialog comes first and the failure after it, so the user has filled it in before the box
    // appears.
    QCOMPARE(answer.shown, 1);
    QCOMPARE(ws.env.boxes.size(), 1);
    QVERIFY2(ws.env.boxes[0].text.startsWith("Error: ") && ws.env.boxes[0].text.endsWith(box),
             qPrintable(ws.env.boxes[0].text));
    QCOMPARE(QDir(ws.env.DataFile("")).entryList(QDir::Files), files);
    QCOMPARE(FirstValue("SELECT count(*) FROM Document"), documents);
    // Neither path may leave a trace: no document, as checked above, and no held item either.
    QCOMPARE(ws.HeldSince(lastSeqNum).size(), 0);
    QVERIFY(ws.env.notices.isEmpty());
    QCOMPARE(ws.SelectedKey(), QString("000002F"));
}

// Supplies main() with the application object that the windows need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ScanningTest)
#include "tst_scanning.moc"
