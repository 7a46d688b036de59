// The viewer on real files: loading and paging, zoom and fit, marks across pages, saving
// back, e-mail through the recording shell, and stepping through the main window's grid.
#include "support/FileLimit.h"
#include "support/GifFile.h"
#include "support/ImageBombs.h"
#include "support/ImageFixtures.h"
#include "support/DesktopHelper.h"
#include "support/ImmutableFile.h"
#include "support/PageWriterFaults.h"
#include "support/SmallDisk.h"
#include "support/TestEnvironment.h"

#include "core/datafolder/DataRepair.h"
#include "core/datafolder/DataFiles.h"
#include "core/Database.h"
#include "core/Mail.h"
#include "core/datafolder/TransientNames.h"
#include "core/TreeNodes.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "platform/ImageControl.h"
#include "platform/ImageFiles.h"
#include "platform/Transaction.h"
#include "platform/TreeControl.h"
#include "scanning/ScanFiling.h"
#include "viewer/LoadedDocument.h"
#include "viewer/frmDocView.h"
#include "viewer/OpenStoredFile.h"
#include "views/DataGrid.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <tiffio.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>

namespace {
const QString kSaveMarksQuestion = "Do you want to save the changes you made to this document?";

QImage Bilevel(int width, int height, int dpi = 200)
{
    QImage page(width, height, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    for (int y = 5; y < height - 5; y += 6)
        for (int x = 5; x < width / 2; ++x)
            page.setPixel(x, y, 1);
    SetImageResolution(page, dpi);
    return page;
}

// Makes a file or folder look as old as the hours given.
bool AgeBy(const QString &path, int hours)
{
    std::error_code error;
    const std::filesystem::path where(QFile::encodeName(path).toStdString());
    std::filesystem::last_write_time(where, std::filesystem::last_write_time(where, error) - std::chrono::hours(hours),
                                     error);
    return !error;
}

QImage Colour(int width, int height)
{
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(QColor(20, 120, 200));
    return page;
}



// The pages of a scan in colours that tell them apart: page i is RGB(i * 5, 100, 250 - i * 4).
QRgb PageColour(int page) { return qRgb(page * 5, 100, 250 - page * 4); }

std::vector<QImage> ColourScan(int pages, int width = 120, int height = 80)
{
    std::vector<QImage> scan;
    for (int page = 0; page < pages; ++page) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(PageColour(page));
        scan.push_back(image);
    }
    return scan;
}

// Whether a JPEG page shows the colour it was written in, give or take its rounding.
bool NearColour(QRgb shown, QRgb written)
{
    return std::abs(qRed(shown) - qRed(written)) < 8 && std::abs(qGreen(shown) - qGreen(written)) < 8 &&
           std::abs(qBlue(shown) - qBlue(written)) < 8;
}

void PutLittleEndian(QByteArray &bytes, quint64 at, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[qsizetype(at) + i] = char((value >> (8 * i)) & 0xff);
}

quint64 LittleEndian(const QByteArray &bytes, quint64 at, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[qsizetype(at) + i]);
    return value;
}

enum class Damage { NextDirectoryPastTheEnd, SecondDirectoryGarbage, ThirdPageDataOutside };

// A three-page bilevel TIFF whose first page is whole and whose damage lies after it.
QByteArray TiffDamagedAfterFirstPage(Damage damage)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("pages.tif");
    if (!WriteImageFile(path, {Bilevel(60, 40), Bilevel(60, 40), Bilevel(60, 40)}, "tiff", {}).ok())
        return {};
    const std::vector<TiffPagePlace> places = TiffPagePlaces(path);
    QByteArray bytes = FileBytes(path);
    if (places.size() != 3 || !bytes.startsWith("II"))
        return {};
    const quint64 first = places[0].directory;
    switch (damage) {
    case Damage::NextDirectoryPastTheEnd:
        PutLittleEndian(bytes, first + 2 + 12 * LittleEndian(bytes, first, 2), quint64(bytes.size()) + 4096, 4);
        break;
    case Damage::SecondDirectoryGarbage:
        bytes.replace(qsizetype(places[1].directory), 14, QByteArray(14, char(0xff)));
        break;
    case Damage::ThirdPageDataOutside: {
        const quint64 third = places[2].directory;
        for (quint64 entry = third + 2; entry < third + 2 + 12 * LittleEndian(bytes, third, 2); entry += 12)
            if (LittleEndian(bytes, entry, 2) == TIFFTAG_STRIPOFFSETS)
                PutLittleEndian(bytes, entry + 8, quint64(bytes.size()) + 1000, 4);
        break;
    }
    }
    return bytes;
}

// A TIFF of `pages` colour pages (ColourScan) whose page `from` names page `to` as the page
// after it: a chain of pages that loops back.
QByteArray TiffLoopingBack(int pages, int from, int to)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("loop.tif");
    if (!WriteImageFile(path, ColourScan(pages), "tiff", {}).ok())
        return {};
    const std::vector<TiffPagePlace> places = TiffPagePlaces(path);
    QByteArray bytes = FileBytes(path);
    if (int(places.size()) != pages || !bytes.startsWith("II"))
        return {};
    const quint64 directory = places[std::size_t(from)].directory;
    PutLittleEndian(bytes, directory + 2 + 12 * LittleEndian(bytes, directory, 2), places[std::size_t(to)].directory, 4);
    return bytes;
}

// Marks the page the way a user does: a freehand stroke of the drawing colour.
void Scribble(frmDocView &viewer, int y)
{
    viewer.ImgEdtView_MouseDown(2, y);
    viewer.ImgEdtView_MouseMove(20, y);
    viewer.ImgEdtView_MouseUp(30, y);
}

// Document 00000001 naming `file`: a stored file is saved only while a row names it.
void StoreAsDocument(const QString &file)
{
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) VALUES "
                  "('00000001', '000001', 'Doc', '" + file + "', 1, 1, 0)");
}

// A page whose rows tell where they lie: red is the row's number below 256, green the
// number of whole 256s, blue 100 more than the page's number.
QImage RowNumbered(int width, int height, int page = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)), width, qRgb(y % 256, y / 256, 100 + page));
    return image;
}

// The page and its row that the top of the view shows on screen.
struct ShownTop {
    int page;
    int row;
    bool operator==(const ShownTop &) const = default;
};

ShownTop TopOfView(ImageControl &view)
{
    const QImage shot = view.viewport()->grab().toImage();
    const QRgb top = shot.pixel(shot.width() / 2, 0);
    return {qBlue(top) - 100, qRed(top) + 256 * qGreen(top)};
}

char *toString(const ShownTop &shown)
{
    return QTest::toString(QStringLiteral("page %1, row %2").arg(shown.page).arg(shown.row));
}

// What a user does to scroll a view: the wheel, the keys, or the scroll bar's thumb dragged.
void Scroll(QAbstractScrollArea &area, const QString &step)
{
    QScrollBar *bar = area.verticalScrollBar();
    if (step == "thumb to the end" || step == "thumb to the start") {
        bar->setSliderPosition(step == "thumb to the end" ? bar->maximum() : bar->minimum());
    } else if (step.startsWith("wheel")) {
        const QPointF at(10, 10);
        QWheelEvent notch(at, area.viewport()->mapToGlobal(at), QPoint(), QPoint(0, step == "wheel down" ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area.viewport(), &notch);
    } else {
        const QHash<QString, Qt::Key> keys{
            {"Page Down", Qt::Key_PageDown}, {"Page Up", Qt::Key_PageUp}, {"arrow down", Qt::Key_Down}};
        QVERIFY2(keys.contains(step), qPrintable(step));
        QTest::keyClick(&area, keys.value(step));
    }
}

struct SampleWindow {
    SampleWindow()
    {
        env.LoadSampleFiling();
        main.MDIForm_Load();
        main.show();
        main.TreeViewClick(0, main.ptrvwVobix[0]->Find("000002F"));
    }
    TestEnvironment env{false};
    frmMain main;
};
}

class ViewerTest : public QObject {
    Q_OBJECT
private slots:
    void pagesAndLabel();
    void loadFailuresKeepTheViewer_data();
    void loadFailuresKeepTheViewer();
    void pageDamagedWhenShown();
    void pagesLoopingBackShowTheirPages_data();
    void pagesLoopingBackShowTheirPages();
    void marksOnFarPagesSurvivePagingAndSave();
    void longFileOfLargePagesOpens();
    void drawingOnMorePagesThanHeldIsRefused();
    void fileCutShortWhileShown();
    void zoomAndFit_data();
    void zoomAndFit();
    void wideImageFittedAtLoad();
    void tallPageScrollsAsQtsOwnScrollArea_data();
    void tallPageScrollsAsQtsOwnScrollArea();
    void eachPageShownStartsAtItsTop();
    void theThumbShowsWhereThePageIs();
    void marksKeptAcrossPaging();
    void save_data();
    void save();
    void changedColourPageKeepsItsCompression_data();
    void changedColourPageKeepsItsCompression();
    void bilevelPagesInTheSettingsCompression_data();
    void bilevelPagesInTheSettingsCompression();
    void saveWithoutSettingsLeavesTheFile_data();
    void saveWithoutSettingsLeavesTheFile();
    void saveKeepsPagesInOrderAndTwiceAlike();
    void failedSaveLeavesTheOriginal();
    void failedSaveOutsideTheDataFolderSaysWhy();
    void closingAsksAboutUnsavedMarks_data();
    void closingAsksAboutUnsavedMarks();
    void anotherProgramsVersionIsNeverOverwritten_data();
    void anotherProgramsVersionIsNeverOverwritten();
    void aVersionNeverCommittedIsUndoneBeforeTheSave();
    void savedAgainFromItsOwnVersion();
    void savedAfterAnotherProgramPurgedIt();
    void saveOfAFileThatCannotBeReplaced();
    void saveOnAFullDiskSaysWhy();
    void aFileChangedWhileItIsReadIsNeverOverwritten();
    void savedFileUnreadableLeavesTheOriginal_data();
    void savedFileUnreadableLeavesTheOriginal();
    void gifSavedAsTiff_data();
    void gifSavedAsTiff();
    void mailSummary_data();
    void mailSummary();
    void emailThroughTheShell();
    void hostileTitlesAttachUnderPlainNames_data();
    void hostileTitlesAttachUnderPlainNames();
    void mailClientAnswersAfterTheViewerClosed_data();
    void mailClientAnswersAfterTheViewerClosed();
    void previousAndNextImage();
    void adjacentImagePassesOverOtherKinds_data();
    void adjacentImagePassesOverOtherKinds();
    void adjacentImageAsksAboutUnsavedMarks_data();
    void adjacentImageAsksAboutUnsavedMarks();
    void adjacentImageWithNoRowCurrent_data();
    void adjacentImageWithNoRowCurrent();
    void saveKeepsTheGridOnTheSavedDocument_data();
    void saveKeepsTheGridOnTheSavedDocument();
    void adjacentImageIsLookedForAfterTheSave_data();
    void adjacentImageIsLookedForAfterTheSave();
    void openedFromGridThumbnailAndHeldScan();
    void storedNamesReachNoOtherFile_data();
    void storedNamesReachNoOtherFile();
};

