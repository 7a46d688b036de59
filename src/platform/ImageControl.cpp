#include "ImageControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QTransform>

#include <cmath>

namespace {
const QImage kNoImage;

// A bilevel page reduced for the screen: each screen pixel is the share of white in the page
// pixels it covers, so thin strokes stay visible. Much quicker than smoothing a colour copy.
QImage ReducedBilevel(const QImage &page, const QSize &size)
{
    const QImage bits = page.format() == QImage::Format_Mono ? page : page.convertToFormat(QImage::Format_Mono);
    const bool oneIsBlack = bits.colorCount() < 2 || qGray(bits.color(1)) < qGray(bits.color(0));
    const uchar whiteByte = oneIsBlack ? 0x00 : 0xff;
    const int width = bits.width(), height = bits.height();
    std::vector<int> columnOf(static_cast<std::size_t>(width));
    std::vector<int> columnWidth(static_cast<std::size_t>(size.width()), 0);
    for (int x = 0; x < width; ++x) {
        columnOf[std::size_t(x)] = std::min(size.width() - 1, int(qint64(x) * size.width() / width));
        ++columnWidth[std::size_t(columnOf[std::size_t(x)])];
    }
    QImage reduced(size, QImage::Format_Grayscale8);
    std::vector<int> black(std::size_t(size.width()));
    std::vector<unsigned> whiteShare(std::size_t(size.width()));
    int shareRows = 0;
    for (int row = 0; row < size.height(); ++row) {
        const int first = int(qint64(row) * height / size.height());
        const int last = std::max(first + 1, int(qint64(row + 1) * height / size.height()));
        std::fill(black.begin(), black.end(), 0);
        for (int y = first; y < last && y < height; ++y) {
            const uchar *line = bits.constScanLine(y);
            for (int x = 0; x < width; x += 8) {
                // Only the black pixels are visited: a page of text is mostly white.
                unsigned blackBits = uchar(line[x >> 3] ^ whiteByte);
                while (blackBits) {
                    const int bit = 7 - (31 - __builtin_clz(blackBits));
                    blackBits &= ~(0x80u >> bit);
                    if (x + bit < width)
                        ++black[std::size_t(columnOf[std::size_t(x + bit)])];
                }
            }
        }
        uchar *target = reduced.scanLine(row);
        const int rows = last - first;
        if (rows != shareRows) {
            // A division a pixel costs more than the counting; the rows covered seldom change.
            shareRows = rows;
            for (int x = 0; x < size.width(); ++x)
                whiteShare[std::size_t(x)] = (255u << 16) / unsigned(std::max(1, rows * columnWidth[std::size_t(x)]));
        }
        for (int x = 0; x < size.width(); ++x)
            target[x] = uchar(255 - ((unsigned(black[std::size_t(x)]) * whiteShare[std::size_t(x)]) >> 16));
    }
    return reduced;
}
}

ImageControl::ImageControl(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    SetDisplay(false);
}

bool ImageControl::SetFileName(const QString &path)
{
    if (path.isEmpty()) {
        SetDocument(QString(), ImageFileContent{});
        lastError_ = 0;
        return false;
    }
    int error = 0;
    if (display_) {
        error = LoadFile(path);
    } else {
        // A thumbnail shows the first page only, so it reads no other, and no more of its
        // pixels than its own size shows.
        ImageFileContent content = ReadImageFile(path, 1, size() * devicePixelRatio());
        error = content.error;
        if (content.ok())
            SetDocument(path, std::move(content));
    }
    if (error)
        SetDocument(QString(), ImageFileContent{});
    lastError_ = error;
    return error == 0;
}

int ImageControl::LoadFile(const QString &path)
{
    int error = 0;
    std::unique_ptr<ImagePages> pages = ImagePages::Open(path, error);
    if (!pages)
        return error;
    PageStore store;
    store.Reset(std::move(pages));
    // The first page is shown at once: one that cannot be decoded refuses the file.
    if (!store.Show(0))
        return ImageError::InvalidPicture;
    ShowFirstPage(path, std::move(store));
    return 0;
}

void ImageControl::SetDocument(const QString &path, ImageFileContent content)
{
    PageStore store;
    store.Reset(ImagePages::Held(std::move(content)));
    store.Show(0);
    ShowFirstPage(path, std::move(store));
}

void ImageControl::ShowFirstPage(const QString &path, PageStore store)
{
    fileName_ = path;
    store_ = std::move(store);
    format_ = store_.Count() ? store_.Source()->Format() : QByteArray();
    current_ = 0;
    lastError_ = 0;
    sourceRect_ = QRect();
    Refresh();
}

const QImage &ImageControl::Image() const
{
    const QImage *page = store_.Held(current_);
    return page ? *page : kNoImage;
}

bool ImageControl::SetCurrentPage(int index)
{
    if (index < 0 || index >= PageCount() || !store_.Show(index)) {
        lastError_ = ImageError::InvalidPicture;
        return false;
    }
    current_ = index;
    return true;
}

void ImageControl::Refresh()
{
    UpdateScrollBars();
    viewport()->update();
}

void ImageControl::SetPageImage(const QImage &image)
{
    QImage page = image;
    if (sourceRect_.isValid()) {
        page = image.copy(sourceRect_);
        SetImageResolution(page, ImageResolution(image));
        sourceRect_ = QRect();
    }
    ChangedPage() = page;
}

QImage &ImageControl::ChangedPage()
{
    if (store_.Count() == 0)
        store_.Reset(ImagePages::Held(ImageFileContent{format_, {QImage()}, 0}));
    return store_.Change(current_);
}

