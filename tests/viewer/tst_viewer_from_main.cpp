// The viewer as a user reaches and works it: opened from the main window's grid by mouse,
// shown modally over it, its toolbar and the tool palette pressed with the mouse, a note typed
// with the keys.
#include "support/TestEnvironment.h"

#include "mainwindow/frmMain.h"
#include "platform/ImageControl.h"
#include "platform/TreeControl.h"
#include "viewer/frmDocView.h"
#include "viewer/frmDraw.h"
#include "views/DataGrid.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {
const QString kSaveMarksQuestion = "Do you want to save the changes you made to this document?";
// The sample pages (tools/SampleFiling) are 550 pixels tall.
constexpr int kSamplePageHeight = 550;

// The sample filing's main window, shown, with the folder Electricity listed: Contract (.doc),
// Invoice April (.jpg), Invoice March (.tif).
struct ShownSampleWindow {
    ShownSampleWindow()
    {
        env.LoadSampleFiling();
        main.MDIForm_Load();
        main.show();
        exposed = QTest::qWaitForWindowExposed(&main);
        main.TreeViewClick(0, main.ptrvwVobix[0]->Find("000002F"));
    }
    QPoint RowOnScreen(const QString &name) const
    {
        const GridDataControl *data = main.adatDocs;
        for (int row = 0; row < data->RecordCount(); ++row)
            if (data->Value(row, GridDataControl::NameColumn).toString() == name)
                return main.tdbgrdVobix->visualRect(data->index(row, GridDataControl::NameColumn)).center();
        return {-1, -1};
    }
    // Works in the viewer that `open` opens, shown modally over the main window, then closes it
    // with its close box. False when no viewer came.
    bool InViewer(const std::function<void()> &open, const std::function<void(frmDocView &)> &use)
    {
        bool came = false;
        const auto watch = WhenModalShown([&](QWidget *modal) {
            if (auto *viewer = qobject_cast<frmDocView *>(modal)) {
                came = QTest::qWaitForWindowActive(viewer);
                use(*viewer);
            }
            modal->close();
        });
        open();
        return came;
    }
    void DoubleClickRow(const QString &name)
    {
        QTest::mouseDClick(main.tdbgrdVobix->viewport(), Qt::LeftButton, {}, RowOnScreen(name));
    }
    void ClickRowThenViewRun(const QString &name)
    {
        QTest::mouseClick(main.tdbgrdVobix->viewport(), Qt::LeftButton, {}, RowOnScreen(name));
        QTest::mouseClick(main.cmdTBarBtns[9], Qt::LeftButton);
    }

    TestEnvironment env{false};
    frmMain main;
    bool exposed = false;
};

// A rectangle as a failure message names it (QTest::toString's text is the caller's to free).
QString RectText(const QRect &rect)
{
    return QStringLiteral("%1x%2 at (%3, %4)").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

void ClickToolbar(frmDocView &viewer, int index)
{
    QTest::mouseClick(viewer.tbarView->widgetForAction(viewer.tbarViewButtons[std::size_t(index)]), Qt::LeftButton);
}

// Edit Image, then the palette's tool button, as pressed with the mouse; the viewer is the
// window at work again after.
bool PickTool(frmDocView &viewer, int tool)
{
    const auto watch = WhenModalShown([tool](QWidget *modal) {
        if (auto *palette = qobject_cast<frmDraw *>(modal))
            QTest::mouseClick(palette->cmdDraw[std::size_t(tool)], Qt::LeftButton);
    });
    ClickToolbar(viewer, 13);
    return watch->Acted() && QTest::qWaitForWindowActive(&viewer);
}

QPoint OnScreen(const frmDocView &viewer, const QPointF &pagePoint)
{
    return viewer.ImgEdtView->FromImage(pagePoint).toPoint();
}

// A freehand stroke across the page with the mouse.
void Scribble(frmDocView &viewer, double y)
{
    QWidget *view = viewer.ImgEdtView->viewport();
    QTest::mousePress(view, Qt::LeftButton, {}, OnScreen(viewer, {40, y}));
    QTest::mouseMove(view, OnScreen(viewer, {120, y}));
    QTest::mouseRelease(view, Qt::LeftButton, {}, OnScreen(viewer, {200, y}));
}

// Where the view shows the note's colour (yellow, the tools' colour), in view pixels.
QRect YellowOnScreen(const frmDocView &viewer)
{
    const QImage shot = viewer.ImgEdtView->viewport()->grab().toImage();
    QRect ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            if (qRed(pixel) > 160 && qGreen(pixel) > 160 && qBlue(pixel) < 96)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

bool Near(const QRect &a, const QRect &b, int pixels)
{
    return std::abs(a.left() - b.left()) <= pixels && std::abs(a.top() - b.top()) <= pixels &&
           std::abs(a.right() - b.right()) <= pixels && std::abs(a.bottom() - b.bottom()) <= pixels;
}
}

class ViewerFromMainTest : public QObject {
    Q_OBJECT
private slots:
    void noteShowsAsItWillBePlaced_data();
    void noteShowsAsItWillBePlaced();
    void adjacentImageFromTheMainWindow();
};

void ViewerFromMainTest::noteShowsAsItWillBePlaced_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<int>("zoomOuts");
    QTest::newRow("a click") << QPointF(60, 250) << QPointF(60, 250) << 0;
    QTest::newRow("a click near the page's foot") << QPointF(60, kSamplePageHeight - 12)
                                                  << QPointF(60, kSamplePageHeight - 12) << 0;
    QTest::newRow("a click on the page zoomed out") << QPointF(60, 250) << QPointF(60, 250) << 3;
    QTest::newRow("a box dragged") << QPointF(60, 200) << QPointF(380, 212) << 0;
}

