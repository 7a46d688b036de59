#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QPen>
#include <QString>

#include <functional>

class ImageControl;
class QPainter;

// The annotation tools' drawing primitives. Everything is burned into the current page of
// the image control `hDC`; coordinates are page pixels, rounded half to even. A primitive that
// paints returns false when the page could not be made ready to draw on (its 32-bit copy does
// not fit in memory): nothing was drawn and the page is as it was.
class Draw {
public:
    QColor Color = QColor(255, 255, 0);
    int LineThickness = 1;
    // The back style that the palette's thickness and back style dialog shows: fill, or
    // (off) transparent.
    bool Fill = false;
    // Shapes and lines darken what lies under them (a highlighter).
    bool Transparent = false;
    ImageControl *hDC = nullptr;

    // Setting the font builds the text font: cell height = points x 1.75 page pixels.
    void SetFont(const QFont &font);
    const QFont &Font() const { return font_; }
    int FontHeight() const { return fontHeight_; }
    int FontWeight() const { return fontWeight_; }

    [[nodiscard]] bool DrawEllipse(double x1, double y1, double x2, double y2);
    // An outline, or a filled rectangle when `filled`.
    [[nodiscard]] bool DrawRect(double x1, double y1, double x2, double y2, bool filled);
    // A line in progress: a rubber line that removes itself follows the pointer until the
    // end draws the line for good, from the start (or, `bDirect`, from the last point).
    void DrawLineStart(double x, double y);
    [[nodiscard]] bool DrawLineMove(double x, double y);
    [[nodiscard]] bool DrawLineEnd(double x, double y, bool bDirect);
    [[nodiscard]] bool DrawTheText(double x1, double y1, double x2, double y2, const QString &text);
    // The box a note goes into, on a page of `page` pixels: the box `selected` with the text
    // tool, or, where that is too narrow to hold a letter (a click), the box from its corner
    // to the page's right edge; as tall as `text` needs wrapped into it, so that DrawTheText
    // leaves none of it out, as far as the page goes.
    // A note begun too near the page's foot for its lines moves up, so that none of it falls
    // off the page.
    QRectF NoteBox(const QRectF &selected, const QString &text, QSize page) const;
    // The text font as a view showing the page `scale` times its size shows it, for a device
    // of `dotsPerInch`: a note typed in it wraps and fills its box as it will on the page.
    QFont ShownTextFont(double scale, int dotsPerInch) const;

private:
    QFont TextFont() const;
    bool Paint(const std::function<void(QPainter &)> &draw, bool highlighter) const;
    QPen LinePen() const;

    QFont font_;
    int fontHeight_ = 0;
    int fontWeight_ = 400;
    QPoint start_;
    QPoint current_;
    bool rubberShown_ = false;
};
