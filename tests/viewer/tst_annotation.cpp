// Annotations checked by their pixels, the palette and its thickness dialog, and printing
// to PDF with the print-size rule.
#include "support/TestEnvironment.h"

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
#include <QSlider>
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
}

class AnnotationTest : public QObject {
    Q_OBJECT
private slots:
    void highlighterKeepsTextBlack();
    void rubberLineRemovesItself();
    void ellipseAndRectangleByBackStyle_data();
    void ellipseAndRectangleByBackStyle();
    void textWrapsInItsRectangle();
    void fontHeights_data();
    void fontHeights();
    void paletteAndThicknessDialog();
    void textToolThroughTheViewer();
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
    draw.Fill = fill;
    draw.Transparent = transparent;
    QVERIFY(draw.DrawRect(5, 2, 40, 16));
    QVERIFY(draw.DrawEllipse(60, 10, 90, 40));
    const QImage &page = paper->Image();
    QCOMPARE(page.pixel(20, 9), rectangleInside);
    QCOMPARE(page.pixel(5, 9), kYellow);  // the outline
    QCOMPARE(page.pixel(75, 25), ellipseOverText);
    QCOMPARE(page.pixel(75, 12), kYellow);  // inside the ellipse over white paper
    QCOMPARE(page.pixel(61, 11), kWhite);   // outside its curve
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
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Pages(100, 60)}, "tiff", {}), 0);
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
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Pages(400, 300)}, "tiff", {}), 0);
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
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), pages, "tiff", {}), 0);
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
    QCOMPARE(WriteImageFile(env.DataFile("00000001.tif"), {Pages(100, 100)}, "tiff", {}), 0);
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
