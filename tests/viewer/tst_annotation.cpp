// Annotations checked by their pixels, the palette and its thickness dialog, and printing
// to PDF with the print-size rule.
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "platform/ImageControl.h"
#include "platform/ImageFiles.h"
#include "viewer/Draw.h"
#include "viewer/PrintSize.h"
#include "viewer/frmDocView.h"
#include "viewer/frmDraw.h"
#include "viewer/frmLTBS.h"
#include "viewer/frmPrint.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include "platform/PictureButton.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);

// White paper with a black band of "text" across rows 20 to 29.
ImageControl *Paper(QObject *owner)
{
    auto *control = new ImageControl;
    control->setParent(nullptr);
    QObject::connect(owner, &QObject::destroyed, control, &QObject::deleteLater);
    QImage page(100, 60, QImage::Format_Mono);
    page.setColorTable({kWhite, kBlack});
    page.fill(0);
    for (int y = 20; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            page.setPixel(x, y, 1);
    control->SetDocument(QStringLiteral("paper.tif"), ImageFileContent{"tiff", {page}, 0});
    return control;
}

int PdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

QImage Pages(int width, int height)
{
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
}

// The bounding rectangle of a page's pixels that are not white paper; empty on a blank page.
QRect InkOf(const QImage &page)
{
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) != kWhite)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

constexpr int kScanWidth = 600, kScanHeight = 400;

// The viewer shown on a filed two-page scan of blank paper, worked with the mouse and keys
// as a user does.
struct ScanInViewer {
    ScanInViewer()
    {
        QImage blank(kScanWidth, kScanHeight, QImage::Format_Mono);
        blank.setColorTable({kWhite, kBlack});
        blank.fill(0);
        SetImageResolution(blank, 200);
        written = WriteImageFile(env.DataFile("00000001.tif"), {blank, blank}, "tiff", {TiffCompression::Group3, 75}).error == 0;
        gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) VALUES "
                      "('00000001', '000001', 'Scan', '00000001.tif', 1, 1, 0)");
        viewer.show();
        viewer.activateWindow();
        loaded = written && viewer.LoadImage("00000001.tif", false) && QTest::qWaitForWindowActive(&viewer);
    }

    void Click(int button)
    {
        QTest::mouseClick(viewer.tbarView->widgetForAction(viewer.tbarViewButtons[std::size_t(button)]), Qt::LeftButton);
    }
    // Edit Image, then the palette's tool button.
    bool PickTool(int index)
    {
        const auto watch = WhenModalShown([index](QWidget *modal) {
            if (auto *palette = qobject_cast<frmDraw *>(modal))
                QTest::mouseClick(palette->cmdDraw[std::size_t(index)], Qt::LeftButton);
        });
        Click(13);
        return watch->Acted();
    }
    QPoint OnScreen(const QPointF &pagePoint) const { return viewer.ImgEdtView->FromImage(pagePoint).toPoint(); }
    // A drag with the left button from one page point to another.
    void Drag(const QPointF &from, const QPointF &to)
    {
        QWidget *view = viewer.ImgEdtView->viewport();
        QTest::mousePress(view, Qt::LeftButton, {}, OnScreen(from));
        QTest::mouseMove(view, OnScreen((from + to) / 2));
        QTest::mouseMove(view, OnScreen(to));
        QTest::mouseRelease(view, Qt::LeftButton, {}, OnScreen(to));
    }
    // A note typed into a box dragged with the text tool, then a click on the page elsewhere.
    void LeaveNoteUnplaced(const QRectF &box)
    {
        Drag(box.topLeft(), box.bottomRight());
        QTest::keyClicks(viewer.Tx, QStringLiteral("Approved"));
        QTest::mouseClick(viewer.ImgEdtView->viewport(), Qt::LeftButton, {}, OnScreen({kScanWidth - 20, kScanHeight - 20}));
    }
    // Save from the toolbar: the saved file's pages when Save reported its success alone and
    // left no note box shown; none otherwise.
    std::vector<QImage> Save()
    {
        Click(1);
        if (env.notices != QStringList{"Successfully saved the file."} || !env.boxes.isEmpty() || viewer.Tx->isVisible())
            return {};
        return ReadImageFile(env.DataFile("00000001.tif")).pages;
    }

    TestEnvironment env;
    frmDocView viewer;
    bool written = false;
    bool loaded = false;
};
}

