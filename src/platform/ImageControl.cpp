#include "ImageControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QTransform>
#include <QtConcurrent/QtConcurrentMap>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>

namespace {
const QImage kNoImage;

// The pages drawn on stay decoded in 32-bit colour until saved: 3 GB holds over eighty A4
// colour pages at 300 dpi, yet stays below what a desktop hands out before the kernel ends us.
constexpr qint64 kChangedPagesBudget = qint64(3) << 30;

// A scroll bar's line, as in Qt's own scroll areas: a wheel notch scrolls three of them.
constexpr int kScrollLinePixels = 20;

// The page rows that reduced row `row` covers: from `first` up to `last`.
struct CoveredRows {
    CoveredRows(int row, int height, int reducedHeight)
        : first(int(qint64(row) * height / reducedHeight)),
          last(std::min(height, std::max(first + 1, int(qint64(row + 1) * height / reducedHeight))))
    {
    }
    int first;
    int last;
};

// The reduced column each page column falls in, and how many page columns each takes.
struct ColumnMap {
    ColumnMap(int width, int reducedWidth) : columnOf(std::size_t(width)), widthOf(std::size_t(reducedWidth), 0)
    {
        for (int x = 0; x < width; ++x) {
            columnOf[std::size_t(x)] = std::min(reducedWidth - 1, int(qint64(x) * reducedWidth / width));
            ++widthOf[std::size_t(columnOf[std::size_t(x)])];
        }
    }
    std::vector<int> columnOf;
    std::vector<int> widthOf;
};

// Runs `rows(from, to)` over bands of the reduced rows side by side; bands share nothing
// they write.
void InBands(int reducedHeight, const std::function<void(int from, int to)> &rows)
{
    const int bands = std::clamp(reducedHeight / 64, 1, QThread::idealThreadCount());
    std::vector<int> band(static_cast<std::size_t>(bands));
    std::iota(band.begin(), band.end(), 0);
    QtConcurrent::blockingMap(band, [&rows, reducedHeight, bands](int index) {
        rows(int(qint64(reducedHeight) * index / bands), int(qint64(reducedHeight) * (index + 1) / bands));
    });
}

// Where the eight pixels of a byte of a bilevel row fall in the reduced page: the column, and
// the mask of those of the eight that fall in it.
struct ByteSpan {
    int column;
    unsigned mask;
};

// A bilevel page reduced for the screen: each screen pixel is the share of white in the page
// pixels it covers, so thin strokes stay visible. Much quicker than smoothing a colour copy:
// white runs are passed over eight bytes at a time, the black pixels of a byte are counted a
// screen column at a time, and bands of rows are reduced side by side.
class BilevelReduction {
public:
    BilevelReduction(const QImage &page, QImage &reduced)
        : bits_(page.format() == QImage::Format_Mono ? page : page.convertToFormat(QImage::Format_Mono)),
          target_(reduced.bits()), targetLine_(reduced.bytesPerLine()), size_(reduced.size()),
          columns_(page.width(), reduced.width())
    {
        const bool oneIsBlack = bits_.colorCount() < 2 || qGray(bits_.color(1)) < qGray(bits_.color(0));
        whiteByte_ = oneIsBlack ? 0x00 : 0xff;
        whiteWord_ = oneIsBlack ? 0 : ~quint64(0);
        const int width = bits_.width();
        bytesPerRow_ = (width + 7) / 8;
        firstSpan_.resize(std::size_t(bytesPerRow_) + 1);
        for (int x = 0; x < width; ++x) {
            const int column = columns_.columnOf[std::size_t(x)];
            const unsigned mask = 0x80u >> (x & 7);
            if (x % 8 == 0)
                firstSpan_[std::size_t(x / 8)] = int(spans_.size());
            if (x % 8 != 0 && spans_.back().column == column)
                spans_.back().mask |= mask;
            else
                spans_.push_back({column, mask});
        }
        firstSpan_[std::size_t(bytesPerRow_)] = int(spans_.size());
        // Counted by table: without the processor's own instruction, a popcount is a call.
        for (unsigned byte = 1; byte < 256; ++byte)
            bitsSet_[byte] = uchar(bitsSet_[byte >> 1] + (byte & 1));
    }

