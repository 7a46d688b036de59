#include "Draw.h"

#include "platform/ImageControl.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
int Pixel(double value) { return int(std::nearbyint(value)); }

QRect Box(double x1, double y1, double x2, double y2)
{
    return QRect(QPoint(Pixel(x1), Pixel(y1)), QPoint(Pixel(x2), Pixel(y2))).normalized();
}
}

void Draw::SetFont(const QFont &font)
{
    font_ = font;
    // Points taken to four decimals, as the font dialog hands them over.
    const double points = std::nearbyint(font.pointSizeF() * 10000) / 10000;
    fontHeight_ = Pixel(points * 1.75);
    fontWeight_ = font.bold() ? 800 : 400;
}

QPen Draw::LinePen() const
{
    return QPen(Color, LineThickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

bool Draw::Paint(const std::function<void(QPainter &)> &draw, bool highlighter) const
{
    if (!hDC || !hDC->HasImage())
        return true;
    QImage *canvas = hDC->Canvas();
    if (!canvas)
        return false;
    QPainter painter(canvas);
    // No smoothing: an inverted line drawn twice must give back exactly the pixels it took.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (highlighter)
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    draw(painter);
    return true;
}

bool Draw::DrawEllipse(double x1, double y1, double x2, double y2)
{
    return Paint([&](QPainter &painter) {
        painter.setBrush(Color);
        painter.setPen(LinePen());
        painter.drawEllipse(Box(x1, y1, x2, y2));
    }, Transparent);
}

bool Draw::DrawRect(double x1, double y1, double x2, double y2, bool filled)
{
    return Paint([&](QPainter &painter) {
        painter.setPen(LinePen());
        painter.setBrush(filled ? QBrush(Color) : QBrush(Qt::NoBrush));
        painter.drawRect(Box(x1, y1, x2, y2));
    }, Transparent);
}

void Draw::DrawLineStart(double x, double y)
{
    start_ = current_ = QPoint(Pixel(x), Pixel(y));
    rubberShown_ = false;
}

bool Draw::DrawLineMove(double x, double y)
{
    const QPoint to(Pixel(x), Pixel(y));
    const bool drawn = Paint([&](QPainter &painter) {
        painter.setPen(LinePen());
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        // The same line again, drawn the same way, inverts the old rubber line back.
        if (rubberShown_)
            painter.drawLine(start_, current_);
        painter.drawLine(start_, to);
    }, false);
    if (drawn) {
        current_ = to;
        rubberShown_ = true;
    }
    return drawn;
}

bool Draw::DrawLineEnd(double x, double y, bool bDirect)
{
    const QPoint to(Pixel(x), Pixel(y));
    if (!bDirect && rubberShown_) {
        // A rubber line is drawn only on a page ready to draw on, so taking it off cannot fail.
        (void)Paint([&](QPainter &painter) {
            painter.setPen(LinePen());
            painter.setCompositionMode(QPainter::RasterOp_NotDestination);
            painter.drawLine(start_, current_);
        }, false);
    }
    const QPoint from = bDirect ? current_ : start_;
    const bool drawn = Paint([&](QPainter &painter) {
        painter.setPen(LinePen());
        painter.drawLine(from, to);
    }, Transparent);
    current_ = to;
    rubberShown_ = false;
    return drawn;
}

QFont Draw::TextFont() const
{
    QFont font = font_;
    font.setPixelSize(fontHeight_);
    font.setWeight(QFont::Weight(fontWeight_));
    return font;
}

bool Draw::DrawTheText(double x1, double y1, double x2, double y2, const QString &text)
{
    if (fontHeight_ <= 0)
        return true;
    return Paint([&](QPainter &painter) {
        painter.setFont(TextFont());
        painter.setPen(Color);
        painter.drawText(Box(x1, y1, x2, y2), Qt::TextWordWrap, text);
    }, false);
}

QRectF Draw::NoteBox(const QRectF &selected, const QString &text, QSize page) const
{
    if (fontHeight_ <= 0)
        return selected;
    // Measured on the page, whose resolution lays the text out as the painter does.
    const QFontMetricsF metrics = hDC && hDC->HasImage() ? QFontMetricsF(TextFont(), &hDC->Image())
                                                         : QFontMetricsF(TextFont());
    QRectF box = selected;
    // A click, or a box too narrow for a letter: the note runs to the page's edge.
    if (box.width() < metrics.averageCharWidth())
        box.setRight(std::max(box.left(), double(page.width())));
    const QRect wrappedIn = Box(box.left(), box.top(), box.right(), box.bottom());
    const double needed =
        metrics.boundingRect(QRectF(0, 0, wrappedIn.width(), 1e6), Qt::TextWordWrap, text.isEmpty() ? QStringLiteral("M") : text)
            .height();
    // Rounding a box to whole pixels takes up to half a pixel off each side.
    const double height = std::ceil(needed) + 1;
    if (box.top() + height > page.height())
        box.moveTop(std::max(0.0, page.height() - height));
    box.setBottom(std::max(box.bottom(), std::min(box.top() + height, double(page.height()))));
    return box;
}

QFont Draw::ShownTextFont(double scale, int dotsPerInch) const
{
    if (fontHeight_ <= 0)
        return font_;
    QFont font = TextFont();
    // A point size, as a pixel size would be rounded to whole pixels.
    font.setPointSizeF(fontHeight_ * scale * 72.0 / dotsPerInch);
    return font;
}
