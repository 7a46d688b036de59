#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPen>
#include <QString>

#include <functional>

class ImageControl;
class QPainter;

// The annotation tools' drawing primitives. Everything is burned into the current page of
// the image control `hDC`; coordinates are page pixels, rounded half to even.
class Draw {
public:
    QColor Color = QColor(255, 255, 0);
    int LineThickness = 1;
    bool Fill = false;
    // Shapes and lines darken what lies under them (a highlighter).
    bool Transparent = false;
    ImageControl *hDC = nullptr;

    // Setting the font builds the text font: cell height = points x 1.75 page pixels.
    void SetFont(const QFont &font);
    const QFont &Font() const { return font_; }
    int FontHeight() const { return fontHeight_; }
    int FontWeight() const { return fontWeight_; }

    void DrawEllipse(double x1, double y1, double x2, double y2);
    void DrawRect(double x1, double y1, double x2, double y2);
    // A line in progress: a rubber line that removes itself follows the pointer until the
    // end draws the line for good, from the start (or, `bDirect`, from the last point).
    void DrawLineStart(double x, double y);
    void DrawLineMove(double x, double y);
    void DrawLineEnd(double x, double y, bool bDirect);
    void DrawTheText(double x1, double y1, double x2, double y2, const QString &text);

private:
    void Paint(const std::function<void(QPainter &)> &draw, bool highlighter) const;
    QPen LinePen() const;

    QFont font_;
    int fontHeight_ = 0;
    int fontWeight_ = 400;
    QPoint start_;
    QPoint current_;
    bool rubberShown_ = false;
};