    void ReduceAll() const
    {
        InBands(size_.height(), [this](int from, int to) { Rows(from, to); });
    }

private:
    // The reduced rows from `from` up to `to`.
    void Rows(int from, int to) const
    {
        const int height = bits_.height(), columns = size_.width();
        std::vector<unsigned> black(static_cast<std::size_t>(columns));
        std::vector<unsigned> whiteShare(static_cast<std::size_t>(columns));
        int shareRows = 0;
        for (int row = from; row < to; ++row) {
            const auto [first, last] = CoveredRows(row, height, size_.height());
            std::fill(black.begin(), black.end(), 0u);
            for (int y = first; y < last; ++y)
                CountBlack(bits_.constScanLine(y), black.data());
            if (last - first != shareRows) {
                // A division a pixel costs more than the counting; the rows covered seldom change.
                shareRows = last - first;
                for (int x = 0; x < columns; ++x)
                    whiteShare[std::size_t(x)] =
                        (255u << 16) / unsigned(std::max(1, shareRows * columns_.widthOf[std::size_t(x)]));
            }
            uchar *target = target_ + qsizetype(row) * targetLine_;
            for (int x = 0; x < columns; ++x)
                target[x] = uchar(255u - ((black[std::size_t(x)] * whiteShare[std::size_t(x)]) >> 16));
        }
    }

    void CountBlack(const uchar *line, unsigned *black) const
    {
        int at = 0;
        for (; at + 8 <= bytesPerRow_; at += 8) {
            quint64 word;
            std::memcpy(&word, line + at, sizeof word);
            if (word == whiteWord_)
                continue;
            for (int byte = at; byte < at + 8; ++byte)
                CountByte(line[byte], byte, black);
        }
        for (; at < bytesPerRow_; ++at)
            CountByte(line[at], at, black);
    }

    void CountByte(uchar byte, int at, unsigned *black) const
    {
        const unsigned blackBits = uchar(byte ^ whiteByte_);
        if (!blackBits)
            return;
        for (int span = firstSpan_[std::size_t(at)]; span < firstSpan_[std::size_t(at) + 1]; ++span)
            black[spans_[std::size_t(span)].column] += bitsSet_[blackBits & spans_[std::size_t(span)].mask];
    }

    const QImage bits_;
    uchar *const target_;
    const qsizetype targetLine_;
    const QSize size_;
    uchar whiteByte_ = 0;
    quint64 whiteWord_ = 0;
    int bytesPerRow_ = 0;
    const ColumnMap columns_;
    std::vector<ByteSpan> spans_;
    std::vector<int> firstSpan_;
    std::array<uchar, 256> bitsSet_{};
};

// A page of any other depth reduced for the screen without a 32-bit copy of it whole: only
// the rows one screen row covers are made 32-bit at a time, and each screen pixel is the
// average of the page pixels it covers. A grey page at the budget would take four times its
// own memory as a whole 32-bit copy.
class AveragingReduction {
public:
    AveragingReduction(const QImage &page, QImage &reduced)
        : page_(page), target_(reduced.bits()), targetLine_(reduced.bytesPerLine()), size_(reduced.size()),
          columns_(page.width(), reduced.width())
    {
    }

    void ReduceAll() const
    {
        InBands(size_.height(), [this](int from, int to) { Rows(from, to); });
    }

private:
    void Rows(int from, int to) const
    {
        std::vector<quint64> sums(std::size_t(size_.width()) * 3);
        for (int row = from; row < to; ++row) {
            const CoveredRows covered(row, page_.height(), size_.height());
            const QImage colour = page_.copy(0, covered.first, page_.width(), covered.last - covered.first)
                                      .convertToFormat(QImage::Format_RGB32);
            std::fill(sums.begin(), sums.end(), quint64(0));
            for (int y = 0; y < colour.height(); ++y)
                AddRow(reinterpret_cast<const QRgb *>(colour.constScanLine(y)), sums);
            QRgb *target = reinterpret_cast<QRgb *>(target_ + qsizetype(row) * targetLine_);
            for (int x = 0; x < size_.width(); ++x) {
                const quint64 count = quint64(std::max(1, colour.height() * columns_.widthOf[std::size_t(x)]));
                const quint64 *sum = &sums[std::size_t(x) * 3];
                target[x] = qRgb(int(sum[0] / count), int(sum[1] / count), int(sum[2] / count));
            }
        }
    }

    void AddRow(const QRgb *line, std::vector<quint64> &sums) const
    {
        for (int x = 0; x < page_.width(); ++x) {
            quint64 *sum = &sums[std::size_t(columns_.columnOf[std::size_t(x)]) * 3];
            sum[0] += quint64(qRed(line[x]));
            sum[1] += quint64(qGreen(line[x]));
            sum[2] += quint64(qBlue(line[x]));
        }
    }