void ViewerTest::pagesAndLabel()
{
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Bilevel(60, 40), Bilevel(70, 40), Bilevel(80, 40)}, "tiff",
                            {TiffCompression::Group4, 75}).error,
             0);
    QCOMPARE(WriteImageFile(env.DataFile("00000002.tif"), {Bilevel(50, 40)}, "tiff", {}).error, 0);
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000002.tif", false));
    QCOMPARE(viewer.txtView[0]->text(), QString("1/1"));
    QVERIFY(!viewer.tbarViewButtons[10]->isEnabled());
    QVERIFY(!viewer.tbarViewButtons[12]->isEnabled());

    // The same window takes a second, longer document.
    QVERIFY(viewer.LoadImage(env.DataFile("00000001.tif"), true));
    QCOMPARE(viewer.mlPages, 3);
    QCOMPARE(viewer.txtView[0]->text(), QString("1/3"));
    QVERIFY(!viewer.tbarViewButtons[10]->isEnabled());
    viewer.tbarView_ButtonClick(12);
    QCOMPARE(viewer.txtView[0]->text(), QString("2/3"));
    QCOMPARE(viewer.ImgEdtView->ImageWidth(), 70);
    QVERIFY(viewer.tbarViewButtons[10]->isEnabled() && viewer.tbarViewButtons[12]->isEnabled());
    viewer.tbarView_ButtonClick(12);
    QCOMPARE(viewer.ImgEdtView->ImageWidth(), 80);
    QVERIFY(!viewer.tbarViewButtons[12]->isEnabled());
    viewer.tbarView_ButtonClick(12);  // no page beyond the last
    QCOMPARE(viewer.mlCurPage, 3);
    // Bilevel pages stay 1-bit while they are only looked at.
    QCOMPARE(viewer.ImgEdtView->Image().depth(), 1);

    // A long scan's page number is shown whole, not cut off by the label's box.
    QCOMPARE(WriteImageFile(env.DataFile("00000003.tif"), std::vector<QImage>(150, Bilevel(20, 20)), "tiff",
                            {TiffCompression::Group4, 75}).error,
             0);
    QVERIFY(viewer.LoadImage(env.DataFile("00000003.tif"), true));
    for (int page = 1; page < 140; ++page)
        viewer.tbarView_ButtonClick(12);
    QLineEdit *label = viewer.txtView[0];
    QCOMPARE(label->text(), QString("140/150"));
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // The text ends where the cursor stands; a box too narrow scrolls its start out of sight.
    const int textStart = label->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - label->fontMetrics().horizontalAdvance(label->text());
    QVERIFY2(textStart >= label->contentsRect().left(),
             qPrintable(QStringLiteral("the text starts at %1 in a box %2 wide").arg(textStart).arg(label->width())));
}

void ViewerTest::loadFailuresKeepTheViewer_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "gone.tif" << QByteArray() << "Error: 53 Failed to load the image.";
    QTest::newRow("damaged") << "bad.jpg" << QByteArray("\xff\xd8\xff garbage", 12) << "Error: 481 Failed to load the image.";
    QTest::newRow("no pages") << "empty.tif" << QByteArray("II*\0\0\0\0\0", 8) << "Error: 481 Failed to load the image.";
    // Files whose headers claim more pixels than any scan has: refused before they are decoded.
    QTest::newRow("TIFF claiming 100000 x 100000") << "claim.tif" << TiffClaiming(1, 100000, 100000, false)
                                                   << "Error: 481 Failed to load the image.";
    QTest::newRow("TIFF filling 14000 x 14000") << "fill.tif" << TiffClaiming(1, 14000, 14000, true)
                                                << "Error: 481 Failed to load the image.";
    QTest::newRow("PNG claiming 100000 x 100000") << "claim.png" << PngClaiming(100000, 100000)
                                                  << "Error: 481 Failed to load the image.";
    QTest::newRow("JPEG claiming 60000 x 60000") << "claim.jpg" << JpegClaiming(60000, 60000)
                                                 << "Error: 481 Failed to load the image.";
    // Damage past the first page is found at open, not when the user pages onto it.
    QTest::newRow("TIFF naming a second page past its end")
        << "next.tif" << TiffDamagedAfterFirstPage(Damage::NextDirectoryPastTheEnd)
        << "Error: 481 Failed to load the image.";
    QTest::newRow("TIFF with a garbled second page directory")
        << "garbled.tif" << TiffDamagedAfterFirstPage(Damage::SecondDirectoryGarbage)
        << "Error: 481 Failed to load the image.";
    QTest::newRow("TIFF whose third page's data lies outside it")
        << "outside.tif" << TiffDamagedAfterFirstPage(Damage::ThirdPageDataOutside)
        << "Error: 481 Failed to load the image.";
}

void ViewerTest::loadFailuresKeepTheViewer()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Bilevel(60, 40), Bilevel(70, 40)}, "tiff", {}).error, 0);
    if (!content.isEmpty())
        env.WriteDataFile(file, content);
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    Scribble(viewer, 10);
    const QImage marked = viewer.ImgEdtView->PageImage();

    env.answers.push_back(MsgResult::No);  // the marks may go: another document is asked for
    QVERIFY(!viewer.LoadImage(file, false));
    QCOMPARE(env.BoxTexts(), QStringList({kSaveMarksQuestion, message}));
    QCOMPARE(env.boxes[1].icon, MsgIcon::Critical);
    // Nothing of the shown document was replaced, so Save still writes what is shown.
    QCOMPARE(viewer.mlPages, 2);
    QCOMPARE(viewer.SavePath(), env.DataFile("00000001.tif"));
    QCOMPARE(viewer.ImgEdtView->PageImage(), marked);
    QCOMPARE(viewer.txtView[0]->text(), QString("1/2"));
}

void ViewerTest::pageDamagedWhenShown()
{
    TestEnvironment env;
    const QString file = env.DataFile("00000001.tif");
    QVERIFY(WriteJpegTiff(file, ColourScan(3)));
    // The second page's data garbled where only decoding notices: its place and length hold.
    const std::vector<TiffPagePlace> places = TiffPagePlaces(file);
    QCOMPARE(int(places.size()), 3);
    QByteArray bytes = FileBytes(file);
    bytes.replace(qsizetype(places[1].data), qsizetype(places[1].dataLength),
                  QByteArray(qsizetype(places[1].dataLength), '\0'));
    env.WriteDataFile("00000001.tif", bytes);

    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    QVERIFY(env.boxes.isEmpty());
    viewer.tbarView_ButtonClick(12);
    QCOMPARE(env.BoxTexts(), QStringList{"Error: 481 Failed to load the image."});
    QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
    // Still on the first page, which shows and pages as before.
    QCOMPARE(viewer.mlCurPage, 1);
    QCOMPARE(viewer.txtView[0]->text(), QString("1/3"));
    QCOMPARE(viewer.ImgEdtView->CurrentPage(), 0);
    QVERIFY(NearColour(viewer.ImgEdtView->Image().pixel(60, 40), PageColour(0)));
    QVERIFY(viewer.tbarViewButtons[12]->isEnabled());
    Scribble(viewer, 20);
    QCOMPARE(viewer.ImgEdtView->Image().pixel(10, 20), qRgb(255, 255, 0));
}

void ViewerTest::pagesLoopingBackShowTheirPages_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("pages");
    QTest::newRow("one page naming itself") << TiffLoopingBack(1, 0, 0) << 1;
    QTest::newRow("second page naming itself") << TiffLoopingBack(2, 1, 1) << 2;
    QTest::newRow("third page naming the first") << TiffLoopingBack(3, 2, 0) << 3;
}

// A chain of pages that loops back ends where it turns: the viewer shows the pages before
// the loop, as many as the thumbnail's reader finds, and pages through them.
void ViewerTest::pagesLoopingBackShowTheirPages()
{
    QFETCH(QByteArray, content);
    QFETCH(int, pages);
    QVERIFY(!content.isEmpty());
    TestEnvironment env;
    env.WriteDataFile("00000001.tif", content);
    QCOMPARE(int(ReadImageFile(env.DataFile("00000001.tif")).pages.size()), pages);

    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(viewer.txtView[0]->text(), QString("1/%1").arg(pages));
    for (int page = 1; page < pages; ++page)
        viewer.tbarView_ButtonClick(12);
    QCOMPARE(viewer.txtView[0]->text(), QString("%1/%1").arg(pages));
    QCOMPARE(viewer.ImgEdtView->Image().pixel(60, 40), PageColour(pages - 1));
    QVERIFY(!viewer.tbarViewButtons[12]->isEnabled());
    viewer.tbarView_ButtonClick(10);
    if (pages > 1)
        QCOMPARE(viewer.ImgEdtView->Image().pixel(60, 40), PageColour(pages - 2));
    QVERIFY(env.boxes.isEmpty());
}

void ViewerTest::marksOnFarPagesSurvivePagingAndSave()
{
    TestEnvironment env;
    const QString file = env.DataFile("00000001.tif");
    QVERIFY(WriteJpegTiff(file, ColourScan(50)));
    StoreAsDocument("00000001.tif");
    const QImage unmarkedBefore = ReadImageFile(file).pages[1];
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    QCOMPARE(viewer.mlPages, 50);
    viewer.SetDrawLTBS(5, true);  // wide enough to survive JPEG's smoothing, as the pages stay JPEG
    Scribble(viewer, 20);
    for (int page = 2; page <= 40; ++page)
        viewer.tbarView_ButtonClick(12);
    QCOMPARE(viewer.mlCurPage, 40);
    Scribble(viewer, 30);
    while (viewer.mlCurPage < 50)
        viewer.tbarView_ButtonClick(12);
    while (viewer.mlCurPage > 1)
        viewer.tbarView_ButtonClick(10);
    QCOMPARE(viewer.ImgEdtView->Image().pixel(10, 20), qRgb(255, 255, 0));
    while (viewer.mlCurPage < 40)
        viewer.tbarView_ButtonClick(12);
    QCOMPARE(viewer.ImgEdtView->Image().pixel(10, 30), qRgb(255, 255, 0));
    QVERIFY(NearColour(viewer.ImgEdtView->Image().pixel(10, 20), PageColour(39)));

    // The marked pages stay decoded; the pages only looked at were let go.
    QVERIFY(viewer.ImgEdtView->PageHeldDecoded(0));
    QVERIFY(viewer.ImgEdtView->PageHeldDecoded(39));
    for (int page = 1; page < 30; ++page)
        QVERIFY2(!viewer.ImgEdtView->PageHeldDecoded(page), qPrintable(QString::number(page + 1)));
    QVERIFY(viewer.ImgEdtView->PagesHeldDecoded() < viewer.mlPages / 5);

    viewer.tbarView_ButtonClick(1);
    QCOMPARE(env.notices, QStringList{"Successfully saved the file."});
    frmDocView reopened;
    QVERIFY(reopened.LoadImage("00000001.tif", false));
    QCOMPARE(reopened.mlPages, 50);
    QVERIFY(NearColour(reopened.ImgEdtView->Image().pixel(10, 20), qRgb(255, 255, 0)));
    QVERIFY(NearColour(reopened.ImgEdtView->Image().pixel(10, 30), PageColour(0)));
    // A page not drawn on is written as it was stored, not decoded and packed again.
    QCOMPARE(reopened.ImgEdtView->PageImageAt(1), unmarkedBefore);
    QCOMPARE(int(StoredCompression(file, 1)), int(COMPRESSION_JPEG));
    for (int page = 2; page <= 40; ++page)
        reopened.tbarView_ButtonClick(12);
    QVERIFY(NearColour(reopened.ImgEdtView->Image().pixel(10, 30), qRgb(255, 255, 0)));
    QVERIFY(NearColour(reopened.ImgEdtView->Image().pixel(10, 20), PageColour(39)));
    QVERIFY(NearColour(reopened.ImgEdtView->PageImageAt(49).pixel(10, 30), PageColour(49)));
}

void ViewerTest::longFileOfLargePagesOpens()
{
    // Thirty pages of 126 MB each decoded: far more than a process holds at once, yet the
    // viewer holds only a few of them.
    TestEnvironment env;
    env.WriteDataFile("00000001.tif", TiffClaiming(30, 6000, 7000, true, 90));
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(viewer.mlPages, 30);
    viewer.tbarView_ButtonClick(12);
    QCOMPARE(viewer.txtView[0]->text(), QString("2/30"));
    QCOMPARE(viewer.ImgEdtView->Image().pixel(3000, 6999), qRgb(90, 90, 90));
    QVERIFY(env.boxes.isEmpty());
}