class AnnotationTest : public QObject {
    Q_OBJECT
private slots:
    void highlighterKeepsTextBlack();
    void rubberLineRemovesItself();
    void ellipseAndRectangleByBackStyle_data();
    void ellipseAndRectangleByBackStyle();
    void rectangleToolsOutlineAndFill_data();
    void rectangleToolsOutlineAndFill();
    void textWrapsInItsRectangle();
    void fontHeights_data();
    void fontHeights();
    void paletteAndThicknessDialog();
    void textToolThroughTheViewer();
    void noteKeepsAllItsText_data();
    void noteKeepsAllItsText();
    void noteLeftUnplacedIsPlaced_data();
    void noteLeftUnplacedIsPlaced();
    void noteSavedWhenOtherPagesHoldTheRoom();
    void noteBoxFollowsThePage();
    void emptyNoteBoxLeavesThePageAsItWas();
    void printSize_data();
    void printSize();
    void printToPdf();
    void lettersInThePercentageSendNothing();
};

void AnnotationTest::highlighterKeepsTextBlack()
{
    ImageControl *paper = Paper(this);
    Draw draw;
    draw.hDC = paper;
    draw.Transparent = true;
    draw.LineThickness = 3;
    draw.DrawLineStart(10, 15);
    QVERIFY(draw.DrawLineEnd(10, 35, true));
    const QImage &page = paper->Image();
    QCOMPARE(page.pixel(10, 16), kYellow);  // white paper turns yellow
    QCOMPARE(page.pixel(10, 25), kBlack);   // black text stays black
    QCOMPARE(page.pixel(30, 16), kWhite);

    // The same line without the highlighter covers the text.
    draw.Transparent = false;
    draw.DrawLineStart(50, 15);
    QVERIFY(draw.DrawLineEnd(50, 35, true));
    QCOMPARE(page.pixel(50, 25), kYellow);
}

