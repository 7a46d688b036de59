/*
 * Paints the viewer's toolbar and palette icons in code, so no picture files are loaded.
 * ToolbarIcon and PaletteIcon pass Drawn a function that picks a picture by index; Drawn runs it
 * once for each size in kSizes, on a transparent pixmap whose painter is scaled to the design
 * grid. The shape functions therefore work in grid units and know nothing of pixels. Within a
 * picture, later shapes cover earlier ones, and the pen and brush a shape leaves set carry over to
 * the next, so the order of calls matters.
 */
#include "ViewerArtwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace {

// Pictures are designed on a 32-unit grid and drawn at 16, 24 and 32 pixels.
constexpr double kUnits = 32.0;
constexpr std::array kSizes{16, 24, 32};

constexpr QColor kInk(40, 52, 72);
constexpr QColor kPaper(255, 255, 255);
constexpr QColor kPaperEdge(106, 118, 138);
constexpr QColor kBlue(34, 96, 186);
constexpr QColor kBlueLight(112, 176, 238);
constexpr QColor kGreen(46, 150, 46);
constexpr QColor kRed(196, 48, 48);
constexpr QColor kYellow(250, 214, 60);
constexpr QColor kMetal(168, 184, 205);

// Widths are in grid units and scale with the picture: the default 2 is one pixel wide at size 16
// and two at size 32.
QPen Line(const QColor &colour, double width = 2) { return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Leaves its line pen and shaded brush set on the painter, so a shape drawn after it sets its own.
void Sheet(QPainter &p, const QRectF &r = QRectF(7, 3, 18, 24))
{
    QLinearGradient shade(r.topLeft(), r.bottomRight());
    shade.setColorAt(0, kPaper);
    shade.setColorAt(1, QColor(226, 232, 240));
    p.setPen(Line(kPaperEdge, 1.2));
    p.setBrush(shade);
    p.drawRect(r);
    p.setPen(Line(QColor(150, 164, 186), 1.2));
    // The ruled lines follow the sheet's height: the default sheet, from 3 to 27, gets them at 8,
    // 12, 16 and 20, while the printer's short sheet, from 3 to 15, gets one at 8.
    for (double y = r.top() + 5; y < r.bottom() - 3; y += 4)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void Arrow(QPainter &p, bool left, const QColor &colour)
{
    QPainterPath path;
    path.moveTo(6, 16);
    path.lineTo(17, 6);
    path.lineTo(17, 12);
    path.lineTo(26, 12);
    path.lineTo(26, 20);
    path.lineTo(17, 20);
    path.lineTo(17, 26);
    path.closeSubpath();
    // Keeps the mirroring, pen and brush from reaching what the caller draws next.
    p.save();
    if (!left) {
        // The right arrow is the left one mirrored.
        p.translate(kUnits, 0);
        // With the shift before it, x becomes 32 - x, so the tip at 6 lands at 26. Mirroring alone
        // would put the arrow left of the picture, at negative x.
        p.scale(-1, 1);
    }
    p.setPen(Line(colour.darker(150), 1.2));
    p.setBrush(colour);
    p.drawPath(path);
    p.restore();
}

void Magnifier(QPainter &p, char sign)
{
    p.setPen(Line(kInk, 3.5));
    // The handle goes first: it starts at (19, 19), about 8.5 from the lens's centre and so inside
    // its radius of 9, and the lens drawn over it hides that end.
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(Line(kInk, 2));
    p.setBrush(QColor(220, 236, 252));
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(Line(kBlue, 2.4));
    // This bar is the whole minus sign and half of the plus; a `sign` other than '+' shows a
    // minus.
    p.drawLine(QPointF(9, 13), QPointF(17, 13));
    if (sign == '+')
        p.drawLine(QPointF(13, 9), QPointF(13, 17));
}

void FitArrows(QPainter &p, bool horizontal, bool vertical)
{
    Sheet(p, QRectF(8, 6, 16, 20));
    p.setPen(Line(kBlue, 2.2));
    if (horizontal) {
        p.drawLine(QPointF(2, 16), QPointF(30, 16));
        p.drawPolyline(QPolygonF({QPointF(6, 12), QPointF(2, 16), QPointF(6, 20)}));
        p.drawPolyline(QPolygonF({QPointF(26, 12), QPointF(30, 16), QPointF(26, 20)}));
    }
    if (vertical) {
        p.drawLine(QPointF(16, 2), QPointF(16, 30));
        p.drawPolyline(QPolygonF({QPointF(12, 6), QPointF(16, 2), QPointF(20, 6)}));
        p.drawPolyline(QPolygonF({QPointF(12, 26), QPointF(16, 30), QPointF(20, 26)}));
    }
}

void Turn(QPainter &p, bool left)
{
    Sheet(p, QRectF(9, 9, 14, 18));
    p.setPen(Line(kGreen, 2.6));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(5, 3, 22, 18);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The left
    // turn runs from 30 degrees to 150, the right one back from 150 to 30, both over the top of
    // the sheet.
    p.drawArc(arc, left ? 30 * 16 : 150 * 16, left ? 120 * 16 : -120 * 16);
    // Just below the arc's end, which is near (6.5, 7.5) or, for the right turn, (25.5, 7.5). The
    // arrowhead is laid out around this point and reaches down to y = 14.
    const QPointF tip = left ? QPointF(6.5, 9) : QPointF(25.5, 9);
    p.setBrush(kGreen);
    p.setPen(Line(kGreen, 1));
    p.drawPolygon(QPolygonF({tip + QPointF(-4, -1), tip + QPointF(4, -1), tip + QPointF(0, 5)}));
}

void Pencil(QPainter &p)
{
    p.save();
    // The pencil is drawn upright around the origin, then turned 45 degrees clockwise about the
    // picture's centre, which brings its point from (0, 12) to about (7.5, 24.5), at the lower
    // left.
    p.translate(16, 16);
    p.rotate(45);
    p.setPen(Line(kInk, 1.2));
    p.setBrush(kYellow);
    p.drawRect(QRectF(-3, -13, 6, 18));
    p.setBrush(QColor(236, 200, 160));
    p.drawPolygon(QPolygonF({QPointF(-3, 5), QPointF(3, 5), QPointF(0, 12)}));
    p.restore();
}

void Envelope(QPainter &p)
{
    p.setPen(Line(kPaperEdge, 1.4));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3, 8, 26, 17));
    p.setPen(Line(kBlue, 1.6));
    p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(16, 18), QPointF(29, 8)}));
}