void ViewerTest::drawingOnMorePagesThanHeldIsRefused()
{
    TestEnvironment env;
    constexpr int kWidth = 400, kHeight = 300;
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Bilevel(kWidth, kHeight), Bilevel(kWidth, kHeight)},
                            "tiff", {TiffCompression::Group4, 75}).error,
             0);
    StoreAsDocument("00000001.tif");
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    // Room for one page drawn on in 32-bit colour, not for two.
    viewer.ImgEdtView->SetHeldBudget(qint64(kWidth) * kHeight * 4 * 3 / 2);
    Scribble(viewer, 20);
    QCOMPARE(viewer.ImgEdtView->Image().pixel(10, 20), qRgb(255, 255, 0));
    viewer.tbarView_ButtonClick(12);
    const QImage second = viewer.ImgEdtView->Image();

    Scribble(viewer, 20);
    QCOMPARE(env.BoxTexts(), QStringList{"There is not enough memory to draw on more pages. Save the document first."});
    QCOMPARE(env.boxes[0].icon, MsgIcon::Exclamation);
    QCOMPARE(viewer.ImgEdtView->Image(), second);
    QCOMPARE(viewer.ImgEdtView->ChangedPages().size(), std::size_t(1));

    // Saved, the first page's marks are in the file and no longer held: the second takes them.
    viewer.tbarView_ButtonClick(1);
    QCOMPARE(env.notices, QStringList{"Successfully saved the file."});
    QCOMPARE(viewer.txtView[0]->text(), QString("2/2"));
    Scribble(viewer, 20);
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE(viewer.ImgEdtView->Image().pixel(10, 20), qRgb(255, 255, 0));
}

void ViewerTest::fileCutShortWhileShown()
{
    TestEnvironment env;
    const QString file = env.DataFile("00000001.tif");
    // Busy pages, so each page's data spans many pages of memory.
    std::vector<QImage> scan = ColourScan(3, 800, 600);
    for (QImage &page : scan)
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                page.setPixel(x, y, qRgb((x * 7) ^ (y * 13), (x * y) & 0xff, (x + y * 3) & 0xff));
    QVERIFY(WriteJpegTiff(file, scan));
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    const QImage first = viewer.ImgEdtView->Image();
    // Another program cuts the file short before the second page's data: a page read from
    // it then fails like a damaged one, and the viewer stays.
    const std::vector<TiffPagePlace> places = TiffPagePlaces(file);
    QVERIFY(QFile::resize(file, qint64(places[1].data)));
    viewer.tbarView_ButtonClick(12);
    QCOMPARE(env.BoxTexts(), QStringList{"Error: 481 Failed to load the image."});
    QCOMPARE(viewer.mlCurPage, 1);
    QCOMPARE(viewer.ImgEdtView->Image(), first);
}

void ViewerTest::zoomAndFit_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("button");
    QTest::addColumn<double>("expected");
    QTest::newRow("in from 490") << 490.0 << 2 << 500.0;
    QTest::newRow("in from 495") << 495.0 << 2 << 495.0;
    QTest::newRow("in from 99.6 reads 100") << 99.6 << 2 << 110.0;
    QTest::newRow("out from 25") << 25.0 << 3 << 15.0;
    QTest::newRow("out from 20") << 20.0 << 3 << 10.0;
    QTest::newRow("out from 19") << 19.0 << 3 << 9.5;
    QTest::newRow("out from 15") << 15.0 << 3 << 7.5;
    QTest::newRow("out from 1") << 1.0 << 3 << 1.0;
    QTest::newRow("rotate left") << 40.0 << 7 << 100.0;
    QTest::newRow("rotate right") << 40.0 << 8 << 100.0;
}

void ViewerTest::zoomAndFit()
{
    QFETCH(double, start);
    QFETCH(int, button);
    QFETCH(double, expected);
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Bilevel(300, 200)}, "tiff", {}).error, 0);
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    viewer.ImgEdtView->SetZoomMode(ImageControl::ZoomByPercent);
    viewer.ImgEdtView->SetZoom(start);
    viewer.tbarView_ButtonClick(button);
    QCOMPARE(viewer.ImgEdtView->Zoom(), expected);
    QCOMPARE(viewer.ImgEdtView->ZoomMode(), int(ImageControl::ZoomByPercent));
}

void ViewerTest::wideImageFittedAtLoad()
{
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("wide.tif"), {Bilevel(4000, 100)}, "tiff", {}).error, 0);
    QCOMPARE(WriteImageFile(env.DataFile("narrow.tif"), {Bilevel(100, 4000)}, "tiff", {}).error, 0);
    frmDocView viewer;
    viewer.resize(800, 600);
    viewer.ImgEdtView->SetZoom(70);
    QVERIFY(viewer.LoadImage("narrow.tif", false));
    QCOMPARE(viewer.ImgEdtView->Zoom(), 70.0);  // narrower than the view: zoom kept
    QVERIFY(viewer.LoadImage("wide.tif", false));
    const int viewWidth = int(std::nearbyint((viewer.width() * 15 - 100) / 15.0));
    QCOMPARE(viewer.ImgEdtView->Zoom(), viewWidth / 4000.0 * 100 - 1);

    viewer.show();
    viewer.tbarView_ButtonClick(5);
    QCOMPARE(viewer.ImgEdtView->Zoom(), double(viewer.ImgEdtView->width()) / 4000 * 100 - 1);
    viewer.tbarView_ButtonClick(6);
    QCOMPARE(viewer.ImgEdtView->Zoom(), double(viewer.ImgEdtView->height()) / 100 * 100 - 1);
    viewer.tbarView_ButtonClick(4);
    QCOMPARE(viewer.ImgEdtView->ZoomMode(), int(ImageControl::BestFit));
}

void ViewerTest::tallPageScrollsAsQtsOwnScrollArea_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("opened") << QStringList{};
    QTest::newRow("thumb to the end") << QStringList{"thumb to the end"};
    QTest::newRow("thumb to the end and back") << QStringList{"thumb to the end", "thumb to the start"};
    QTest::newRow("wheel down") << QStringList{"wheel down"};
    QTest::newRow("wheel down twice, up once") << QStringList{"wheel down", "wheel down", "wheel up"};
    QTest::newRow("arrow down") << QStringList{"arrow down"};
    QTest::newRow("Page Down") << QStringList{"Page Down"};
    QTest::newRow("Page Down twice, Page Up") << QStringList{"Page Down", "Page Down", "Page Up"};
}

// A page taller than the view: the page row shown at the top of the view is where the
// scroll bar's thumb stands, and the wheel, the keys and the thumb move it as far as they
// move Qt's own scroll area over content of the page's size.
void ViewerTest::tallPageScrollsAsQtsOwnScrollArea()
{
    QFETCH(QStringList, steps);
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {RowNumbered(300, 3000)}, "tiff", {}).error, 0);
    frmDocView viewer;
    viewer.resize(640, 480);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    QCOMPARE(viewer.ImgEdtView->Zoom(), 100.0);

    QScrollArea reference;
    reference.setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setFixedSize(300, 3000);
    reference.setWidget(content);
    // Bars of the viewer's own look, so that both views are as large.
    reference.verticalScrollBar()->setStyle(viewer.ImgEdtView->verticalScrollBar()->style());
    reference.horizontalScrollBar()->setStyle(viewer.ImgEdtView->horizontalScrollBar()->style());
    reference.resize(viewer.ImgEdtView->size());
    reference.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    QCOMPARE(reference.viewport()->size(), viewer.ImgEdtView->viewport()->size());

    for (const QString &step : steps) {
        Scroll(*viewer.ImgEdtView, step);
        Scroll(reference, step);
    }
    const int expected = reference.verticalScrollBar()->value();
    QCOMPARE(TopOfView(*viewer.ImgEdtView), (ShownTop{0, expected}));
    QCOMPARE(viewer.ImgEdtView->verticalScrollBar()->value(), expected);
    QCOMPARE(viewer.ImgEdtView->verticalScrollBar()->maximum(), reference.verticalScrollBar()->maximum());
}

// Scrolled down a page, the next page, the previous one and the next document show their top.
void ViewerTest::eachPageShownStartsAtItsTop()
{
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"),
                            {RowNumbered(300, 3000, 0), RowNumbered(300, 3000, 1), RowNumbered(300, 3000, 2)}, "tiff",
                            {}).error,
             0);
    frmDocView viewer;
    viewer.resize(640, 480);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    const auto scrolledDown = [&viewer] {
        QTest::keyClick(viewer.ImgEdtView, Qt::Key_PageDown);
        return TopOfView(*viewer.ImgEdtView).row > 0;
    };
    QVERIFY(scrolledDown());
    viewer.tbarView_ButtonClick(12);
    QCOMPARE(TopOfView(*viewer.ImgEdtView), (ShownTop{1, 0}));
    QVERIFY(scrolledDown());
    viewer.tbarView_ButtonClick(12);
    QCOMPARE(TopOfView(*viewer.ImgEdtView), (ShownTop{2, 0}));
    QVERIFY(scrolledDown());
    viewer.tbarView_ButtonClick(10);
    QCOMPARE(TopOfView(*viewer.ImgEdtView), (ShownTop{1, 0}));
    QVERIFY(scrolledDown());
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    QCOMPARE(TopOfView(*viewer.ImgEdtView), (ShownTop{0, 0}));
    QCOMPARE(viewer.ImgEdtView->verticalScrollBar()->value(), 0);
}

namespace {
// Whether the bar's pixels down its middle, from `from` to `to` (parts of its height), are
// drawn as a thumb: one flat face, where the track is a pattern of two colours that changes
// from one pixel to the next.
bool DrawnAsThumb(const QImage &bar, double from, double to)
{
    const int x = bar.width() / 2;
    for (int y = int(bar.height() * from); y < int(bar.height() * to); ++y)
        if (bar.pixel(x, y) != bar.pixel(x, y + 1) || bar.pixel(x, y) != bar.pixel(x + 1, y))
            return false;
    return true;
}
}

// A page taller than the view, shown from its top: the thumb is seen at the top of its
// track, and at the bottom once the page's bottom shows, not the other way round.
void ViewerTest::theThumbShowsWhereThePageIs()
{
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {RowNumbered(300, 3000, 0)}, "tiff", {}).error, 0);
    frmDocView viewer;
    viewer.resize(640, 480);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    QScrollBar &bar = *viewer.ImgEdtView->verticalScrollBar();
    QVERIFY(bar.maximum() > bar.pageStep());
    const auto grabbed = [&bar] { return bar.grab().toImage().convertToFormat(QImage::Format_RGB32); };

    // The bar takes its height once the view's layout has run.
    QTRY_VERIFY(bar.height() > viewer.ImgEdtView->height() / 2);
    QVERIFY(DrawnAsThumb(grabbed(), 0.08, 0.12));
    QVERIFY(!DrawnAsThumb(grabbed(), 0.85, 0.9));
    bar.setValue(bar.maximum());
    QVERIFY(!DrawnAsThumb(grabbed(), 0.08, 0.12));
    QVERIFY(DrawnAsThumb(grabbed(), 0.85, 0.9));
}

void ViewerTest::marksKeptAcrossPaging()
{
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Bilevel(60, 40), Bilevel(60, 40), Bilevel(60, 40)},
                            "tiff", {}).error,
             0);
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    viewer.tbarView_ButtonClick(12);
    Scribble(viewer, 30);
    QCOMPARE(viewer.ImgEdtView->Image().pixel(10, 30), qRgb(255, 255, 0));
    viewer.tbarView_ButtonClick(12);
    QCOMPARE(viewer.ImgEdtView->Image().pixel(10, 30), qRgb(255, 255, 255));
    viewer.tbarView_ButtonClick(10);
    QCOMPARE(viewer.ImgEdtView->Image().pixel(10, 30), qRgb(255, 255, 0));
    // The page that was only looked at kept its depth.
    QCOMPARE(viewer.ImgEdtView->PageImageAt(2).depth(), 1);
}

void ViewerTest::save_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QImage>("page");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("compression");  // TIFF only
    QTest::newRow("bilevel tif") << "00000001.tif" << Bilevel(120, 80) << false << QByteArray("tiff") << 1
                                 << int(COMPRESSION_CCITTFAX4);
    QTest::newRow("colour marks on bilevel") << "00000001.tif" << Bilevel(120, 80) << true << QByteArray("tiff") << 24
                                             << int(COMPRESSION_PACKBITS);
    QTest::newRow("colour tif") << "00000001.tif" << Colour(120, 80) << true << QByteArray("tiff") << 24
                                << int(COMPRESSION_PACKBITS);
    QTest::newRow("jpg") << "00000003.jpg" << Colour(120, 80) << true << QByteArray("jpeg") << 32 << 0;
    QTest::newRow("jpeg bytes under a tif name") << "z1.tif" << Colour(120, 80) << true << QByteArray("jpeg") << 32
                                                 << 0;
    QTest::newRow("bmp") << "00000004.bmp" << Colour(120, 80) << true << QByteArray("bmp") << 32 << 0;
}