void AnnotationTest::rubberLineRemovesItself()
{
    ImageControl *paper = Paper(this);
    const QImage before = paper->Image().convertToFormat(QImage::Format_RGB32);
    Draw draw;
    draw.hDC = paper;
    draw.LineThickness = 2;
    draw.DrawLineStart(5, 5);
    for (const QPoint &to : {QPoint(90, 50), QPoint(40, 55), QPoint(70, 10)}) {
        QVERIFY(draw.DrawLineMove(to.x(), to.y()));
        QVERIFY(paper->Image() != before);  // the rubber line shows
    }
    // Released at a point the rubber line never reached: only the final line remains.
    QVERIFY(draw.DrawLineEnd(60, 45, false));
    QImage expected = before;
    {
        QPainter painter(&expected);
        painter.setPen(QPen(QColor(kYellow), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPoint(5, 5), QPoint(60, 45));
    }
    QCOMPARE(paper->Image(), expected);
}

void AnnotationTest::ellipseAndRectangleByBackStyle_data()
{
    QTest::addColumn<bool>("fill");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QRgb>("rectangleInside");  // centre of the rectangle, over white paper
    QTest::addColumn<QRgb>("ellipseOverText");  // centre of the ellipse, over the black band
    QTest::newRow("fill") << true << false << kYellow << kYellow;
    QTest::newRow("transparent") << false << true << kWhite << kBlack;
    QTest::newRow("filled rectangle, transparent") << true << true << kYellow << kBlack;
}

void AnnotationTest::ellipseAndRectangleByBackStyle()
{
    QFETCH(bool, fill);
    QFETCH(bool, transparent);
    QFETCH(QRgb, rectangleInside);
    QFETCH(QRgb, ellipseOverText);
    ImageControl *paper = Paper(this);
    Draw draw;
    draw.hDC = paper;
    draw.Transparent = transparent;
    QVERIFY(draw.DrawRect(5, 2, 40, 16, fill));
    QVERIFY(draw.DrawEllipse(60, 10, 90, 40));
    const QImage &page = paper->Image();
    QCOMPARE(page.pixel(20, 9), rectangleInside);
    QCOMPARE(page.pixel(5, 9), kYellow);  // the outline
    QCOMPARE(page.pixel(75, 25), ellipseOverText);
    QCOMPARE(page.pixel(75, 12), kYellow);  // inside the ellipse over white paper
    QCOMPARE(page.pixel(61, 11), kWhite);   // outside its curve
}

void AnnotationTest::rectangleToolsOutlineAndFill_data()
{
    QTest::addColumn<QList<int>>("toolsPicked");
    QTest::addColumn<QRgb>("inside");
    QTest::newRow("rectangle") << QList<int>{2} << kWhite;
    QTest::newRow("filled rectangle") << QList<int>{3} << kYellow;
    QTest::newRow("rectangle after the filled one") << QList<int>{3, 2} << kWhite;
    QTest::newRow("filled rectangle after the plain one") << QList<int>{2, 3} << kYellow;
}

// A rectangle dragged with the palette's rectangle tool is an outline; with the filled
// rectangle tool it is filled.
void AnnotationTest::rectangleToolsOutlineAndFill()
{
    QFETCH(QList<int>, toolsPicked);
    QFETCH(QRgb, inside);
    ScanInViewer s;
    QVERIFY(s.loaded);
    for (const int tool : toolsPicked)
        QVERIFY(s.PickTool(tool));
    s.Drag(QPointF(100, 100), QPointF(300, 200));
    const QImage &page = s.viewer.ImgEdtView->Image();
    // The drag reaches the page through the screen: its corners may round a pixel away.
    const QRect ink = InkOf(page);
    QVERIFY2((ink.topLeft() - QPoint(100, 100)).manhattanLength() <= 2 &&
                 (ink.bottomRight() - QPoint(300, 200)).manhattanLength() <= 2,
             qPrintable(QStringLiteral("ink at %1,%2 to %3,%4")
                            .arg(ink.left()).arg(ink.top()).arg(ink.right()).arg(ink.bottom())));
    const QPoint middle = ink.center();
    for (const QPoint &edge : {QPoint(ink.left(), middle.y()), QPoint(ink.right(), middle.y()),
                               QPoint(middle.x(), ink.top()), QPoint(middle.x(), ink.bottom())})
        QCOMPARE(page.pixel(edge), kYellow);
    QCOMPARE(page.pixel(middle), inside);
}

void AnnotationTest::textWrapsInItsRectangle()
{
    ImageControl *paper = Paper(this);
    QImage white = Pages(300, 200);
    paper->SetPageImage(white);
    Draw draw;
    draw.hDC = paper;
    draw.Color = Qt::blue;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    draw.SetFont(font);
    QVERIFY(draw.DrawTheText(10, 10, 120, 190, QStringLiteral("Paid in full — zahlbar ✓ twice")));
    // Ink in the rectangle on at least two separate lines, none outside it.
    QList<int> inkedRows;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (paper->Image().pixel(x, y) != kWhite) {
                QVERIFY2(x >= 10 && x <= 121 && y >= 10, "ink outside the rectangle");
                QCOMPARE(QColor(paper->Image().pixel(x, y)).blue() > 0, true);
                if (inkedRows.isEmpty() || inkedRows.last() != y)
                    inkedRows << y;
            }
    QVERIFY(!inkedRows.isEmpty());
    int bands = 1;
    for (int i = 1; i < inkedRows.size(); ++i)
        if (inkedRows[i] > inkedRows[i - 1] + 1)
            ++bands;
    QVERIFY(bands >= 2);
}

void AnnotationTest::fontHeights_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("weight");
    QTest::newRow("Arial 12 bold") << 12.0 << true << 21 << 800;
    QTest::newRow("21.75 bold, the text box's") << 21.75 << true << 38 << 800;
    QTest::newRow("10 regular") << 10.0 << false << 18 << 400;  // 17.5 to the even neighbour
}

void AnnotationTest::fontHeights()
{
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(int, height);
    QFETCH(int, weight);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    Draw draw;
    draw.SetFont(font);
    QCOMPARE(draw.FontHeight(), height);
    QCOMPARE(draw.FontWeight(), weight);

    // The text drawn is about that tall in page pixels.
    ImageControl *paper = Paper(this);
    paper->SetPageImage(Pages(200, 100));
    draw.hDC = paper;
    draw.Color = Qt::black;
    QVERIFY(draw.DrawTheText(0, 0, 200, 100, QStringLiteral("H")));
    int top = 100, bottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (paper->Image().pixel(x, y) != kWhite) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    QVERIFY(bottom - top + 1 > height / 2 && bottom - top + 1 <= height);
}