QImage &ImageControl::Canvas()
{
    QImage &page = ChangedPage();
    if (page.format() != QImage::Format_RGB32 && page.format() != QImage::Format_ARGB32_Premultiplied) {
        const int dpi = ImageResolution(page);
        page = page.convertToFormat(page.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
        SetImageResolution(page, dpi);
    }
    shownKey_ = 0;
    return page;
}

void ImageControl::Rotate(const QColor &fill, int hundredths)
{
    if (!HasImage())
        return;
    QImage &page = store_.Change(current_);
    const int dpi = ImageResolution(page);
    const double degrees = hundredths / 100.0;
    // Screen angles turn clockwise; the control's turn anticlockwise.
    const QTransform turn = QTransform().rotate(-degrees);
    if (hundredths % 9000 == 0) {
        page = page.transformed(turn);
    } else {
        QImage turned(turn.mapRect(QRectF(page.rect())).toAlignedRect().size(), QImage::Format_RGB32);
        turned.fill(fill);
        QPainter painter(&turned);
        painter.translate(turned.width() / 2.0, turned.height() / 2.0);
        painter.setTransform(turn, true);
        painter.drawImage(QPointF(-page.width() / 2.0, -page.height() / 2.0), page);
        painter.end();
        page = turned;
    }
    SetImageResolution(page, dpi);
}

double ImageControl::Scale() const
{
    const QImage &image = Image();
    if (image.isNull())
        return 1;
    if (!display_ || zoomMode_ == BestFit) {
        const QSize area = viewport()->size();
        return std::min(double(area.width()) / image.width(), double(area.height()) / image.height());
    }
    return zoom_ / 100.0;
}

double ImageControl::Zoom() const
{
    return display_ && zoomMode_ == BestFit && HasImage() ? Scale() * 100 : zoom_;
}

QPointF ImageControl::FromImage(const QPointF &imagePoint) const { return imagePoint * Scale() + ImageOrigin(); }

double ImageControl::HorizontalExtent() const { return viewport()->width() / Scale(); }

QPointF ImageControl::ImageOrigin() const
{
    const QSizeF shown = QSizeF(Image().size()) * Scale();
    const QSize area = viewport()->size();
    // Smaller than the view: centred; larger: where the scroll bars say.
    const double x = shown.width() < area.width() ? (area.width() - shown.width()) / 2 : -horizontalScrollBar()->value();
    const double y = shown.height() < area.height() ? (area.height() - shown.height()) / 2
                                                    : -verticalScrollBar()->value();
    return {x, y};
}

QPointF ImageControl::ToImage(const QPointF &viewportPoint) const
{
    return (viewportPoint - ImageOrigin()) / Scale();
}

void ImageControl::UpdateScrollBars()
{
    const QSize shown = (QSizeF(Image().size()) * Scale()).toSize();
    const QSize area = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
}

void ImageControl::Render(QPainter &painter) const
{
    if (HasImage())
        painter.drawImage(destRect_, Image());
}

bool ImageControl::Save(const QString &path)
{
    if (!HasImage())
        return false;
    const QByteArray format = FormatOfExtension(path);
    if (MultiPageSave && format == "tiff")
        return AppendTiffPage(path, Image(), SaveSettings) == 0;
    return WriteImageFile(path, {Image()}, format, SaveSettings) == 0;
}

void ImageControl::SetDisplay(bool on)
{
    display_ = on;
    const Qt::ScrollBarPolicy policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

void ImageControl::paintEvent(QPaintEvent *)
{
    const QImage &image = Image();
    if (image.isNull())
        return;
    QPainter painter(viewport());
    const double scale = Scale();
    const QPointF origin = ImageOrigin();
    if (scale >= 1) {
        painter.drawImage(QRectF(origin, QSizeF(image.size()) * scale), image);
        return;
    }
    // A reduced page is smoothed once, so thin strokes of a bilevel scan stay visible.
    if (shownKey_ != image.cacheKey() || shownScale_ != scale) {
        const QSize size = (QSizeF(image.size()) * scale).toSize().expandedTo(QSize(1, 1));
        shown_ = image.depth() == 1 ? ReducedBilevel(image, size)
                                    : image.convertToFormat(QImage::Format_RGB32)
                                          .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        shownKey_ = image.cacheKey();
        shownScale_ = scale;
    }
    painter.drawImage(origin, shown_);
}

void ImageControl::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void ImageControl::mousePressEvent(QMouseEvent *event)
{
    if (rectSelection_ && event->button() == Qt::LeftButton) {
        selecting_ = true;
        dragStart_ = event->position().toPoint();
        if (!rubberBand_)
            rubberBand_ = new QRubberBand(QRubberBand::Rectangle, viewport());
        rubberBand_->setGeometry(QRect(dragStart_, QSize()));
        rubberBand_->show();
        return;
    }
    const QPointF at = ToImage(event->position());
    emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void ImageControl::mouseMoveEvent(QMouseEvent *event)
{
    if (selecting_) {
        rubberBand_->setGeometry(QRect(dragStart_, event->position().toPoint()).normalized());
        return;
    }
    const QPointF at = ToImage(event->position());
    emit MouseMove(event->buttons(), event->modifiers(), at.x(), at.y());
}

void ImageControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (selecting_) {
        selecting_ = false;
        rubberBand_->hide();
        const QPointF from = ToImage(dragStart_);
        const QPointF to = ToImage(event->position());
        emit RegionSelected(std::min(from.x(), to.x()), std::min(from.y(), to.y()), std::max(from.x(), to.x()),
                            std::max(from.y(), to.y()));
        return;
    }
    const QPointF at = ToImage(event->position());
    emit MouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent *) { emit DoubleClick(); }