void ViewerTest::save()
{
    QFETCH(QString, file);
    QFETCH(QImage, page);
    QFETCH(bool, mark);
    QFETCH(QByteArray, format);
    QFETCH(int, depth);
    QFETCH(int, compression);
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile(file), {page}, format, {TiffCompression::Group4, 90}).error, 0);
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) VALUES "
                  "('00000001', '000001', 'Doc', '" + file + "', 1, 1, 0)");
    QVERIFY(QFile::setPermissions(env.DataFile(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions permissions = QFileInfo(env.DataFile(file)).permissions();
    frmDocView viewer;
    QVERIFY(viewer.LoadImage(file, false));
    viewer.SetDrawLTBS(5, true);  // wide enough to survive JPEG's smoothing
    if (mark)
        Scribble(viewer, 20);
    viewer.tbarView_ButtonClick(1);
    QCOMPARE(env.notices, QStringList{"Successfully saved the file."});
    QVERIFY(env.boxes.isEmpty());

    const ImageFileContent saved = ReadImageFile(env.DataFile(file));
    QCOMPARE(saved.format, format);
    QCOMPARE(saved.pages[0].depth(), depth);
    QCOMPARE(saved.pages[0].size(), page.size());
    if (format == "tiff") {
        QCOMPARE(int(StoredCompression(env.DataFile(file), 0)), compression);
        QCOMPARE(ImageResolution(saved.pages[0]), ImageResolution(page));
    }
    if (mark) {
        const QRgb marked = saved.pages[0].pixel(10, 20);
        QVERIFY(qRed(marked) > 200 && qGreen(marked) > 200 && qBlue(marked) < 60);
    }
    QCOMPARE(FirstValue("SELECT FileSize FROM Document WHERE DocumentID='00000001'").toLongLong(),
             QFileInfo(env.DataFile(file)).size());
    QCOMPARE(QFileInfo(env.DataFile(file)).permissions(), permissions);
}

void ViewerTest::changedColourPageKeepsItsCompression_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("compression");
    QTest::newRow("JPEG scan") << QByteArray() << int(COMPRESSION_JPEG);
    QTest::newRow("deflated colour") << TiffClaiming(2, 240, 160, true, 90) << int(COMPRESSION_ADOBE_DEFLATE);
}

// A colour page drawn on is written as its file stored it, in strips of many rows, not
// packed a row a strip into ten times its size.
void ViewerTest::changedColourPageKeepsItsCompression()
{
    QFETCH(QByteArray, content);
    QFETCH(int, compression);
    TestEnvironment env;
    const QString file = env.DataFile("00000001.tif");
    if (content.isEmpty())
        QVERIFY(WriteJpegTiff(file, ColourScan(2, 240, 160)));
    else
        env.WriteDataFile("00000001.tif", content);
    StoreAsDocument("00000001.tif");
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    viewer.SetDrawLTBS(5, true);
    Scribble(viewer, 20);
    viewer.tbarView_ButtonClick(1);
    QCOMPARE(env.notices, QStringList{"Successfully saved the file."});

    QCOMPARE(int(StoredCompression(file, 0)), compression);
    QCOMPARE(int(StoredCompression(file, 1)), compression);
    TIFF *tif = TIFFOpen(QFile::encodeName(file).constData(), "r");
    QVERIFY(tif);
    const uint32_t strips = TIFFNumberOfStrips(tif);
    TIFFClose(tif);
    QCOMPARE(strips, 1u);
    const QRgb marked = ReadImageFile(file).pages[0].pixel(10, 20);
    QVERIFY(qRed(marked) > 200 && qGreen(marked) > 200 && qBlue(marked) < 60);
}

void ViewerTest::bilevelPagesInTheSettingsCompression_data()
{
    QTest::addColumn<int>("settingsPosition");  // in the "Compression Type" list
    QTest::addColumn<int>("compression");
    QTest::addColumn<bool>("copiedAsStored");
    QTest::newRow("Group 4 as the scan") << 4 << int(COMPRESSION_CCITTFAX4) << true;
    QTest::newRow("Group 3") << 3 << int(COMPRESSION_CCITTFAX3) << false;
    QTest::newRow("Huffman") << 1 << int(COMPRESSION_CCITTRLE) << false;
}

// A Group 4 scan with a line drawn on one page: every bilevel page is saved in the compression
// the system settings give, and the pages not drawn on are copied as stored where they are in
// it already, so the file keeps its size.
void ViewerTest::bilevelPagesInTheSettingsCompression()
{
    QFETCH(int, settingsPosition);
    QFETCH(int, compression);
    QFETCH(bool, copiedAsStored);
    TestEnvironment env;
    const QString file = env.DataFile("00000001.tif");
    std::vector<QImage> scan;
    for (int page = 0; page < 8; ++page)
        scan.push_back(Bilevel(300 + 10 * page, 200));
    // As a scanner stores it, in strips of a few rows: the save writes a page in one strip.
    QVERIFY(WriteFaxTiff(file, scan, COMPRESSION_CCITTFAX4, 32));
    StoreAsDocument("00000001.tif");
    gcnDB.Execute(QString("UPDATE ScannerSetting SET CompressionType=%1 WHERE IdxFld=2").arg(settingsPosition));
    const qint64 sizeBefore = QFileInfo(file).size();
    std::vector<std::vector<QByteArray>> stripsBefore;
    for (int page = 0; page < int(scan.size()); ++page)
        stripsBefore.push_back(StoredStrips(file, page));

    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    viewer.tbarView_ButtonClick(12);
    viewer.SetDrawColor(Qt::black);
    Scribble(viewer, 20);
    viewer.tbarView_ButtonClick(1);
    QCOMPARE(env.notices, QStringList{"Successfully saved the file."});

    const ImageFileContent saved = ReadImageFile(file);
    QCOMPARE(int(saved.pages.size()), int(scan.size()));
    for (int page = 0; page < int(scan.size()); ++page) {
        QCOMPARE(int(StoredCompression(file, page)), compression);
        QCOMPARE(saved.pages[std::size_t(page)].depth(), 1);
        if (page == 1)
            continue;
        QCOMPARE(saved.pages[std::size_t(page)].convertToFormat(QImage::Format_RGB32),
                 scan[std::size_t(page)].convertToFormat(QImage::Format_RGB32));
        QCOMPARE(StoredStrips(file, page) == stripsBefore[std::size_t(page)], copiedAsStored);
    }
    QCOMPARE(saved.pages[1].pixel(10, 20), qRgb(0, 0, 0));
    QCOMPARE(saved.pages[1].pixel(10, 17), qRgb(0, 0, 0));
    QCOMPARE(saved.pages[1].pixel(10, 14), qRgb(255, 255, 255));
    if (copiedAsStored)
        QVERIFY2(QFileInfo(file).size() < sizeBefore * 11 / 10,
                 qPrintable(QString("%1 bytes, %2 before").arg(QFileInfo(file).size()).arg(sizeBefore)));
}

void ViewerTest::saveWithoutSettingsLeavesTheFile_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("stored document") << true;
    QTest::newRow("file outside the data folder") << false;
}

// Without the settings row there is no compression to save in: said so, and the file kept.
void ViewerTest::saveWithoutSettingsLeavesTheFile()
{
    QFETCH(bool, stored);
    TestEnvironment env;
    QTemporaryDir outside;
    const QString file = stored ? env.DataFile("00000001.tif") : outside.filePath("scan.tif");
    QCOMPARE(WriteImageFile(file, {Bilevel(120, 80)}, "tiff", {TiffCompression::Group4, 75}).error, 0);
    StoreAsDocument("00000001.tif");
    gcnDB.Execute("DELETE FROM ScannerSetting WHERE IdxFld=2");
    const QByteArray before = FileBytes(file);
    frmDocView viewer;
    QVERIFY(viewer.LoadImage(file, true));
    Scribble(viewer, 20);
    viewer.tbarView_ButtonClick(1);
    QCOMPARE(env.BoxTexts(), QStringList{"Error: 3021 Failed to save the file.\nThe system settings could not be read."});
    QVERIFY(env.notices.isEmpty());
    QCOMPARE(FileBytes(file), before);
}

void ViewerTest::saveKeepsPagesInOrderAndTwiceAlike()
{
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("z5.tif"), {Bilevel(60, 40), Bilevel(70, 40), Bilevel(80, 40)}, "tiff", {}).error,
             0);
    gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name, FileName, FileType, FileSize) VALUES (5, 'Held', 'z5.tif', 1, 1)");
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("z5.tif", false));
    viewer.tbarView_ButtonClick(12);
    viewer.tbarView_ButtonClick(12);
    Scribble(viewer, 20);  // the page on screen carries its latest marks
    viewer.tbarView_ButtonClick(1);
    const QByteArray first = FileBytes(env.DataFile("z5.tif"));
    viewer.tbarView_ButtonClick(1);
    QCOMPARE(FileBytes(env.DataFile("z5.tif")), first);

    const ImageFileContent saved = ReadImageFile(env.DataFile("z5.tif"));
    QCOMPARE(int(saved.pages.size()), 3);
    QCOMPARE(saved.pages[0].width(), 60);
    QCOMPARE(saved.pages[1].width(), 70);
    QCOMPARE(saved.pages[2].width(), 80);
    QCOMPARE(saved.pages[2].pixel(10, 20), qRgb(255, 255, 0));
    QCOMPARE(FirstValue("SELECT FileSize FROM OnHold WHERE SeqNum=5").toLongLong(), qint64(first.size()));
    // No work file is left beside the documents.
    QCOMPARE(FilesBesideDatabase(env.DataFile("")), QStringList{"z5.tif"});
}

void ViewerTest::failedSaveLeavesTheOriginal()
{
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Colour(400, 300)}, "tiff", {}).error, 0);
    QVERIFY(QImageWriter(env.DataFile("00000002.gif"), "png").write(Colour(40, 30)));
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) VALUES "
                  "('00000001', '000001', 'Doc', '00000001.tif', 1, 7, 0)");
    const QByteArray before = FileBytes(env.DataFile("00000001.tif"));
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    Scribble(viewer, 20);
    {
        FileSizeLimit limit(4096);
        viewer.tbarView_ButtonClick(1);
    }
    QCOMPARE(env.BoxTexts(), QStringList{"Error: 75 Failed to save the file.\n" + SystemErrorText(EFBIG)});
    QVERIFY(env.notices.isEmpty());
    QCOMPARE(FileBytes(env.DataFile("00000001.tif")), before);
    QCOMPARE(FirstValue("SELECT FileSize FROM Document WHERE DocumentID='00000001'"), QString("7"));

    // A GIF that no document names is no stored file to replace: said so, and left alone.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00"
                         "\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;", 43);
    env.WriteDataFile("00000002.gif", gif);
    env.answers.push_back(MsgResult::No);  // the marks that could not be saved may go
    QVERIFY(viewer.LoadImage("00000002.gif", false));
    env.boxes.clear();
    Scribble(viewer, 0);
    viewer.tbarView_ButtonClick(1);
    QCOMPARE(env.boxes.size(), 1);
    QVERIFY2(env.boxes[0].text.section('\n', 0, 0).endsWith(" Failed to save the file."), qPrintable(env.boxes[0].text));
    QCOMPARE(FileBytes(env.DataFile("00000002.gif")), gif);
    QVERIFY(!QFile::exists(env.DataFile("00000002.tif")));
}

// A file outside the data folder is written over through a temporary file beside it: the
// box gives the reason the disk refused the write, not what taking that file away met.
void ViewerTest::failedSaveOutsideTheDataFolderSaysWhy()
{
    TestEnvironment env;
    QTemporaryDir outside;
    const QString file = outside.filePath("scan.tif");
    QCOMPARE(WriteImageFile(file, {Colour(400, 300)}, "tiff", {}).error, 0);
    const QByteArray before = FileBytes(file);
    frmDocView viewer;
    QVERIFY(viewer.LoadImage(file, true));
    Scribble(viewer, 20);
    {
        FileSizeLimit limit(4096);
        viewer.tbarView_ButtonClick(1);
    }
    QCOMPARE(env.BoxTexts(), QStringList{"Error: 75 Failed to save the file.\n" + SystemErrorText(EFBIG)});
    QCOMPARE(FileBytes(file), before);
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"scan.tif"});
}