void AnnotationTest::paletteAndThicknessDialog()
{
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Pages(100, 60)}, "tiff", {}).error, 0);
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    QCOMPARE(viewer.Tool(), 0);

    // Picking a tool sets it and closes the palette; the pointer only releases itself.
    frmDraw palette(&viewer);
    palette.cmdDraw[6]->setChecked(true);
    QVERIFY(!palette.cmdDraw[6]->isChecked());
    palette.cmdDraw[4]->setChecked(true);
    QCOMPARE(viewer.Tool(), 3);
    QVERIFY(viewer.ImgEdtView->RectSelection());
    palette.PreparePopup(5);
    QVERIFY(palette.mnuPUFont->isVisible());
    palette.PreparePopup(2);
    QVERIFY(!palette.mnuPUFont->isVisible());

    // Thickness and back style: OK passes the dialog's values, Cancel the palette's own.
    palette.iLineThickness = 1;
    palette.bFill = true;
    auto watch = WhenModalShown([](QWidget *modal) {
        auto *dialog = qobject_cast<frmLTBS *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->sldrLTBS->value(), 1);
        QVERIFY(dialog->optLTBS[0]->isChecked());
        dialog->sldrLTBS->setValue(6);
        dialog->optLTBS[1]->setChecked(true);
        dialog->cmdLTBS_Click(0);
    });
    palette.mnuPULTBS_Click();
    QCOMPARE(viewer.DrawingTools().LineThickness, 6);
    QVERIFY(viewer.DrawingTools().Transparent);
    QVERIFY(!viewer.DrawingTools().Fill);
    watch = WhenModalShown([](QWidget *modal) {
        auto *dialog = qobject_cast<frmLTBS *>(modal);
        dialog->sldrLTBS->setValue(9);
        dialog->cmdLTBS_Click(1);
    });
    palette.mnuPULTBS_Click();
    QCOMPARE(viewer.DrawingTools().LineThickness, 6);

    // The filled rectangle tool sets Fill, which then stays for the rectangle tool.
    viewer.SetRect(true);
    QVERIFY(viewer.DrawingTools().Fill);
    viewer.SetRect(false);
    QVERIFY(viewer.DrawingTools().Fill);
    // Each new document starts with fill and thickness 1.
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    QCOMPARE(viewer.DrawingTools().LineThickness, 1);
    QVERIFY(viewer.DrawingTools().Fill && !viewer.DrawingTools().Transparent);
}

void AnnotationTest::textToolThroughTheViewer()
{
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Pages(400, 300)}, "tiff", {}).error, 0);
    frmDocView viewer;
    viewer.show();
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    viewer.SetText();
    viewer.SetDrawColor(Qt::red);
    viewer.ImgEdtView_RegionSelected(20, 20, 300, 200);
    QVERIFY(viewer.Tx->isVisible());
    viewer.ImgEdtView_RegionSelected(0, 0, 10, 10);  // ignored while a text is pending
    viewer.Tx->setPlainText(QStringLiteral("Überwiesen"));
    QTest::keyClick(viewer.Tx, Qt::Key_Return);
    QVERIFY(!viewer.Tx->isVisible());
    bool red = false;
    for (int y = 20; y < 200 && !red; ++y)
        for (int x = 20; x < 300 && !red; ++x)
            red = viewer.ImgEdtView->Image().pixel(x, y) == qRgb(255, 0, 0);
    QVERIFY(red);
    QCOMPARE(viewer.ImgEdtView->Image().pixel(5, 5), kWhite);
}

void AnnotationTest::noteKeepsAllItsText_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("a click") << QPointF(40, 60) << QPointF(40, 60);
    QTest::newRow("a box lower than its text") << QPointF(40, 60) << QPointF(300, 70);
}