void Printer(QPainter &p)
{
    Sheet(p, QRectF(9, 3, 14, 12));
    p.setPen(Line(kInk, 1.4));
    p.setBrush(kMetal);
    // Covers the foot of the sheet behind it, which then seems to feed in from above; the paper
    // drawn next lies over the body's lower edge.
    p.drawRoundedRect(QRectF(3, 13, 26, 11), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 21, 14, 8));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(25, 17), 1.4, 1.4);
}

void Floppy(QPainter &p)
{
    p.setPen(Line(kInk, 1.4));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 4, 14, 9));
    p.setBrush(kMetal);
    p.drawRect(QRectF(8, 18, 16, 10));
}

void NeighbourDocument(QPainter &p, bool previous)
{
    Sheet(p, previous ? QRectF(13, 4, 16, 22) : QRectF(3, 4, 16, 22));
    p.save();
    // At three quarters of its size the arrow spans x from 2.5 to 17.5 for the previous document
    // and from 12.5 to 27.5 for the next, overlapping the near edge of the sheet in both cases.
    p.translate(previous ? -2 : 8, 6);
    p.scale(0.75, 0.75);
    Arrow(p, previous, kBlueLight);
    p.restore();
}

void DrawToolbar(QPainter &p, int index)
{
    // The numbers are the callers' indexes and must stay in step with them. 0, 9 and 11 have no
    // picture and leave the pixmap transparent.
    switch (index) {
    case 1: Floppy(p); break;
    case 2: Magnifier(p, '+'); break;
    case 3: Magnifier(p, '-'); break;
    case 4: FitArrows(p, true, true); break;
    case 5: FitArrows(p, true, false); break;
    case 6: FitArrows(p, false, true); break;
    case 7: Turn(p, true); break;
    case 8: Turn(p, false); break;
    case 10: Arrow(p, true, kBlueLight); break;
    case 12: Arrow(p, false, kBlueLight); break;
    // The sheet must come first, or it would cover the pencil.
    case 13: Sheet(p); Pencil(p); break;
    case 14: Envelope(p); break;
    case 15: Printer(p); break;
    case 16: NeighbourDocument(p, true); break;
    case 17: NeighbourDocument(p, false); break;
    default: break;
    }
}

void DrawPalette(QPainter &p, int index)
{
    // Serves every picture here but 6, which sets a thinner pen of its own.
    p.setPen(Line(kInk, 2.2));
    switch (index) {
    case 0: p.drawLine(QPointF(5, 27), QPointF(27, 5)); break;
    case 1: {
        QPainterPath curve(QPointF(4, 22));
        curve.cubicTo(QPointF(10, 2), QPointF(16, 30), QPointF(28, 8));
        p.drawPath(curve);
        break;
    }
    // Stays an outline because a new painter has no brush; 3 is the same rectangle filled.
    case 2: p.drawRect(QRectF(5, 8, 22, 16)); break;
    case 3: p.setBrush(kBlue); p.drawRect(QRectF(5, 8, 22, 16)); break;
    case 4: p.setBrush(kBlue); p.drawEllipse(QRectF(4, 8, 24, 16)); break;
    case 5: {
        QFont font(QStringLiteral("Sans Serif"));
        // In grid units as well: the letters' font is 7.5 pixels high at size 16 and 15 at size
        // 32.
        font.setPixelSize(15);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(1, 4, 24, 22), Qt::AlignCenter, QStringLiteral("ab"));
        p.drawLine(QPointF(26, 7), QPointF(26, 25));
        break;
    }
    case 6: {
        p.setPen(Line(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawPolygon(QPolygonF({QPointF(9, 3), QPointF(9, 25), QPointF(14, 20), QPointF(18, 29), QPointF(21, 28),
                                 QPointF(17, 19), QPointF(24, 19)}));
        break;
    }
    default: break;
    }
}

QIcon Drawn(void (*draw)(QPainter &, int), int index)
{
    QIcon icon;
    for (const int pixels : kSizes) {
        QPixmap pixmap(pixels, pixels);
        // A new pixmap's content is undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Must precede `draw`: at size 24 the factor is 0.75, so grid point 32 falls on the
        // pixmap's edge.
        painter.scale(pixels / kUnits, pixels / kUnits);
        draw(painter, index);
        // Painting must have ended before the icon takes the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
}

namespace ViewerArtwork {
// An index without a picture still gives an icon holding three blank pixmaps, so isNull() does not
// reveal it.
QIcon ToolbarIcon(int index) { return Drawn(DrawToolbar, index); }
QIcon PaletteIcon(int index) { return Drawn(DrawPalette, index); }
}