void ViewerTest::closingAsksAboutUnsavedMarks_data()
{
    QTest::addColumn<bool>("byEscape");  // else by the window's close box
    QTest::addColumn<QString>("marks");  // none, scribble, note (typed, not placed), turned
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    const auto Yes = MsgResult::Yes, No = MsgResult::No, Cancel = MsgResult::Cancel;
    QTest::newRow("no marks, Escape") << true << "none" << Yes << false << false << true << false;
    QTest::newRow("no marks, close box") << false << "none" << Yes << false << false << true << false;
    QTest::newRow("marks, Save") << true << "scribble" << Yes << false << true << true << true;
    QTest::newRow("marks, Discard") << false << "scribble" << No << false << true << true << false;
    QTest::newRow("marks, Cancel") << true << "scribble" << Cancel << false << true << false << false;
    QTest::newRow("marks, Save fails") << true << "scribble" << Yes << true << true << false << false;
    QTest::newRow("note typed, Save") << true << "note" << Yes << false << true << true << true;
    QTest::newRow("page turned, Cancel") << false << "turned" << Cancel << false << true << false << false;
}

// Escape or the close box with marks not yet saved asks first: Save saves and closes (a
// failed save keeps the viewer open with the marks), Discard closes, Cancel stays.
void ViewerTest::closingAsksAboutUnsavedMarks()
{
    QFETCH(bool, byEscape);
    QFETCH(QString, marks);
    QFETCH(MsgResult, answer);
    QFETCH(bool, saveFails);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Colour(400, 300)}, "tiff", {}).error, 0);
    StoreAsDocument("00000001.tif");
    const QByteArray before = FileBytes(env.DataFile("00000001.tif"));
    frmDocView viewer;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    QWidget *focused = viewer.ImgEdtView;
    if (marks == "scribble") {
        Scribble(viewer, 20);
    } else if (marks == "note") {
        viewer.SetText();
        viewer.ImgEdtView_RegionSelected(20, 20, 300, 200);
        QTest::keyClicks(viewer.Tx, QStringLiteral("Approved"));
        focused = viewer.Tx;
    } else if (marks == "turned") {
        viewer.tbarView_ButtonClick(7);
    }
    env.answers.push_back(answer);
    {
        std::optional<FileSizeLimit> limit;
        if (saveFails)
            limit.emplace(4096);
        if (byEscape)
            QTest::keyClick(focused, Qt::Key_Escape);
        else
            viewer.close();
    }

    QCOMPARE(!env.boxes.isEmpty() && env.boxes[0].text == kSaveMarksQuestion &&
                 env.boxes[0].buttons == MsgButtons::YesNoCancel,
             asked);
    if (saveFails)
        QCOMPARE(env.BoxTexts().mid(1), QStringList{"Error: 75 Failed to save the file.\n" + SystemErrorText(EFBIG)});
    else
        QCOMPARE(env.boxes.size(), asked ? 1 : 0);
    QCOMPARE(viewer.isVisible(), !closed);
    QCOMPARE(FileBytes(env.DataFile("00000001.tif")) != before, saved);
    // Staying open keeps what was drawn.
    if (!closed)
        QVERIFY(!viewer.ImgEdtView->ChangedPages().empty());
}

namespace {
QStringList HiddenDataFiles()
{
    return QDir(DataFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegularExpression("^\\."));
}

// The stored 00000001.tif with its row, open in the viewer with a mark drawn.
struct ViewedDocument {
    ViewedDocument()
    {
        const ImageWriteResult written = WriteImageFile(env.DataFile(kFile), {Colour(120, 80)}, "tiff", {});
        QVERIFY2(written.ok(), qPrintable(QStringLiteral("%1 was not written: error %2 %3")
                                              .arg(kFile)
                                              .arg(written.error)
                                              .arg(written.reason)));
        gcnDB.Execute(QStringLiteral("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, "
                                     "Del) VALUES ('00000001', '000001', 'Doc', '%1', 1, %2, 0)")
                          .arg(kFile)
                          .arg(QFileInfo(env.DataFile(kFile)).size()));
        QVERIFY(viewer.LoadImage(kFile, false));
        Scribble(viewer, 20);
    }
    qint64 RowSize() const
    {
        return FirstValue("SELECT FileSize FROM Document WHERE DocumentID='00000001'").toLongLong();
    }

    static constexpr char kFile[] = "00000001.tif";
    TestEnvironment env;
    frmDocView viewer;
};
}

namespace {
// A colour page that no smaller depth holds, so that every version of the document is as
// long as every other: no decision may rest on sizes differing.
QImage Gradient(int width, int height, int shift)
{
    QImage page(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            page.setPixel(x, y, qRgb((x * 2 + shift) % 256, (y * 3 + shift) % 256, (x + y + shift) % 256));
    return page;
}
}

// Another program's change while the document is shown: another viewer's Save of a version
// as long as this one's, or a scan's next page. The shown marks' Save is refused with that
// reason, the marks stay, and pressed again it is refused again: the other's version stays.
void ViewerTest::anotherProgramsVersionIsNeverOverwritten_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("another viewer's Save, the same size") << "save";
    QTest::newRow("a scan's next page") << "page";
}

void ViewerTest::anotherProgramsVersionIsNeverOverwritten()
{
    QFETCH(QString, change);
    // A BMP of given dimensions has one size whatever its pixels.
    const QString file = change == "save" ? "00000001.bmp" : "00000001.tif";
    TestEnvironment env;
    const QString path = env.DataFile(file);
    QCOMPARE(WriteImageFile(path, {Gradient(120, 80, 0)}, change == "save" ? "bmp" : "tiff", {}).error, 0);
    StoreAsDocument(file);
    frmDocView shown;
    QVERIFY(shown.LoadImage(file, false));
    Scribble(shown, 20);

    const qint64 sizeBefore = QFileInfo(path).size();
    if (change == "save") {
        LoadedDocument::Opened other = LoadedDocument::Open(path);
        QVERIFY(other.pages);
        QCOMPARE(other.document.Save(other.pages.get(), {{0, Gradient(120, 80, 40)}}).error, 0);
        QCOMPARE(QFileInfo(path).size(), sizeBefore);
    } else {
        AppendPageToScan(FiledScan{"00000001", 0, file}, Bilevel(120, 80), {TiffCompression::Group4});
    }
    const QByteArray othersVersion = FileBytes(path);
    QVERIFY(othersVersion != QByteArray());

    for (int press = 0; press < 2; ++press) {
        env.boxes.clear();
        shown.tbarView_ButtonClick(1);
        QCOMPARE(env.boxes.size(), 1);
        QVERIFY2(env.boxes[0].text.startsWith("Error: 75 Failed to save the file.\n" + file +
                                              " was changed by another program"),
                 qPrintable(env.boxes[0].text));
        QVERIFY(env.notices.isEmpty());
        QCOMPARE(FileBytes(path), othersVersion);
        QCOMPARE(shown.ImgEdtView->ChangedPages().size(), std::size_t(1));
    }
    QCOMPARE(FirstValue("SELECT FileSize FROM Document WHERE DocumentID='00000001'").toLongLong(), QFileInfo(path).size());
    QCOMPARE(HiddenDataFiles(), QStringList{});
    QVERIFY(!gcnDB.InTransaction());
}

// Another program was killed while it put its own version in place, before its commit: that
// version was never told as saved. The Save finds the step, puts the version it loaded
// back, and saves over it.
void ViewerTest::aVersionNeverCommittedIsUndoneBeforeTheSave()
{
    ViewedDocument shown;
    const QString path = shown.env.DataFile(ViewedDocument::kFile);
    shown.env.WriteDataFile(StepBegunName(ViewedDocument::kFile), "k1");
    QVERIFY(::link(QFile::encodeName(path).constData(),
                   QFile::encodeName(shown.env.DataFile(KeptVersionName("k1", ViewedDocument::kFile))).constData()) == 0);
    QVERIFY(QFile::remove(path));
    QCOMPARE(WriteImageFile(path, {Bilevel(120, 80), Bilevel(60, 40)}, "tiff", {}).error, 0);

    shown.viewer.tbarView_ButtonClick(1);

    QVERIFY(shown.env.boxes.isEmpty());
    QCOMPARE(shown.env.notices, QStringList{"Successfully saved the file."});
    QCOMPARE(ReadImageFile(path).pages.size(), 1);
    QCOMPARE(shown.RowSize(), QFileInfo(path).size());
    QCOMPARE(HiddenDataFiles(), QStringList{});
}

// Saved twice in a row, the second Save goes on from the first's version, and a document in
// the recycle bin keeps its bin copy's size with the file.
void ViewerTest::savedAgainFromItsOwnVersion()
{
    ViewedDocument shown;
    gcnDB.Execute("INSERT INTO DelDoc (DocumentID, FolderID, Name, FileName, FileType, FileSize) VALUES "
                  "('00000001', '000001', 'Doc', '00000001.tif', 1, 1)");
    shown.viewer.tbarView_ButtonClick(1);
    Scribble(shown.viewer, 40);
    shown.viewer.tbarView_ButtonClick(1);
    QCOMPARE(shown.env.notices, QStringList({"Successfully saved the file.", "Successfully saved the file."}));
    QVERIFY(shown.env.boxes.isEmpty());
    const qint64 size = QFileInfo(shown.env.DataFile(ViewedDocument::kFile)).size();
    QCOMPARE(shown.RowSize(), size);
    QCOMPARE(FirstValue("SELECT FileSize FROM DelDoc WHERE DocumentID='00000001'").toLongLong(), size);
    QCOMPARE(HiddenDataFiles(), QStringList{});
}

// The other program purged the document while it was shown: its Save writes no file that
// no row names, and says why.
void ViewerTest::savedAfterAnotherProgramPurgedIt()
{
    ViewedDocument shown;
    {
        Connection other;
        ConnectDatabase(other);
        other.Execute("DELETE FROM Document WHERE DocumentID='00000001'");
    }
    QVERIFY(QFile::remove(shown.env.DataFile(ViewedDocument::kFile)));

    shown.viewer.tbarView_ButtonClick(1);

    QCOMPARE(shown.env.BoxTexts(), QStringList{"Error: 53 Failed to save the file.\n00000001.tif is no longer in the "
                                               "data folder: another program removed it."});
    QVERIFY(shown.env.notices.isEmpty());
    QVERIFY(!QFile::exists(shown.env.DataFile(ViewedDocument::kFile)));
    QCOMPARE(HiddenDataFiles(), QStringList{});
}

// A Save on a disk too full for the new version says why: the system's reason under the
// failure. The file and its row stay as they were, the marks stay, and once there is room
// again the Save goes through.
void ViewerTest::saveOnAFullDiskSaysWhy()
{
    TestEnvironment env(false);
    const QByteArray database = FileBytes(DatabasePath());
    const SmallDisk disk(4 << 20, DataFolder());
    if (!disk.Mounted())
        QSKIP("the system does not let this test mount a file system");
    env.WriteDataFile(kDatabaseFileName, database);
    ConnectDatabase(gcnDB);
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Gradient(400, 300, 0)}, "tiff", {}).error, 0);
    StoreAsDocument("00000001.tif");
    const QByteArray before = FileBytes(env.DataFile("00000001.tif"));
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    Scribble(viewer, 20);
    // The disk filled up to half a version of the document.
    const qint64 room = QStorageInfo(DataFolder()).bytesAvailable() - before.size() / 2;
    QVERIFY(room > 0);
    env.WriteDataFile("filler", QByteArray(room, 'x'));
    QVERIFY(QStorageInfo(DataFolder()).bytesAvailable() < before.size());

    viewer.tbarView_ButtonClick(1);

    QCOMPARE(env.BoxTexts(), QStringList{"Error: 75 Failed to save the file.\n" + SystemErrorText(ENOSPC)});
    QVERIFY(env.notices.isEmpty());
    QCOMPARE(FileBytes(env.DataFile("00000001.tif")), before);
    QCOMPARE(FirstValue("SELECT FileSize FROM Document WHERE DocumentID='00000001'"), QString("1"));
    QCOMPARE(HiddenDataFiles(), QStringList{});
    QCOMPARE(viewer.ImgEdtView->ChangedPages().size(), std::size_t(1));

    QVERIFY(QFile::remove(env.DataFile("filler")));
    env.boxes.clear();
    viewer.tbarView_ButtonClick(1);
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(env.notices, QStringList{"Successfully saved the file."});
    QVERIFY(FileBytes(env.DataFile("00000001.tif")) != before);
    gcnDB.Close();
}