// A note begun with a click, or in a box dragged too small for what is then typed, keeps
// every word typed: it is placed from the click (to the page's edge) or in the box's width,
// wrapped and as far down as it goes, as it would be in a box dragged large enough.
void AnnotationTest::noteKeepsAllItsText()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    ScanInViewer s;
    QVERIFY(s.loaded);
    QVERIFY(s.PickTool(5));
    QRectF selected;
    QObject::connect(s.viewer.ImgEdtView, &ImageControl::RegionSelected, &s.viewer,
                     [&](double left, double top, double right, double bottom) { selected = {QPointF(left, top), QPointF(right, bottom)}; });
    if (from == to)
        QTest::mouseClick(s.viewer.ImgEdtView->viewport(), Qt::LeftButton, {}, s.OnScreen(from));
    else
        s.Drag(from, to);
    QVERIFY(s.viewer.Tx->isVisible());
    const QString text = QStringLiteral("Approved for payment by the accounts office in March");
    QTest::keyClicks(s.viewer.Tx, text);
    QTest::keyClick(s.viewer.Tx, Qt::Key_Return);
    QVERIFY(!s.viewer.Tx->isVisible());
    QVERIFY(s.env.boxes.isEmpty());

    // The same note in a box from the same corner, of the same width, to the page's foot.
    ImageControl *reference = Paper(this);
    QImage blank(kScanWidth, kScanHeight, QImage::Format_Mono);
    blank.setColorTable({kWhite, kBlack});
    blank.fill(0);
    reference->SetPageImage(blank);
    Draw draw = s.viewer.DrawingTools();
    draw.hDC = reference;
    const double right = from == to ? kScanWidth : selected.right();
    QVERIFY(draw.DrawTheText(selected.left(), selected.top(), right, kScanHeight, text));
    const QRect ink = InkOf(reference->Image());
    QVERIFY2(ink.height() > draw.FontHeight() * 3 / 2 && ink.height() > selected.height(),
             "the text takes more than a line and more than the box");
    QCOMPARE(InkOf(s.viewer.ImgEdtView->Image()), ink);
    QCOMPARE(s.viewer.ImgEdtView->Image().copy(ink), reference->Image().copy(ink));
}

void AnnotationTest::noteLeftUnplacedIsPlaced_data()
{
    QTest::addColumn<QString>("then");
    // Where the note's ink must lie on saved page 1: in its box, or where Rotate Left (a
    // quarter turn anticlockwise) takes the box, (x, y) to (y, width - 1 - x).
    QTest::addColumn<QRect>("inkWithin");
    const QRect box(20, 20, 281, 131);
    const QRect turned(box.top(), kScanWidth - 1 - box.right(), box.height(), box.width());
    QTest::newRow("Save") << "" << box;
    QTest::newRow("Next Page") << "next page" << box;
    QTest::newRow("Enter after the click") << "enter" << box;
    QTest::newRow("Rotate Left") << "rotate" << turned;
    QTest::newRow("Print") << "print" << box;
}

// A note typed into its box and left there by a click elsewhere is placed as Enter places
// it, before what would otherwise leave it out, and then saved with the page.
void AnnotationTest::noteLeftUnplacedIsPlaced()
{
    QFETCH(QString, then);
    QFETCH(QRect, inkWithin);
    ScanInViewer s;
    QVERIFY(s.loaded);
    QVERIFY(s.PickTool(5));
    s.LeaveNoteUnplaced(QRectF(20, 20, 280, 130));
    QVERIFY(s.viewer.Tx->isVisible());
    QVERIFY(!s.viewer.Tx->hasFocus());
    QVERIFY(InkOf(s.viewer.ImgEdtView->Image()).isEmpty());  // still only typed, not placed

    if (then == "next page") {
        s.Click(12);
        QCOMPARE(s.viewer.txtView[0]->text(), QString("2/2"));
        QVERIFY(!s.viewer.Tx->isVisible());  // no box over the next page
        QVERIFY(InkOf(s.viewer.ImgEdtView->Image()).isEmpty());
        QVERIFY(!InkOf(s.viewer.ImgEdtView->PageImageAt(0)).isEmpty());
    } else if (then == "enter") {
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &s.viewer, Qt::Key_Return);
        QVERIFY(!s.viewer.Tx->isVisible());
    } else if (then == "rotate") {
        s.Click(7);
        QVERIFY(!s.viewer.Tx->isVisible());
    } else if (then == "print") {
        bool notePrinted = false;
        const auto watch = WhenModalShown([&](QWidget *modal) {
            notePrinted = !InkOf(s.viewer.ImgEdtView->Image()).isEmpty();
            modal->close();
        });
        s.Click(15);
        QVERIFY(watch->Acted());
        QVERIFY(notePrinted);
    }
    const std::vector<QImage> saved = s.Save();
    QCOMPARE(saved.size(), std::size_t(2));
    const QRect ink = InkOf(saved[0]);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(inkWithin.adjusted(-2, -2, 2, 2).contains(ink), "the note lies outside its box");
    QVERIFY(InkOf(saved[1]).isEmpty());
}

