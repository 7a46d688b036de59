#pragma once

#include "ImageFiles.h"
#include "PageStore.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>

#include <vector>

class QRubberBand;

// The image control: shows the pages of one image file, the current page zoomed or fitted,
// decoding a page as it is shown (PageStore); is drawn on, rotated, rendered to a printer
// and saved. Thumbnails use it with
// the display setting off (the page fitted whole, first page only); the viewer and the
// scan previews with it on (zoom and scroll bars).
class ImageControl : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum ZoomModes { ZoomByPercent = 0, BestFit = 1 };

    explicit ImageControl(QWidget *parent = nullptr);

    // Loads the file with its first page current; an empty path empties the control. False,
    // with the control empty and LastError() telling why, when the file cannot be loaded.
    bool SetFileName(const QString &path);
    // Loads the file page by page for display, its first page current: the file is checked
    // whole, and only the page shown is decoded. Returns 0, or the error number with the
    // control as it was.
    int LoadFile(const QString &path);
    // The same for pages opened beforehand (ImagePages::Open) from the file `path`.
    int LoadPages(const QString &path, std::unique_ptr<ImagePages> pages);
    QString FileName() const { return fileName_; }
    // Shows pages read beforehand under their file's name.
    void SetDocument(const QString &path, ImageFileContent content);
    int LastError() const { return lastError_; }
    // The format the loaded file holds, by its content.
    QByteArray FileFormat() const { return format_; }

    bool HasImage() const { return !Image().isNull(); }
    // The current page as it is now, drawing and rotation included.
    const QImage &Image() const;
    int ImageWidth() const { return Image().width(); }
    int ImageHeight() const { return Image().height(); }
    // Dots per inch of the current page; 0 when its file states none.
    int Resolution() const { return ImageResolution(Image()); }

    int PageCount() const { return store_.Count(); }
    int CurrentPage() const { return current_; }
    // Makes the page current, decoding it. False, with LastError() telling why and the
    // current page kept, when its data proves damaged or there is no such page.
    bool SetCurrentPage(int index);
    // Any page as it is now, marks included, without making it current; null when its data
    // proves damaged.
    QImage PageImageAt(int index) { return store_.Look(index); }
    // The pages drawn on, turned or replaced since the file was loaded, by index, and the
    // file they came from: what Save writes.
    const std::map<int, QImage> &ChangedPages() const { return store_.ChangedPages(); }
    ImagePages *Pages() const { return store_.Source(); }
    // Which pages are held decoded: the changed ones and the few shown last.
    int PagesHeldDecoded() const { return store_.HeldCount(); }
    bool PageHeldDecoded(int index) const { return store_.Held(index) != nullptr; }

    int ZoomMode() const { return zoomMode_; }
    void SetZoomMode(int mode) { zoomMode_ = mode; }
    // Best fit reads as the percent it shows.
    double Zoom() const;
    void SetZoom(double percent) { zoom_ = percent; }
    // Applies zoom, page and image changes and repaints.
    void Refresh();

    // The page image: reading gives the current page; setting shows that image as the
    // current page, cut to the source rectangle when one was set since.
    QImage PageImage() const { return Image(); }
    void SetPageImage(const QImage &image);
    void SetSourceRect(const QRect &rect) { sourceRect_ = rect; }

    // The current page to draw on: made 32-bit colour the first time it is drawn on. Null when
    // that copy cannot be had (a large page in a process short of memory), or when it would take
    // the pages drawn on beyond what the control holds (HeldBudget): the page then stays as it
    // was, not counted as changed, and LastCanvasRefusal() tells which.
    QImage *Canvas();
    enum class CanvasRefusal { None, NoMemory, ChangedPagesFull };
    CanvasRefusal LastCanvasRefusal() const { return canvasRefusal_; }
    // The memory the pages drawn on may take together; tests lower it to reach it with small pages.
    void SetHeldBudget(qint64 bytes) { heldBudget_ = bytes; }

    // Rotates the current page; the angle in hundredths of a degree, anticlockwise. False, with
    // the page as it was, when the turned page cannot be had in memory.
    bool Rotate(const QColor &fill, int hundredths);

    // Where a page pixel shows in the control's viewport.
    QPointF FromImage(const QPointF &imagePoint) const;

    // How many image pixels the control spans horizontally at the present zoom.
    double HorizontalExtent() const;

    // On: a drag is reported as a rectangle (RegionSelected), not as button events.
    void SetRectSelection(bool on) { rectSelection_ = on; }
    bool RectSelection() const { return rectSelection_; }

    // Draws the current page into the destination rectangle of the painter.
    void SetDestRect(const QRectF &rect) { destRect_ = rect; }
    void Render(QPainter &painter) const;

    // Settings of the next Save.
    ImageSaveSettings SaveSettings;
    bool MultiPageSave = false;
    // Writes the current page, format by the extension; with MultiPageSave on a TIFF file
    // gains it as a further page. A failure says why, as the image files' writes do.
    ImageWriteResult Save(const QString &path);

    // On in the viewer (zoom, scroll bars), off in thumbnails (fitted whole).
    void SetDisplay(bool on);
    bool Display() const { return display_; }

signals:
    // Positions in image pixels.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, double x, double y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);
    void DoubleClick();
    void RegionSelected(double left, double top, double right, double bottom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    double Scale() const;
    QPointF ImageOrigin() const;
    QPointF ToImage(const QPointF &viewportPoint) const;
    void UpdateScrollBars();
    void ShowFirstPage(const QString &path, PageStore store);
    // The current page to change; a control without pages gains an empty one.
    QImage &ChangedPage();
    // Why the current page cannot become a colour copy of `bytes` beside the pages changed.
    CanvasRefusal RoomForCanvas(qint64 bytes) const;

    QString fileName_;
    QByteArray format_;
    PageStore store_;
    int current_ = 0;
    int lastError_ = 0;
    int zoomMode_ = BestFit;
    double zoom_ = 100;
    bool display_ = false;
    bool rectSelection_ = false;
    QRect sourceRect_;
    CanvasRefusal canvasRefusal_ = CanvasRefusal::None;
    qint64 heldBudget_;
    QRectF destRect_;

    // The page reduced for the screen, kept while page and scale stay the same.
    QImage shown_;
    qint64 shownKey_ = 0;
    double shownScale_ = 0;

    QRubberBand *rubberBand_ = nullptr;
    QPoint dragStart_;
    bool selecting_ = false;
};