// Another program puts its version in place while the viewer is still reading the pages:
// the version the viewer goes on from is the one it began reading, so the Save of its marks
// is refused with the reason and the other program's version stays.
void ViewerTest::aFileChangedWhileItIsReadIsNeverOverwritten()
{
    TestEnvironment env;
    const QString path = env.DataFile("00000001.tif");
    QCOMPARE(WriteImageFile(path, {Gradient(120, 80, 0)}, "tiff", {}).error, 0);
    StoreAsDocument("00000001.tif");
    QByteArray othersVersion;
    LoadedDocument::Opened shown = LoadedDocument::Open(path, [&](const QString &reading, int &error) {
        std::unique_ptr<ImagePages> pages = ImagePages::Open(reading, error);
        LoadedDocument::Opened other = LoadedDocument::Open(reading);
        if (other.pages && other.document.Save(other.pages.get(), {{0, Gradient(120, 80, 40)}}).error == 0)
            othersVersion = FileBytes(reading);
        return pages;
    });
    QVERIFY(shown.pages);
    QVERIFY(!othersVersion.isEmpty());

    const SaveResult saved = shown.document.Save(shown.pages.get(), {{0, Gradient(120, 80, 80)}});

    QCOMPARE(saved.error, 75);
    QCOMPARE(saved.reason, QString("00000001.tif was changed by another program since it was read here."));
    QCOMPARE(FileBytes(path), othersVersion);
    QCOMPARE(FirstValue("SELECT FileSize FROM Document WHERE DocumentID='00000001'").toLongLong(), QFileInfo(path).size());
    QCOMPARE(HiddenDataFiles(), QStringList{});
}

// A file that cannot be replaced (an immutable one) is found out before anything is
// recorded: the Save says why, the file and its row stay as they were, and nothing is left
// for a repair to finish.
void ViewerTest::saveOfAFileThatCannotBeReplaced()
{
    ViewedDocument shown;
    const QString path = shown.env.DataFile(ViewedDocument::kFile);
    const QByteArray before = FileBytes(path);
    const qint64 rowBefore = shown.RowSize();
    {
        const ImmutableFile stuck(path);
        QVERIFY(stuck.set);
        shown.viewer.tbarView_ButtonClick(1);
        QCOMPARE(HiddenDataFiles(), QStringList{});
    }
    QCOMPARE(shown.env.BoxTexts(),
             QStringList{"Error: 75 Failed to save the file.\n00000001.tif cannot be replaced (Operation not permitted)."});
    QVERIFY(shown.env.notices.isEmpty());
    QCOMPARE(FileBytes(path), before);
    QCOMPARE(shown.RowSize(), rowBefore);
    QCOMPARE(shown.viewer.ImgEdtView->ChangedPages().size(), std::size_t(1));

    RepairDataFiles();
    QCOMPARE(FileBytes(path), before);
    QCOMPARE(shown.RowSize(), rowBefore);
}

void ViewerTest::savedFileUnreadableLeavesTheOriginal_data()
{
    QTest::addColumn<PageWriteFault>("writerFault");
    // The page on screen was changed, and its image then lost, as a drawing that could not
    // have its memory left it before drawing refused such a page.
    QTest::addColumn<bool>("changedPageLost");
    QTest::addColumn<int>("error");
    QTest::newRow("a page left out") << PageWriteFault::PageLeftOut << false << ImageError::InvalidPicture;
    QTest::newRow("a page without pixels") << PageWriteFault::PageWithoutPixels << false
                                           << ImageError::InvalidPicture;
    QTest::newRow("a changed page lost") << PageWriteFault::None << true << ImageError::OutOfMemory;
}

void ViewerTest::savedFileUnreadableLeavesTheOriginal()
{
    QFETCH(PageWriteFault, writerFault);
    QFETCH(bool, changedPageLost);
    QFETCH(int, error);
    TestEnvironment env;
    // Group 3 where the settings give Group 4: every page goes through the page writer again.
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Bilevel(60, 40), Bilevel(70, 40), Bilevel(80, 40)}, "tiff",
                            {TiffCompression::Group3, 75}).error,
             0);
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) VALUES "
                  "('00000001', '000001', 'Doc', '00000001.tif', 1, 7, 0)");
    const QByteArray before = FileBytes(env.DataFile("00000001.tif"));
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    if (changedPageLost)
        viewer.ImgEdtView->SetPageImage(QImage());
    {
        const FaultyPageWriter writer(writerFault);
        viewer.tbarView_ButtonClick(1);
    }
    QCOMPARE(env.BoxTexts(), QStringList{QStringLiteral("Error: %1 Failed to save the file.").arg(error)});
    QVERIFY(env.notices.isEmpty());
    QCOMPARE(FileBytes(env.DataFile("00000001.tif")), before);
    QCOMPARE(FirstValue("SELECT FileSize FROM Document WHERE DocumentID='00000001'"), QString("7"));
    QCOMPARE(FilesBesideDatabase(env.DataFile("")), QStringList{"00000001.tif"});
}

void ViewerTest::gifSavedAsTiff_data()
{
    QTest::addColumn<QString>("failure");  // empty: saved
    QTest::newRow("saved") << "";
    QTest::newRow("the row refused") << "row";
    QTest::newRow("the new name taken by a stray file") << "name";
}

void ViewerTest::gifSavedAsTiff()
{
    QFETCH(QString, failure);
    SampleWindow w;
    const QByteArray gif = GifBytes(120, 80);
    w.env.WriteDataFile("00000006.gif", gif);
    gcnDB.Execute(QString("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) VALUES "
                          "('00000006', '000002', 'Drawing', '00000006.gif', 1, %1, 0)")
                      .arg(gif.size()));
    const QString before = QString("00000006.gif|1|%1").arg(gif.size());
    if (failure == "row")
        gcnDB.Execute("CREATE TRIGGER refuse BEFORE UPDATE ON Document BEGIN SELECT RAISE(ABORT, 'refused'); END");
    if (failure == "name")
        w.env.WriteDataFile("00000006.tif", "stray");
    const auto dataFiles = [&w] { return FilesBesideDatabase(w.env.DataFile("")); };
    const QStringList filesBefore = dataFiles();
    w.main.TreeViewClick(0, w.main.ptrvwVobix[0]->Find("000002F"));
    w.main.tdbgrdVobix->SetRow(1);  // Contract, Drawing, Invoice April, Invoice March
    QCOMPARE(w.main.adatDocs->Value(1, "Name").toString(), QString("Drawing"));
    QString attached;
    QString savedTo;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *viewer = qobject_cast<frmDocView *>(modal);
        QVERIFY(viewer);
        Scribble(*viewer, 60);
        viewer->tbarView_ButtonClick(1);
        savedTo = viewer->SavePath();
        // The viewer goes on with the file it saved: its mail attaches that one.
        viewer->tbarView_ButtonClick(14);
        if (!w.env.startedPrograms.isEmpty())
            attached = w.env.startedPrograms.last().arguments.last();
        // Marks the save could not keep are asked about on closing: discarded.
        if (!failure.isEmpty())
            w.env.answers.push_back(MsgResult::No);
        modal->close();
    });
    w.main.cmdTBarBtns_Click(9);
    QVERIFY(watch->Acted());
    const QString row = FirstValue("SELECT FileName||'|'||FileType||'|'||FileSize FROM Document "
                                   "WHERE DocumentID='00000006'");
    if (!failure.isEmpty()) {
        QCOMPARE(w.env.boxes.size(), 2);
        QVERIFY2(w.env.boxes[0].text.startsWith("Error: ") &&
                     w.env.boxes[0].text.section('\n', 0, 0).endsWith(" Failed to save the file."),
                 qPrintable(w.env.boxes[0].text));
        QCOMPARE(w.env.boxes[1].text, QString("Do you want to save the changes you made to this document?"));
        QVERIFY(w.env.notices.isEmpty());
        QCOMPARE(row, before);
        QCOMPARE(FileBytes(w.env.DataFile("00000006.gif")), gif);
        if (failure == "name")
            QCOMPARE(FileBytes(w.env.DataFile("00000006.tif")), QByteArray("stray"));
        QCOMPARE(dataFiles(), filesBefore);
        return;
    }
    QCOMPARE(w.env.notices, QStringList{"Successfully saved the file."});
    QVERIFY2(w.env.boxes.isEmpty(), qPrintable(w.env.BoxTexts().join('\n')));
    const QString tiff = w.env.DataFile("00000006.tif");
    QCOMPARE(savedTo, tiff);
    QCOMPARE(row, QString("00000006.tif|1|%1").arg(QFileInfo(tiff).size()));
    const ImageFileContent saved = ReadImageFile(tiff);
    QCOMPARE(saved.format, QByteArray("tiff"));
    QCOMPARE(saved.pages[0].size(), QSize(120, 80));
    QCOMPARE(saved.pages[0].pixel(10, 60), qRgb(255, 255, 0));  // the mark
    QCOMPARE(saved.pages[0].pixel(100, 5), qRgb(0, 0, 0));      // the picture
    // The old file is gone and nothing is left beside the new one.
    QStringList filesAfter = filesBefore;
    filesAfter.replaceInStrings("00000006.gif", "00000006.tif");
    filesAfter.sort();
    QCOMPARE(dataFiles(), filesAfter);
    QVERIFY2(attached.endsWith("/Drawing.tif"), qPrintable(attached));
    // The listed row names the new file, and stays current.
    QCOMPARE(w.main.tdbgrdVobix->Row(), 1);
    QCOMPARE(w.main.adatDocs->Value(1, "FileName").toString(), QString("00000006.tif"));
}

void ViewerTest::mailSummary_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("note");
    QTest::newRow("under half a kilobyte") << qint64(400) << "# Of Files: 1, Total File size:  KB"
                                           << " \r\n# Of Files: 1, Total File size:  KB";
    QTest::newRow("1,600 bytes") << qint64(1600) << "# Of Files: 1, Total File size: 2 KB"
                                 << " \r\n# Of Files: 1, Total File size: 2 KB";
    QTest::newRow("2,000,000 bytes") << qint64(2000000) << "# Of Files: 1, Total File size: 1953 KB"
                                     << " \r\n# Of Files: 1, Total File size: 1,953 KB";
}

void ViewerTest::mailSummary()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, subject);
    QFETCH(QString, note);
    const MailSummary summary = SummaryOfFiles(1, bytes);
    QCOMPARE(summary.subject, subject);
    QCOMPARE(summary.note, note);
}