// With the pages drawn on holding all the room there is, a note on a further page cannot be
// drawn until they are saved: Save writes them first and then the note, and reports once.
void AnnotationTest::noteSavedWhenOtherPagesHoldTheRoom()
{
    ScanInViewer s;
    QVERIFY(s.loaded);
    // Room for one page drawn on in 32-bit colour, not for two.
    s.viewer.ImgEdtView->SetHeldBudget(qint64(kScanWidth) * kScanHeight * 4 * 3 / 2);
    s.Drag({30, 300}, {400, 300});  // the freehand tool, as the viewer opens
    QVERIFY(!InkOf(s.viewer.ImgEdtView->Image()).isEmpty());
    s.Click(12);
    QVERIFY(s.PickTool(5));
    s.LeaveNoteUnplaced(QRectF(20, 20, 280, 130));
    const std::vector<QImage> saved = s.Save();
    QCOMPARE(saved.size(), std::size_t(2));
    QVERIFY(QRect(28, 296, 375, 9).contains(InkOf(saved[0])));
    QVERIFY(QRect(18, 18, 285, 135).contains(InkOf(saved[1])));
    QVERIFY(!InkOf(saved[1]).isEmpty());
}

// Zoomed or scrolled, the box of a note being typed stays over the rectangle it was dragged
// on, where the note will be placed.
void AnnotationTest::noteBoxFollowsThePage()
{
    ScanInViewer s;
    QVERIFY(s.loaded);
    QVERIFY(s.PickTool(5));
    const QRectF box(200, 150, 150, 80);
    s.Drag(box.topLeft(), box.bottomRight());
    QVERIFY(s.viewer.Tx->isVisible());
    const auto boxOnScreen = [&] { return QRect(s.OnScreen(box.topLeft()), s.OnScreen(box.bottomRight())); };
    const auto near = [](const QRect &a, const QRect &b) {
        return (a.topLeft() - b.topLeft()).manhattanLength() <= 2 &&
               (a.bottomRight() - b.bottomRight()).manhattanLength() <= 4;
    };
    QVERIFY(near(s.viewer.Tx->geometry(), boxOnScreen()));
    const QRect before = s.viewer.Tx->geometry();
    for (int i = 0; i < 10; ++i)
        s.Click(2);  // Zoom In, till the page outgrows the view
    QVERIFY(s.viewer.ImgEdtView->horizontalScrollBar()->maximum() > 0);
    QVERIFY(s.viewer.Tx->geometry() != before);
    QVERIFY(near(s.viewer.Tx->geometry(), boxOnScreen()));
    s.viewer.ImgEdtView->horizontalScrollBar()->setValue(s.viewer.ImgEdtView->horizontalScrollBar()->maximum());
    QVERIFY(near(s.viewer.Tx->geometry(), boxOnScreen()));
}

// A box left empty has nothing to place: paging on closes it and the page counts as unchanged.
void AnnotationTest::emptyNoteBoxLeavesThePageAsItWas()
{
    ScanInViewer s;
    QVERIFY(s.loaded);
    QVERIFY(s.PickTool(5));
    s.Drag({20, 20}, {300, 150});
    QVERIFY(s.viewer.Tx->isVisible());
    s.Click(12);
    QVERIFY(!s.viewer.Tx->isVisible());
    QVERIFY(s.viewer.ImgEdtView->ChangedPages().empty());
}

void AnnotationTest::printSize_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QSizeF>("expected");  // twips
    const QSize letter(2550, 3300);        // 8.5 x 11 inches at 300 dpi
    QTest::newRow("don't scale") << int(PrintScale::NoScale) << "100" << letter << QSizeF(12240, 15840);
    QTest::newRow("50 percent") << int(PrintScale::Percent) << "50" << letter << QSizeF(6120, 7920);
    QTest::newRow("0 percent") << int(PrintScale::Percent) << "0" << letter << QSizeF(0, 0);
    // Printable area 11520 x 14400: a small image grows until its width or height meets it.
    QTest::newRow("fit small portrait") << int(PrintScale::FitToPage) << "x" << QSize(300, 300) << QSizeF(11520, 11520);
    QTest::newRow("fit landscape") << int(PrintScale::FitToPage) << "" << QSize(600, 300) << QSizeF(11520, 5760);
    QTest::newRow("fit tall") << int(PrintScale::FitToPage) << "" << QSize(300, 900) << QSizeF(4800, 14400);
}