    const QImage &page_;
    uchar *const target_;
    const qsizetype targetLine_;
    const QSize size_;
    const ColumnMap columns_;
};

// The reduced page in shades of grey, written into `reuse` when it has the size: memory the
// process already holds is quicker to write than fresh pages of it.
QImage ReducedBilevel(const QImage &page, const QSize &size, QImage reuse)
{
    QImage reduced = reuse.size() == size && reuse.format() == QImage::Format_Grayscale8
                         ? std::move(reuse)
                         : QImage(size, QImage::Format_Grayscale8);
    BilevelReduction(page, reduced).ReduceAll();
    return reduced;
}

// The page reduced for the screen into `size`: a bilevel page into shades of grey, a 32-bit
// one by Qt's smooth scaling, any other by averaging in bands.
QImage ReducedForScreen(const QImage &page, const QSize &size, QImage reuse)
{
    if (page.depth() == 1)
        return ReducedBilevel(page, size, std::move(reuse));
    if (page.format() == QImage::Format_RGB32 || page.format() == QImage::Format_ARGB32 ||
        page.format() == QImage::Format_ARGB32_Premultiplied)
        return page.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage reduced(size, QImage::Format_RGB32);
    if (!reduced.isNull())
        AveragingReduction(page, reduced).ReduceAll();
    return reduced;
}
}

ImageControl::ImageControl(QWidget *parent) : QAbstractScrollArea(parent), heldBudget_(kChangedPagesBudget)
{
    setFrameShape(QFrame::NoFrame);
    horizontalScrollBar()->setSingleStep(kScrollLinePixels);
    verticalScrollBar()->setSingleStep(kScrollLinePixels);
    // The default style draws a thumb lighter than its track, so that a page shown from its
    // top reads as a thumb at the bottom: the bars take the raised thumb of the classic style.
    if (QStyle *classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        classic->setParent(this);
        horizontalScrollBar()->setStyle(classic);
        verticalScrollBar()->setStyle(classic);
    }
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
    return pages ? LoadPages(path, std::move(pages)) : error;
}

int ImageControl::LoadPages(const QString &path, std::unique_ptr<ImagePages> pages)
{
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
    store_.MakeBufferReady();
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

ImageControl::CanvasRefusal ImageControl::RoomForCanvas(qint64 bytes) const
{
    const qint64 changed = store_.ChangedBytes();
    if (changed + bytes <= heldBudget_)
        return CanvasRefusal::None;
    // Saving lets go of the other pages drawn on; a page too large alone it cannot help.
    return changed > 0 && bytes <= heldBudget_ ? CanvasRefusal::ChangedPagesFull : CanvasRefusal::NoMemory;
}

QImage *ImageControl::Canvas()
{
    const QImage &page = Image();
    canvasRefusal_ = CanvasRefusal::None;
    if (page.format() != QImage::Format_RGB32 && page.format() != QImage::Format_ARGB32_Premultiplied) {
        canvasRefusal_ = RoomForCanvas(qint64(page.width()) * page.height() * 4);
        if (canvasRefusal_ != CanvasRefusal::None)
            return nullptr;
        // Converted beside the page, which becomes a changed one only once the copy is there.
        QImage colour = page.convertToFormat(page.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                    : QImage::Format_RGB32);
        if (colour.isNull()) {
            canvasRefusal_ = CanvasRefusal::NoMemory;
            return nullptr;
        }
        SetImageResolution(colour, ImageResolution(page));
        ChangedPage() = std::move(colour);
    }
    shownKey_ = 0;
    return &ChangedPage();
}

bool ImageControl::Rotate(const QColor &fill, int hundredths)
{
    if (!HasImage())
        return true;
    const QImage &page = Image();
    const double degrees = hundredths / 100.0;
    // Screen angles turn clockwise; the control's turn anticlockwise.
    const QTransform turn = QTransform().rotate(-degrees);
    QImage turned;
    if (hundredths % 9000 == 0) {
        turned = page.transformed(turn);
    } else {
        turned = QImage(turn.mapRect(QRectF(page.rect())).toAlignedRect().size(), QImage::Format_RGB32);
        if (!turned.isNull()) {
            turned.fill(fill);
            QPainter painter(&turned);
            painter.translate(turned.width() / 2.0, turned.height() / 2.0);
            painter.setTransform(turn, true);
            painter.drawImage(QPointF(-page.width() / 2.0, -page.height() / 2.0), page);
        }
    }
    if (turned.isNull())
        return false;
    SetImageResolution(turned, ImageResolution(page));
    store_.Change(current_) = std::move(turned);
    return true;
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

ImageWriteResult ImageControl::Save(const QString &path)
{
    if (!HasImage())
        return {ImageError::InvalidPicture, {}};
    const QByteArray format = FormatOfExtension(path);
    if (MultiPageSave && format == "tiff")
        return AppendTiffPage(path, Image(), SaveSettings);
    return WriteImageFile(path, {Image()}, format, SaveSettings);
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
        shown_ = ReducedForScreen(image, size, std::move(shown_));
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