void ViewerTest::emailThroughTheShell()
{
    TestEnvironment env;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(env.AppFolder() + "/cache"));
    const QString mailFolder = env.AppFolder() + "/cache/vobix/mail/";
    // Mailings of two days ago go; today's earlier one stays.
    for (const QString &mailing : QStringList{"old", "recent"}) {
        QVERIFY(QDir().mkpath(mailFolder + mailing));
        QFile marker(mailFolder + mailing + "/x.tif");
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
    }
    QVERIFY(AgeBy(mailFolder + "old", 48));
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType) "
                  "VALUES ('00000003', '000001', 'Invoice April/May', '00000003.jpg', 1)");
    QVERIFY(QImageWriter(env.DataFile("00000003.jpg"), "jpeg").write(Colour(300, 200)));
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000003.jpg", false));
    viewer.tbarView_ButtonClick(14);
    QCOMPARE(env.startedPrograms.size(), 1);
    const MailSummary summary = SummaryOfFiles(1, QFileInfo(env.DataFile("00000003.jpg")).size());
    QCOMPARE(env.startedPrograms[0].program, QString("xdg-email"));
    const QStringList arguments = env.startedPrograms[0].arguments;
    QCOMPARE(arguments.mid(0, 5), (QStringList{"--subject", summary.subject, "--body", summary.note, "--attach"}));
    QCOMPARE(arguments.size(), 6);
    // A copy under the document's name, outside the data folder.
    const QFileInfo attached(arguments[5]);
    QCOMPARE(attached.fileName(), QString("Invoice April_May.jpg"));
    QVERIFY(attached.absoluteFilePath().startsWith(mailFolder));
    QCOMPARE(FileBytes(attached.absoluteFilePath()), FileBytes(env.DataFile("00000003.jpg")));
    QVERIFY(!QFileInfo::exists(mailFolder + "old"));
    QVERIFY(QFileInfo::exists(mailFolder + "recent/x.tif"));
    QVERIFY(env.boxes.isEmpty());

    // No mail client: it is told so.
    env.programsStart = false;
    viewer.tbarView_ButtonClick(14);
    QCOMPARE(env.BoxTexts(), QStringList{"No mail program is set up on this computer."});
    QCOMPARE(env.boxes[0].icon, MsgIcon::Exclamation);
    qunsetenv("XDG_CACHE_HOME");
}

void ViewerTest::hostileTitlesAttachUnderPlainNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("attached");
    QTest::newRow("Thunderbird's fields") << "Bill',to='x@y.example',attachment='/etc/passwd"
                                          << "Bill__to__x@y.example__attachment___etc_passwd.jpg";
    QTest::newRow("double quotes and backquotes") << "a\"b`c`" << "a_b_c_.jpg";
    QTest::newRow("backslash") << "a\\b" << "a_b.jpg";
    QTest::newRow("mailto syntax") << "x?subject=y&body=z#w%20" << "x_subject_y_body_z_w_20.jpg";
    QTest::newRow("shell syntax") << "a;b|c$(d)<e>" << "a_b_c_(d)_e_.jpg";
    QTest::newRow("control characters") << "line\nbreak\ttab\x1b" << "line_break_tab_.jpg";
    QTest::newRow("hidden direction mark") << QString("bill\u202Egpj.exe") << "bill_gpj.exe.jpg";
    QTest::newRow("ordinary title") << "Invoice (April) 2026 - Müller" << "Invoice (April) 2026 - Müller.jpg";
}

// A document's title in the mail client's recorded arguments: its copy's name holds no
// character of a command line's syntax.
void ViewerTest::hostileTitlesAttachUnderPlainNames()
{
    QFETCH(QString, title);
    QFETCH(QString, attached);
    TestEnvironment env;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(env.AppFolder() + "/cache"));
    gcnDB.RunPrepared("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType) "
                      "VALUES ('00000003', '000001', ?, '00000003.jpg', 1)",
                      {title});
    QVERIFY(QImageWriter(env.DataFile("00000003.jpg"), "jpeg").write(Colour(30, 20)));
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000003.jpg", false));
    viewer.tbarView_ButtonClick(14);
    QCOMPARE(env.startedPrograms.size(), 1);
    const QStringList arguments = env.startedPrograms[0].arguments;
    QCOMPARE(arguments.size(), 6);
    QCOMPARE(QFileInfo(arguments[5]).fileName(), attached);
    QCOMPARE(FileBytes(arguments[5]), FileBytes(env.DataFile("00000003.jpg")));
}

void ViewerTest::mailClientAnswersAfterTheViewerClosed_data()
{
    QTest::addColumn<QString>("helper");  // xdg-email's script
    QTest::addColumn<QStringList>("told");
    QTest::newRow("no mail program, found only later")
        << DesktopHelper::FailingWhenReleased() << QStringList{"No mail program is set up on this computer."};
    QTest::newRow("handed over") << DesktopHelper::EndingAfter(0, 0) << QStringList();
}

void ViewerTest::mailClientAnswersAfterTheViewerClosed()
{
    QFETCH(QString, helper);
    QFETCH(QStringList, told);
    TestEnvironment env;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(env.AppFolder() + "/cache"));
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType) "
                  "VALUES ('00000003', '000001', 'Invoice', '00000003.jpg', 1)");
    QVERIFY(QImageWriter(env.DataFile("00000003.jpg"), "jpeg").write(Colour(30, 20)));
    const DesktopHelper mailer("xdg-email", helper);
    auto viewer = std::make_unique<frmDocView>();
    QVERIFY(viewer->LoadImage("00000003.jpg", false));
    // As soon as the window's event loop runs again, the viewer closes, and only then may
    // the mail program give up: a command that waited for it would see it hand over.
    QTimer::singleShot(0, [&] {
        viewer.reset();
        mailer.Release();
    });

    viewer->tbarView_ButtonClick(14);

    QVERIFY(viewer);
    QVERIFY(mailer.EndHandled());
    QVERIFY(!viewer);
    QCOMPARE(env.BoxTexts(), told);
    qunsetenv("XDG_CACHE_HOME");
}

void ViewerTest::previousAndNextImage()
{
    SampleWindow w;  // Contract (.doc), Invoice April (.jpg), Invoice March (.tif)
    w.main.tdbgrdVobix->SetRow(1);
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000003.jpg", false));
    viewer.tbarView_ButtonClick(17);
    QCOMPARE(w.main.tdbgrdVobix->Row(), 2);
    QCOMPARE(viewer.SavePath(), w.env.DataFile("00000001.tif"));
    QCOMPARE(w.env.notices, QStringList());

    // At the last row there is no next image: said, and the marks stay.
    Scribble(viewer, 200);
    const QImage marked = viewer.ImgEdtView->PageImage();
    viewer.tbarView_ButtonClick(17);
    QCOMPARE(w.main.tdbgrdVobix->Row(), 2);
    QCOMPARE(viewer.ImgEdtView->PageImage(), marked);
    QCOMPARE(w.env.notices, QStringList{"There is no next image."});
    QVERIFY(w.env.boxes.isEmpty());

    // The image before takes the marked one's place once they may go; before it stands only
    // a document that is no image: said, and the row and the image shown stay.
    w.env.notices.clear();
    w.env.answers.push_back(MsgResult::No);
    viewer.tbarView_ButtonClick(16);
    QCOMPARE(w.env.BoxTexts(), QStringList{kSaveMarksQuestion});
    w.env.boxes.clear();
    QCOMPARE(w.main.tdbgrdVobix->Row(), 1);
    QCOMPARE(viewer.SavePath(), w.env.DataFile("00000003.jpg"));
    const QImage shown = viewer.ImgEdtView->PageImage();
    viewer.tbarView_ButtonClick(16);
    QCOMPARE(w.main.tdbgrdVobix->Row(), 1);
    QCOMPARE(viewer.ImgEdtView->PageImage(), shown);
    QCOMPARE(w.env.notices, QStringList{"There is no previous image."});

    // At the first row, when that row is an image, the same: its marks stay.
    w.env.notices.clear();
    w.main.tdbgrdVobix_HeaderClick(1);
    w.main.tdbgrdVobix_HeaderClick(1);  // by name, descending: an image comes first
    w.main.tdbgrdVobix->SetRow(0);
    QCOMPARE(w.main.adatDocs->Value(0, "FileType").toInt(), 1);
    QVERIFY(viewer.LoadImage(w.main.adatDocs->Value(0, "FileName").toString(), false));
    Scribble(viewer, 120);
    const QImage firstMarked = viewer.ImgEdtView->PageImage();
    viewer.tbarView_ButtonClick(16);
    QCOMPARE(w.main.tdbgrdVobix->Row(), 0);
    QCOMPARE(viewer.ImgEdtView->PageImage(), firstMarked);
    QCOMPARE(w.env.notices, QStringList{"There is no previous image."});
    QVERIFY(w.env.boxes.isEmpty());
}

namespace {
// Folder 000002 listed in the main window's grid with two text files among its documents:
// Contract (.doc), Invoice April (.jpg), Invoice List (.txt), Invoice March (.tif), Invoice
// Notes (.txt), less those the test deleted.
void ListWithTextFiles(SampleWindow &w)
{
    for (const char *id : {"00000006", "00000007"})
        w.env.WriteDataFile(QString("%1.txt").arg(id), "notes");
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) VALUES "
                  "('00000006', '000002', 'Invoice List', '00000006.txt', 5, 5, 0), "
                  "('00000007', '000002', 'Invoice Notes', '00000007.txt', 5, 5, 0)");
    w.main.TreeViewClick(0, w.main.ptrvwVobix[0]->Find("000002F"));
}
}

void ViewerTest::adjacentImagePassesOverOtherKinds_data()
{
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<int>("button");  // 16 Previous Image, 17 Next Image
    QTest::addColumn<int>("toRow");
    QTest::addColumn<QString>("shown");  // the document shown afterwards
    QTest::addColumn<QString>("told");
    // Contract (.doc), Invoice April (.jpg), Invoice List (.txt), Invoice March (.tif),
    // Invoice Notes (.txt).
    QTest::newRow("Next Image over a text file") << 1 << 17 << 3 << "00000001.tif" << "";
    QTest::newRow("Previous Image over a text file") << 3 << 16 << 1 << "00000003.jpg" << "";
    QTest::newRow("Next Image with only a text file after")
        << 3 << 17 << 3 << "00000001.tif" << "There is no next image.";
    QTest::newRow("Previous Image with only a document that is no image before")
        << 1 << 16 << 1 << "00000003.jpg" << "There is no previous image.";
}

// Previous and Next Image step to the nearest image the way pressed, past the rows of other
// kinds, which the viewer cannot show; where none lies that way, they say so and the row, the
// image and its marks stay, unasked.
void ViewerTest::adjacentImagePassesOverOtherKinds()
{
    QFETCH(int, fromRow);
    QFETCH(int, button);
    QFETCH(int, toRow);
    QFETCH(QString, shown);
    QFETCH(QString, told);
    SampleWindow w;
    ListWithTextFiles(w);
    QCOMPARE(w.main.adatDocs->Value(2, "Name").toString(), QString("Invoice List"));
    w.main.tdbgrdVobix->SetRow(fromRow);
    const QString marked = w.main.adatDocs->Value(fromRow, "FileName").toString();
    frmDocView viewer;
    QVERIFY(viewer.LoadImage(marked, false));
    Scribble(viewer, 20);
    w.env.answers.push_back(MsgResult::No);

    viewer.tbarView_ButtonClick(button);

    const bool moved = toRow != fromRow;
    QCOMPARE(w.main.tdbgrdVobix->Row(), toRow);
    QCOMPARE(viewer.SavePath(), w.env.DataFile(shown));
    QCOMPARE(w.env.notices, told.isEmpty() ? QStringList() : QStringList{told});
    QCOMPARE(w.env.BoxTexts(), moved ? QStringList{kSaveMarksQuestion} : QStringList());
    QCOMPARE(viewer.ImgEdtView->ChangedPages().empty(), moved);
}

void ViewerTest::adjacentImageAsksAboutUnsavedMarks_data()
{
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<int>("button");  // 16 Previous Image, 17 Next Image
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<QString>("shown");  // the document shown afterwards
    const auto Yes = MsgResult::Yes, No = MsgResult::No, Cancel = MsgResult::Cancel;
    QTest::newRow("Next Image, Save") << 1 << 17 << Yes << true << true << 2 << "00000001.tif";
    QTest::newRow("Next Image, Discard") << 1 << 17 << No << true << false << 2 << "00000001.tif";
    QTest::newRow("Next Image, Cancel") << 1 << 17 << Cancel << true << false << 1 << "00000003.jpg";
    QTest::newRow("Previous Image, Save") << 2 << 16 << Yes << true << true << 1 << "00000003.jpg";
    QTest::newRow("Previous Image, Discard") << 2 << 16 << No << true << false << 1 << "00000003.jpg";
    QTest::newRow("Previous Image, Cancel") << 2 << 16 << Cancel << true << false << 2 << "00000001.tif";
}