void AnnotationTest::printSize()
{
    QFETCH(int, scale);
    QFETCH(QString, percent);
    QFETCH(QSize, pixels);
    QFETCH(QSizeF, expected);
    const std::optional<QSizeF> size = PrintSize(PrintScale(scale), QSizeF(11520, 14400), pixels, 300, percent);
    QVERIFY(size);
    QCOMPARE(*size, expected);
    QVERIFY(!PrintSize(PrintScale::Percent, QSizeF(11520, 14400), pixels, 300, "5o"));
    // Centred, whole twips across however wide the paper (no 16-bit limit).
    const QRectF wide = CentredOnPage(QSizeF(70001, 1000), QSizeF(1000, 500));
    QCOMPARE(wide.center().x(), 35000.0);
    QCOMPARE(wide.top(), 250.0);
    QCOMPARE(InchesText(0.5), QString(".50"));
    QCOMPARE(InchesText(8.5), QString("8.50"));
}

void AnnotationTest::printToPdf()
{
    TestEnvironment env;
    std::vector<QImage> pages;
    for (int i = 0; i < 3; ++i)
        pages.push_back(Pages(2550, 3300));
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), pages, "tiff", {}).error, 0);
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    viewer.tbarView_ButtonClick(12);
    viewer.tbarView_ButtonClick(12);
    viewer.ImgEdtView_MouseDown(100, 100);
    viewer.ImgEdtView_MouseUp(900, 100);

    // Print All: one sheet a page, the drawing on sheet 3, the viewer back on page 1.
    const QString all = env.AppFolder() + "/all.pdf";
    {
        frmPrint dialog(&viewer);
        dialog.SetPrintInfo();
        QCOMPARE(dialog.lblImgWidth->text(), QString("8.50"));  // no resolution: 300 dpi
        QCOMPARE(dialog.lblImgHeight->text(), QString("11.00"));
        QVERIFY(dialog.cmdPrint[3]->isEnabled());
        dialog.Printer().setOutputFormat(QPrinter::PdfFormat);
        dialog.Printer().setOutputFileName(all);
        dialog.cmdPrint_Click(3);
    }
    QCOMPARE(PdfPages(all), 3);
    QCOMPARE(viewer.mlCurPage, 1);
    QCOMPARE(viewer.ImgEdtView->PageImageAt(2).pixel(500, 100), kYellow);
    QCOMPARE(viewer.ImgEdtView->CurrentPage(), 0);
    QCOMPARE(viewer.ImgEdtView->PageImage(), viewer.ImgEdtView->PageImageAt(0));

    // OK prints the page on screen only, at half size.
    viewer.tbarView_ButtonClick(12);
    const QString one = env.AppFolder() + "/one.pdf";
    frmPrint dialog(&viewer);
    dialog.SetPrintInfo();
    dialog.Printer().setOutputFormat(QPrinter::PdfFormat);
    dialog.Printer().setOutputFileName(one);
    dialog.optScale->setChecked(true);
    QVERIFY(dialog.txtScale->isEnabled());
    dialog.txtScale->setText("50");
    dialog.optFit->setChecked(true);
    QVERIFY(!dialog.txtScale->isEnabled());
    QCOMPARE(dialog.txtScale->text(), QString("50"));
    dialog.optScale->setChecked(true);
    dialog.cmdPrint_Click(0);
    QCOMPARE(PdfPages(one), 1);
    QCOMPARE(viewer.mlCurPage, 2);
    QVERIFY(env.boxes.isEmpty());
}

void AnnotationTest::lettersInThePercentageSendNothing()
{
    TestEnvironment env;
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Pages(100, 100)}, "tiff", {}).error, 0);
    frmDocView viewer;
    QVERIFY(viewer.LoadImage("00000001.tif", false));
    frmPrint dialog(&viewer);
    dialog.show();
    dialog.SetPrintInfo();
    QVERIFY(!dialog.cmdPrint[3]->isEnabled());  // one page
    const QString pdf = env.AppFolder() + "/none.pdf";
    dialog.Printer().setOutputFormat(QPrinter::PdfFormat);
    dialog.Printer().setOutputFileName(pdf);
    dialog.optScale->setChecked(true);
    dialog.txtScale->setText("fifty");
    dialog.cmdPrint_Click(0);
    QCOMPARE(env.BoxTexts(), QStringList{"Invalid data. Please try again."});
    QCOMPARE(env.boxes[0].icon, MsgIcon::Information);
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.focusWidget(), dialog.txtScale);
}

QTEST_MAIN(AnnotationTest)
#include "tst_annotation.moc"