// Opened by a double-click on its row, the text tool picked from the palette (twice in a row),
// a note begun on the page and typed: the box shows the whole note, where and as large as
// Enter then places it on the page.
void ViewerFromMainTest::noteShowsAsItWillBePlaced()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(int, zoomOuts);
    ShownSampleWindow w;
    QVERIFY(w.exposed);
    QRect shown, placed;
    double scale = 0;
    int fontHeight = 0;
    bool typedIntoTheBox = false;
    w.env.answers.push_back(MsgResult::No);
    const bool opened = w.InViewer([&] { w.DoubleClickRow("Invoice March"); }, [&](frmDocView &viewer) {
        if (viewer.SavePath() != w.env.DataFile("00000001.tif") || !PickTool(viewer, 5) || !PickTool(viewer, 5))
            return;
        for (int i = 0; i < zoomOuts; ++i)
            ClickToolbar(viewer, 3);
        scale = viewer.ImgEdtView->Zoom() / 100;
        fontHeight = viewer.DrawingTools().FontHeight();
        QWidget *view = viewer.ImgEdtView->viewport();
        QTest::mousePress(view, Qt::LeftButton, {}, OnScreen(viewer, from));
        if (from != to)
            QTest::mouseMove(view, OnScreen(viewer, to));
        QTest::mouseRelease(view, Qt::LeftButton, {}, OnScreen(viewer, to));
        typedIntoTheBox = viewer.Tx->isVisible() && viewer.Tx->hasFocus();
        if (!typedIntoTheBox)
            return;
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Approved"));
        shown = YellowOnScreen(viewer);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (!viewer.Tx->isVisible())
            placed = YellowOnScreen(viewer);
    });
    QVERIFY(opened);
    QVERIFY(typedIntoTheBox);
    QVERIFY2(zoomOuts == 0 || scale < 0.9, "the page is shown smaller");
    QVERIFY(!placed.isEmpty());
    // Every letter lands on the page: from the top of "A" to the foot of "p".
    QVERIFY2(placed.height() > fontHeight * scale * 0.6, qPrintable(RectText(placed)));
    QVERIFY2(Near(shown, placed, 3), qPrintable(QStringLiteral("shown %1, placed %2")
                                                     .arg(RectText(shown), RectText(placed))));
    // Closing with the note placed but not saved asks first.
    QCOMPARE(w.env.BoxTexts(), QStringList{kSaveMarksQuestion});
}

// Previous and Next Image step through the grid's rows as the main window lists them: from a
// row opened with View/Run through its folder's documents, asking first about unsaved marks;
// from a row opened by a double-click, which lists that document alone, nowhere, and they say so.
void ViewerFromMainTest::adjacentImageFromTheMainWindow()
{
    ShownSampleWindow w;
    QVERIFY(w.exposed);
    QStringList shown;
    const auto showing = [&](frmDocView &viewer) { shown << QFileInfo(viewer.SavePath()).fileName(); };
    w.env.answers = {MsgResult::Cancel, MsgResult::No};
    bool opened = w.InViewer([&] { w.ClickRowThenViewRun("Invoice April"); }, [&](frmDocView &viewer) {
        showing(viewer);
        Scribble(viewer, 300);
        ClickToolbar(viewer, 17);  // asked: Cancel keeps the marks and the document
        showing(viewer);
        ClickToolbar(viewer, 17);  // asked: Discard moves on
        showing(viewer);
        ClickToolbar(viewer, 16);  // nothing to ask
        showing(viewer);
    });
    QVERIFY(opened);
    QCOMPARE(shown, (QStringList{"00000003.jpg", "00000003.jpg", "00000001.tif", "00000003.jpg"}));
    QCOMPARE(w.env.BoxTexts(), QStringList(2, kSaveMarksQuestion));
    QCOMPARE(w.main.tdbgrdVobix->Row(), 1);

    w.env.boxes.clear();
    shown.clear();
    w.env.answers = {MsgResult::No};
    opened = w.InViewer([&] { w.DoubleClickRow("Invoice March"); }, [&](frmDocView &viewer) {
        showing(viewer);
        Scribble(viewer, 300);
        ClickToolbar(viewer, 16);
        ClickToolbar(viewer, 17);
        showing(viewer);
    });
    QVERIFY(opened);
    QCOMPARE(w.main.adatDocs->RecordCount(), 1);
    QCOMPARE(shown, (QStringList{"00000001.tif", "00000001.tif"}));
    // Each press said that there is no image that way; only the close box asked about the
    // marks that stayed.
    QCOMPARE(w.env.notices, (QStringList{"There is no previous image.", "There is no next image."}));
    QCOMPARE(w.env.BoxTexts(), QStringList{kSaveMarksQuestion});
}

QTEST_MAIN(ViewerFromMainTest)
#include "tst_viewer_from_main.moc"