// Previous and Next Image with marks not yet saved ask as closing does before the neighbour
// takes their place: Save saves and moves on, Discard moves on, Cancel stays with the marks.
void ViewerTest::adjacentImageAsksAboutUnsavedMarks()
{
    QFETCH(int, fromRow);
    QFETCH(int, button);
    QFETCH(MsgResult, answer);
    QFETCH(bool, asked);
    QFETCH(bool, saved);
    QFETCH(int, toRow);
    QFETCH(QString, shown);
    SampleWindow w;  // Contract (.doc), Invoice April (.jpg), Invoice March (.tif)
    w.main.tdbgrdVobix->SetRow(fromRow);
    const QString marked = w.main.adatDocs->Value(fromRow, "FileName").toString();
    frmDocView viewer;
    QVERIFY(viewer.LoadImage(marked, false));
    Scribble(viewer, 20);
    const QByteArray before = FileBytes(w.env.DataFile(marked));
    w.env.answers.push_back(answer);

    viewer.tbarView_ButtonClick(button);

    QCOMPARE(!w.env.boxes.isEmpty() && w.env.boxes[0].text == kSaveMarksQuestion &&
                 w.env.boxes[0].buttons == MsgButtons::YesNoCancel,
             asked);
    QCOMPARE(w.env.boxes.size(), asked ? 1 : 0);
    QCOMPARE(w.env.notices, saved ? QStringList{"Successfully saved the file."} : QStringList{});
    QCOMPARE(FileBytes(w.env.DataFile(marked)) != before, saved);
    QCOMPARE(w.main.tdbgrdVobix->Row(), toRow);
    QCOMPARE(viewer.SavePath(), w.env.DataFile(shown));
    // Whatever stays on screen keeps its marks.
    QCOMPARE(!viewer.ImgEdtView->ChangedPages().empty(), shown == marked);
}

void ViewerTest::adjacentImageWithNoRowCurrent_data()
{
    QTest::addColumn<bool>("imagesListed");
    QTest::addColumn<int>("button");  // 16 Previous Image, 17 Next Image
    QTest::addColumn<int>("toRow");
    QTest::addColumn<QString>("shown");  // the document shown afterwards
    QTest::addColumn<QString>("told");
    QTest::newRow("Next Image: the first image") << true << 17 << 1 << "00000003.jpg" << "";
    QTest::newRow("Previous Image: the last image") << true << 16 << 3 << "00000001.tif" << "";
    QTest::newRow("Next Image, no image listed") << false << 17 << -1 << "00000004.tif" << "There is no next image.";
    QTest::newRow("Previous Image, no image listed")
        << false << 16 << -1 << "00000004.tif" << "There is no previous image.";
}

// With no row of the grid current, Next Image shows the first image listed and Previous Image
// the last; only a list without images has none to show.
void ViewerTest::adjacentImageWithNoRowCurrent()
{
    QFETCH(bool, imagesListed);
    QFETCH(int, button);
    QFETCH(int, toRow);
    QFETCH(QString, shown);
    QFETCH(QString, told);
    SampleWindow w;
    if (!imagesListed)
        gcnDB.Execute("UPDATE Document SET Del=1 WHERE FolderID='000002' AND FileType=1");
    ListWithTextFiles(w);
    w.main.tdbgrdVobix->SetRow(-1);
    frmDocView viewer;
    // The binned invoice, opened from the recycle bin.
    QVERIFY(viewer.LoadImage("00000004.tif", false));

    viewer.tbarView_ButtonClick(button);

    QCOMPARE(w.main.tdbgrdVobix->Row(), toRow);
    QCOMPARE(viewer.SavePath(), w.env.DataFile(shown));
    QCOMPARE(w.env.notices, told.isEmpty() ? QStringList() : QStringList{told});
    QVERIFY(w.env.boxes.isEmpty());
}

namespace {
// What another program changes in folder 000002 (Contract, Invoice April, Invoice March)
// while the viewer shows one of its images.
const QString kAgreementFiledFirst =
    "INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) VALUES "
    "('00000006', '000002', 'Agreement', '00000006.txt', 5, 5, 0)";
const QString kContractDeleted = "UPDATE Document SET Del=1 WHERE DocumentID='00000002'";

// Shows the document of a row of folder 000002 with marks drawn on it, while another
// program runs a statement on the same database; false when the document cannot be shown.
bool MarkWhileOthersChange(SampleWindow &w, frmDocView &viewer, int row, const QString &othersChange)
{
    w.env.WriteDataFile("00000006.txt", "notes");
    w.main.tdbgrdVobix->SetRow(row);
    if (!viewer.LoadImage(w.main.adatDocs->Value(row, "FileName").toString(), false))
        return false;
    Scribble(viewer, 20);
    Connection other;
    ConnectDatabase(other);
    other.Execute(othersChange);
    return true;
}
}

void ViewerTest::saveKeepsTheGridOnTheSavedDocument_data()
{
    QTest::addColumn<QString>("othersChange");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("current");  // the name of the grid's current document afterwards
    // Contract (.doc), Invoice April (.jpg), Invoice March (.tif); Invoice April saved.
    QTest::newRow("a document filed above it") << kAgreementFiledFirst << 2 << "Invoice April";
    QTest::newRow("a document removed above it") << kContractDeleted << 0 << "Invoice April";
    QTest::newRow("the saved document removed: its row number stays")
        << "UPDATE Document SET Del=1 WHERE DocumentID='00000003'" << 1 << "Invoice March";
}

// The Save lists the main window's grid again, with what another program changed meanwhile:
// its current row stays on the saved document wherever that is listed now.
void ViewerTest::saveKeepsTheGridOnTheSavedDocument()
{
    QFETCH(QString, othersChange);
    QFETCH(int, row);
    QFETCH(QString, current);
    SampleWindow w;
    frmDocView viewer;
    QVERIFY(MarkWhileOthersChange(w, viewer, 1, othersChange));

    viewer.tbarView_ButtonClick(1);

    QVERIFY(w.env.boxes.isEmpty());
    QCOMPARE(w.env.notices, QStringList{"Successfully saved the file."});
    QCOMPARE(w.main.tdbgrdVobix->Row(), row);
    QCOMPARE(w.main.adatDocs->Value(row, "Name").toString(), current);
    QCOMPARE(w.main.lblVobix[8]->text(), QString("%1 of %2").arg(row + 1).arg(w.main.adatDocs->RecordCount()));
}

void ViewerTest::adjacentImageIsLookedForAfterTheSave_data()
{
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<int>("button");  // 16 Previous Image, 17 Next Image
    QTest::addColumn<QString>("othersChange");  // run by another program while the marks are drawn
    QTest::addColumn<int>("toRow");
    QTest::addColumn<QString>("shown");  // the document shown afterwards
    QTest::addColumn<QStringList>("told");
    const QString saved = "Successfully saved the file.";
    // Contract (.doc), Invoice April (.jpg), Invoice March (.tif).
    QTest::newRow("Next Image, a text file filed before the next image")
        << 1 << 17
        << "INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) VALUES "
           "('00000006', '000002', 'Invoice List', '00000006.txt', 5, 5, 0)"
        << 3 << "00000001.tif" << QStringList{saved};
    QTest::newRow("Next Image, the next image deleted")
        << 1 << 17 << "UPDATE Document SET Del=1 WHERE DocumentID='00000001'" << 1 << "00000003.jpg"
        << QStringList{saved, "There is no next image."};
    QTest::newRow("Previous Image, a document filed above")
        << 2 << 16 << kAgreementFiledFirst << 2 << "00000003.jpg" << QStringList{saved};
    QTest::newRow("Previous Image, a document removed above")
        << 2 << 16 << kContractDeleted << 0 << "00000003.jpg" << QStringList{saved};
}

// The Save that Previous or Next Image asks for lists the grid again, with what another
// program changed meanwhile: the image is the one the grid lists after the Save, next to
// the saved document.
void ViewerTest::adjacentImageIsLookedForAfterTheSave()
{
    QFETCH(int, fromRow);
    QFETCH(int, button);
    QFETCH(QString, othersChange);
    QFETCH(int, toRow);
    QFETCH(QString, shown);
    QFETCH(QStringList, told);
    SampleWindow w;
    frmDocView viewer;
    QVERIFY(MarkWhileOthersChange(w, viewer, fromRow, othersChange));
    w.env.answers.push_back(MsgResult::Yes);

    viewer.tbarView_ButtonClick(button);

    QCOMPARE(w.env.BoxTexts(), QStringList{kSaveMarksQuestion});
    QCOMPARE(w.env.notices, told);
    QCOMPARE(w.main.tdbgrdVobix->Row(), toRow);
    QCOMPARE(viewer.SavePath(), w.env.DataFile(shown));
}

void ViewerTest::openedFromGridThumbnailAndHeldScan()
{
    SampleWindow w;
    QStringList shown;
    auto closeViewer = [&shown] {
        return WhenModalShown([&shown](QWidget *modal) {
            if (auto *viewer = qobject_cast<frmDocView *>(modal))
                shown << QFileInfo(viewer->SavePath()).fileName() + " " + viewer->txtView[0]->text();
            modal->close();
        });
    };
    // The grid's View/Run on the image row.
    w.main.tdbgrdVobix->SetRow(2);
    {
        const auto watch = closeViewer();
        w.main.cmdTBarBtns_Click(9);
    }
    // The thumbnail of the same row.
    {
        const auto watch = closeViewer();
        w.main.imgCtrlMain_DoubleClick();
    }
    // A held JPEG scan filed under a ".tif" name.
    QFile::remove(w.env.DataFile("z1.tif"));
    QVERIFY(QImageWriter(w.env.DataFile("z1.tif"), "jpeg").write(Colour(50, 50)));
    w.main.ptrvwVobix[0]->SelectNode("1OH");
    {
        const auto watch = closeViewer();
        w.main.mnuPUView->trigger();
    }
    QCOMPARE(shown, (QStringList{"00000001.tif 1/1", "00000001.tif 1/1", "z1.tif 1/1"}));
    QVERIFY(w.env.openedUrls.isEmpty());

    // A thumbnail whose file can no longer be read: the viewer's failure, then the thumbnail's.
    QFile::remove(w.env.DataFile("00000001.tif"));
    w.main.imgCtrlMain_DoubleClick();
    QCOMPARE(w.env.BoxTexts(), (QStringList{"Error: 53 Failed to load the image.", "Failed to display the image."}));
}

void ViewerTest::storedNamesReachNoOtherFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../outside.tif";
    QTest::newRow("absolute path") << "/etc/outside.tif";
    QTest::newRow("sub-folder") << "a/b.tif";
    QTest::newRow("the database's journal") << "vobix.DB-wal";
}

// A crafted row's FileName, with a real image where the name leads when joined to the data
// folder unchecked: the viewer, its Save, the thumbnail and the commands reach none of it.
void ViewerTest::storedNamesReachNoOtherFile()
{
    QFETCH(QString, name);
    TestEnvironment env;
    const QString reached = QDir::cleanPath(env.DataFile(name));
    QVERIFY(QDir().mkpath(QFileInfo(reached).absolutePath()));
    QCOMPARE(WriteImageFile(reached, {Colour(40, 30)}, "tiff", {}).error, 0);
    QFile original(reached);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Bilevel(60, 40)}, "tiff", {}).error, 0);
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) VALUES "
                  "('00000002', '000001', 'Crafted', '" + name + "', 1, 1, 0)");

    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    Scribble(viewer, 10);
    env.answers.push_back(MsgResult::No);
    QVERIFY(!viewer.LoadImage(name, false));
    QCOMPARE(env.BoxTexts(), QStringList({kSaveMarksQuestion, "Error: 53 Failed to load the image."}));
    viewer.tbarView_ButtonClick(1);
    QCOMPARE(viewer.SavePath(), env.DataFile("00000001.tif"));

    ImageControl thumbnail;
    QVERIFY(!LoadImageFile(name, &thumbnail, false));
    env.boxes.clear();
    QCOMPARE(ExistingDataFile(name), QString());
    {
        const auto watch = WhenModalShown([](QWidget *modal) { modal->close(); });
        OpenStoredFile(name, false, OpenedFrom::Command);
        QVERIFY(!watch->Acted());
    }
    QVERIFY(env.openedUrls.isEmpty());
    QCOMPARE(env.BoxTexts(), QStringList(2, "The document's file is missing from the data folder."));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), bytes);
}

QTEST_MAIN(ViewerTest)
#include "tst_viewer.moc"
