#include "MainArtwork.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <numbers>

using namespace MainArtwork;

namespace {

// ---------------------------------------------------------------------------------------
// Colours: the dialogs' title blue, the window's panel and tree colours, and the palette
// of metal, manila and paper that every item picture is drawn from.

constexpr QColor kTitleBlue(24, 58, 110);
constexpr QColor kNavBlue(51, 102, 153);
constexpr QColor kPanelGrey(204, 204, 204);
constexpr QColor kTreeBlue(238, 242, 246);

constexpr QColor kMetalLight(214, 223, 235);
constexpr QColor kMetal(168, 184, 205);
constexpr QColor kMetalDark(120, 139, 166);
constexpr QColor kMetalEdge(58, 78, 108);
constexpr QColor kHandle(52, 62, 80);

constexpr QColor kManilaLight(253, 230, 156);
constexpr QColor kManila(240, 198, 98);
constexpr QColor kManilaDeep(216, 162, 62);
constexpr QColor kManilaEdge(146, 100, 28);

constexpr QColor kPaperShade(230, 235, 242);
constexpr QColor kPaperEdge(106, 118, 138);
constexpr QColor kTextLine(132, 150, 178);

constexpr QColor kGreenLight(128, 212, 104);
constexpr QColor kGreen(46, 150, 46);
constexpr QColor kGreenEdge(22, 96, 22);
constexpr QColor kArrowBlueLight(112, 176, 238);
constexpr QColor kArrowBlue(34, 96, 186);
constexpr QColor kArrowBlueEdge(20, 56, 124);

// ---------------------------------------------------------------------------------------
// Small pictures are designed on a 32-unit grid and drawn at 16 to 48 pixels.

constexpr double kUnits = 32.0;
constexpr std::array kItemSizes{16, 24, 32};
constexpr std::array kToolbarSizes{32, 48};
constexpr std::size_t kItemCount = 6;
constexpr std::size_t kToolbarCount = 12;

QPixmap Blank(const QSize &size)
{
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap Filled(const QSize &size, const QColor &colour)
{
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(colour);
    return pixmap;
}

// A painter in design units. Box() lays a rectangle's 1-pixel outline on pixel centres,
// so that edges stay sharp at every size instead of smearing over two pixels.
class Sketch {
    double scale_;

public:
    Sketch(QPaintDevice *device, int pixels) : scale_(pixels / kUnits), painter(device)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale_, scale_);
    }

    QRectF Box(double left, double top, double right, double bottom) const
    {
        return QRectF(QPointF(Snap(left), Snap(top)), QPointF(Snap(right), Snap(bottom)));
    }
    double Snap(double units) const { return (std::floor(units * scale_) + 0.5) / scale_; }
    QPointF Snap(QPointF units) const { return QPointF(Snap(units.x()), Snap(units.y())); }
    // An area on whole pixels, at least one pixel high.
    QRectF Area(double left, double top, double right, double bottom) const
    {
        const double y = std::round(top * scale_);
        const double height = qMax(1.0, std::round(bottom * scale_) - y);
        return QRectF(std::round(left * scale_) / scale_, y / scale_,
                      (std::round(right * scale_) - std::round(left * scale_)) / scale_, height / scale_);
    }
    double Pixels(double units) const { return units * scale_; }
    // Fine details are left out where they would only blur.
    bool Detailed() const { return scale_ >= 0.74; }
    // A stroke of the given width, or a sharp single pixel where that width would blur.
    QPen Stroke(const QColor &colour, double units, Qt::PenCapStyle cap = Qt::RoundCap) const
    {
        QPen pen(colour, units, Qt::SolidLine, cap);
        if (units * scale_ < 1.5) {
            pen.setWidth(1);
            pen.setCosmetic(true);
        }
        return pen;
    }

    QPainter painter;
};

QPen Hairline(const QColor &colour)
{
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QLinearGradient Vertical(double top, double bottom, const QColor &from, const QColor &to)
{
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

QLinearGradient Horizontal(double left, double right, const QColor &from, const QColor &to)
{
    QLinearGradient gradient(left, 0, right, 0);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

void Shape(QPainter &painter, const QPainterPath &path, const QBrush &fill, const QColor &edge)
{
    painter.setPen(Hairline(edge));
    painter.setBrush(fill);
    painter.drawPath(path);
}

void RoundBox(QPainter &painter, const QRectF &box, double radius, const QBrush &fill, const QColor &edge)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    Shape(painter, path, fill, edge);
}

void Polygon(QPainter &painter, const QPolygonF &points, const QBrush &fill, const QColor &edge)
{
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    Shape(painter, path, fill, edge);
}

// A straight arrow from tail to tip, as an outline to fill.
QPainterPath Arrow(QPointF tail, QPointF tip, double shaftWidth, double headWidth, double headLength)
{
    const QLineF axis(tail, tip);
    const QPointF along = (tip - tail) / axis.length();
    const QPointF across(-along.y(), along.x());
    const QPointF neck = tip - along * headLength;
    QPolygonF outline{tail + across * shaftWidth / 2, neck + across * shaftWidth / 2, neck + across * headWidth / 2,
                      tip, neck - across * headWidth / 2, neck - across * shaftWidth / 2, tail - across * shaftWidth / 2};
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    return path;
}

void FillArrow(QPainter &painter, const QPainterPath &arrow, const QColor &light, const QColor &dark, const QColor &edge)
{
    const QRectF bounds = arrow.boundingRect();
    QLinearGradient fill(bounds.topLeft(), bounds.bottomRight());
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    Shape(painter, arrow, fill, edge);
}

// ---------------------------------------------------------------------------------------
// Item pictures.

// A sheet of paper with a folded corner and lines of text.
void DrawPage(Sketch &s, double left, double top, double right, double bottom)
{
    QPainter &p = s.painter;
    const QRectF page = s.Box(left, top, right, bottom);
    const double fold = (right - left) * 0.32;
    QPainterPath sheet;
    sheet.moveTo(page.topLeft());
    sheet.lineTo(page.right() - fold, page.top());
    sheet.lineTo(page.right(), page.top() + fold);
    sheet.lineTo(page.bottomRight());
    sheet.lineTo(page.bottomLeft());
    sheet.closeSubpath();
    Shape(p, sheet, Vertical(page.top(), page.bottom(), Qt::white, kPaperShade), kPaperEdge);

    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    corner.closeSubpath();
    Shape(p, corner, Vertical(page.top(), page.top() + fold, QColor(246, 248, 251), QColor(196, 206, 220)), kPaperEdge);

    // A heading line, then body lines of uneven length.
    const double margin = (right - left) * 0.2;
    const double pitch = s.Detailed() ? 3 : 4;
    p.setPen(Hairline(kTitleBlue.lighter(150)));
    const double headingY = s.Snap(top + fold + 2.5);
    p.drawLine(QPointF(s.Snap(left + margin), headingY), QPointF(s.Snap(right - fold - 1), headingY));
    p.setPen(Hairline(kTextLine));
    int row = 0;
    for (double y = top + fold + 2.5 + pitch; y < bottom - 3; y += pitch, ++row) {
        const double shorten = (row % 3 == 2) ? (right - left) * 0.25 : 0;
        p.drawLine(QPointF(s.Snap(left + margin), s.Snap(y)), QPointF(s.Snap(right - margin - shorten), s.Snap(y)));
    }
}

// The front of a metal drawer with its label holder and pull.
void DrawDrawerFront(Sketch &s, double left, double top, double right, double bottom)
{
    QPainter &p = s.painter;
    // Small pictures would turn dark edges into black stripes.
    const QColor edge = s.Detailed() ? kMetalEdge : kMetalDark;
    RoundBox(p, s.Box(left, top, right, bottom), 0.8, Vertical(top, bottom, kMetalLight, kMetal), edge);
    const double middle = (left + right) / 2;
    const double height = bottom - top;
    const QRectF label = s.Box(middle - 2.5, top + height * 0.18, middle + 2.5, top + height * 0.42);
    // The holder's rim only shows where the drawer is big enough to carry it.
    p.setPen(Hairline(s.Pixels(height) >= 7 ? edge : QColor(Qt::white)));
    p.setBrush(Qt::white);
    p.drawRect(label);
    const double pullTop = top + height * 0.56;
    const double pullBottom = qMax(pullTop + 1.2, top + height * 0.74);
    p.setPen(Qt::NoPen);
    p.setBrush(kHandle);
    p.drawRoundedRect(s.Area(middle - 3.5, pullTop, middle + 3.5, pullBottom), 0.8, 0.8);
}

void DrawCabinet(Sketch &s)
{
    QPainter &p = s.painter;
    // A soft shadow on the floor.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(5, 28.5, 22, 3));

    const QRectF body = s.Box(6, 1, 26, 30);
    QLinearGradient metal(body.left(), 0, body.right(), 0);
    metal.setColorAt(0, kMetal);
    metal.setColorAt(0.35, kMetalLight);
    metal.setColorAt(1, kMetalDark);
    RoundBox(p, body, 1.5, metal, kMetalEdge);
    for (int i = 0; i < 3; ++i) {
        const double top = 3 + i * 9;
        DrawDrawerFront(s, 8, top, 24, top + 7.5);
    }
}

void DrawDrawer(Sketch &s)
{
    QPainter &p = s.painter;
    // The inside, seen from above and narrowing towards the back.
    const double backTop = 4, frontTop = 16;
    const QPolygonF inside{{4, frontTop}, {8, backTop}, {24, backTop}, {28, frontTop}};
    Polygon(p, inside, Vertical(backTop, frontTop, QColor(88, 104, 130), QColor(140, 156, 180)), kMetalEdge);

    // Folders standing in it, each showing its top edge and tab.
    const int folders = s.Detailed() ? 3 : 2;
    for (int i = 0; i < folders; ++i) {
        const double depth = (i + 1.0) / (folders + 1);
        const double y = backTop + (frontTop - backTop) * depth - 1;
        const double inset = 4 * (1 - depth) + 1.6;
        const double left = 4 + inset, right = 28 - inset;
        const double tabLeft = left + (right - left) * (i % 2 ? 0.55 : 0.1);
        QPainterPath folder;
        folder.moveTo(left, y + 3.5);
        folder.lineTo(left, y + 1.2);
        folder.lineTo(tabLeft, y + 1.2);
        folder.lineTo(tabLeft + 0.8, y);
        folder.lineTo(tabLeft + 5.2, y);
        folder.lineTo(tabLeft + 6, y + 1.2);
        folder.lineTo(right, y + 1.2);
        folder.lineTo(right, y + 3.5);
        folder.closeSubpath();
        Shape(p, folder, Vertical(y, y + 3.5, kManilaLight, kManila), kManilaEdge);
    }
    DrawDrawerFront(s, 2, 15, 30, 29);
}

void DrawFolderIn(Sketch &s, double left, double top, double right, double bottom)
{
    QPainter &p = s.painter;
    const double width = right - left;
    const QRectF back = s.Box(left, top + 2, right, bottom);
    const double tabRight = left + width * 0.4;
    QPainterPath rear;
    rear.moveTo(back.left(), back.bottom());
    rear.lineTo(back.left(), s.Snap(top) + 1);
    rear.quadTo(back.left(), s.Snap(top), back.left() + 1, s.Snap(top));
    rear.lineTo(tabRight, s.Snap(top));
    rear.lineTo(tabRight + 2, back.top());
    rear.lineTo(back.right(), back.top());
    rear.lineTo(back.bottomRight());
    rear.closeSubpath();
    Shape(p, rear, Vertical(top, bottom, kManila, kManilaDeep), kManilaEdge);

    // A sheet peeking out of it.
    if (bottom - top > 14) {
        p.setPen(Hairline(kPaperEdge));
        p.setBrush(Qt::white);
        p.drawRect(s.Box(left + width * 0.12, top + 3.5, right - width * 0.1, bottom - 4));
    }

    const double frontTop = top + (bottom - top) * 0.3;
    QPainterPath front;
    front.moveTo(back.left(), back.bottom());
    front.lineTo(back.left() + 0.6, s.Snap(frontTop));
    front.lineTo(back.right(), s.Snap(frontTop));
    front.lineTo(back.bottomRight());
    front.closeSubpath();
    Shape(p, front, Vertical(frontTop, bottom, kManilaLight, kManila), kManilaEdge);
    if (s.Detailed()) {
        p.setPen(Hairline(QColor(255, 246, 214)));
        const double shine = s.Snap(frontTop + 1);
        p.drawLine(QPointF(back.left() + 1.5, shine), QPointF(back.right() - 1, shine));
    }
}

void DrawFolder(Sketch &s) { DrawFolderIn(s, 2, 5, 30, 27); }

void DrawDocument(Sketch &s) { DrawPage(s, 6, 2, 26, 30); }

// A small clock face: the document waits in the holding area. Centre and radius sit on
// whole pixels so that the rim and hands stay sharp.
void DrawClock(Sketch &s, QPointF at, double radius)
{
    QPainter &p = s.painter;
    const QPointF centre = s.Snap(at);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(centre, radius + 1.5, radius + 1.5);
    QRadialGradient face(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    face.setColorAt(0, Qt::white);
    face.setColorAt(1, QColor(214, 226, 240));
    p.setPen(s.Stroke(kNavBlue, 1.8));
    p.setBrush(face);
    p.drawEllipse(centre, radius, radius);
    if (s.Detailed()) {
        p.setPen(QPen(kNavBlue, 1));
        for (int quarter = 0; quarter < 4; ++quarter) {
            const double angle = quarter * std::numbers::pi / 2;
            const QPointF direction(std::cos(angle), std::sin(angle));
            p.drawLine(centre + direction * radius * 0.68, centre + direction * radius * 0.86);
        }
    }
    p.setPen(s.Stroke(QColor(34, 40, 56), 1.6));
    p.drawLine(centre, centre + QPointF(0, -radius * 0.62));
    p.drawLine(centre, centre + QPointF(radius * 0.5, 0));
}

void DrawHeldDocument(Sketch &s)
{
    DrawPage(s, 9, 1, 28, 28);
    DrawClock(s, QPointF(10, 22), 8);
}

void DrawRecycleBin(Sketch &s)
{
    QPainter &p = s.painter;
    // A crumpled sheet thrown in.
    if (s.Detailed()) {
        const QPolygonF paper{{10, 8}, {11.5, 3.5}, {15, 5}, {17.5, 2.5}, {20, 6}, {19, 8}};
        Polygon(p, paper, Qt::white, kPaperEdge);
    }
    QPainterPath body;
    body.moveTo(7, 9);
    body.lineTo(25, 9);
    body.lineTo(23, 30);
    body.lineTo(9, 30);
    body.closeSubpath();
    QLinearGradient metal(7, 0, 25, 0);
    metal.setColorAt(0, kMetalDark);
    metal.setColorAt(0.38, QColor(232, 238, 246));
    metal.setColorAt(1, QColor(104, 124, 152));
    Shape(p, body, metal, kMetalEdge);

    p.setPen(Hairline(QColor(92, 110, 138)));
    for (const double x : {11.5, 16.0, 20.5}) {
        const double lean = (x - 16) * 0.12;
        p.drawLine(QPointF(s.Snap(x), 12.5), QPointF(s.Snap(x - lean), 27));
    }
    RoundBox(p, s.Box(5, 7, 27, 10), 1, Vertical(7, 10, kMetalLight, kMetal), kMetalEdge);
}

void DrawItem(Sketch &s, Item item)
{
    switch (item) {
    case Item::Cabinet: DrawCabinet(s); break;
    case Item::Drawer: DrawDrawer(s); break;
    case Item::Folder: DrawFolder(s); break;
    case Item::Document: DrawDocument(s); break;
    case Item::HeldDocument: DrawHeldDocument(s); break;
    case Item::RecycleBin: DrawRecycleBin(s); break;
    }
}

// A padlock in the lower right corner: red and shut, or green and open.
void DrawPadlock(Sketch &s, bool open)
{
    QPainter &p = s.painter;
    const QRectF body = s.Box(18, 20, 30, 30);
    const double legLeft = s.Snap(20.5), legRight = s.Snap(27.5);
    const double archTop = open ? 11 : 14;
    QPainterPath shackle;
    shackle.moveTo(legLeft, open ? archTop + 6 : body.top());
    shackle.lineTo(legLeft, archTop + 3.5);
    shackle.arcTo(QRectF(legLeft, archTop, legRight - legLeft, 7), 180, -180);
    shackle.lineTo(legRight, body.top());

    // A pale halo keeps the lock readable over any picture.
    const QColor halo(255, 255, 255, 220);
    p.setPen(QPen(halo, 4.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawRoundedRect(body.adjusted(-1.6, -1.6, 1.6, 1.6), 2.5, 2.5);

    p.setPen(s.Stroke(QColor(92, 100, 114), 2.4, Qt::FlatCap));
    p.drawPath(shackle);
    if (s.Detailed()) {
        p.setPen(QPen(QColor(220, 226, 234), 0.8, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(shackle);
    }

    const QColor light = open ? kGreenLight : QColor(248, 96, 80);
    const QColor dark = open ? kGreen : QColor(182, 26, 20);
    const QColor edge = open ? kGreenEdge : QColor(112, 14, 10);
    RoundBox(p, body, 1.2, Vertical(body.top(), body.bottom(), light, dark), edge);
    if (s.Detailed()) {
        p.setPen(Qt::NoPen);
        p.setBrush(edge.darker(130));
        const QPointF hole = body.center() - QPointF(0, 1);
        p.drawEllipse(hole, 1.3, 1.3);
        p.drawRect(QRectF(hole.x() - 0.55, hole.y(), 1.1, 3.2));
    }
}

enum class Mark { Plain, Locked, Unlocked, Deleted };

// Gives the picture the red of the recycle bin, keeping its shading and outline.
QPixmap RedTinted(const QPixmap &picture)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double light = qGray(line[x]) / 255.0;
            line[x] = qRgba(int(120 + 135 * light), int(14 + 176 * light * light), int(12 + 168 * light * light),
                            qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(image);
}

QPixmap ItemPicture(Item item, Mark mark, int pixels)
{
    QPixmap pixmap = Blank(QSize(pixels, pixels));
    {
        Sketch s(&pixmap, pixels);
        DrawItem(s, item);
        if (mark == Mark::Locked || mark == Mark::Unlocked)
            DrawPadlock(s, mark == Mark::Unlocked);
    }
    return mark == Mark::Deleted ? RedTinted(pixmap) : pixmap;
}

QIcon IconOf(Item item, Mark mark)
{
    QIcon icon;
    for (const int pixels : kItemSizes)
        icon.addPixmap(ItemPicture(item, mark, pixels));
    return icon;
}

const QIcon &CachedItemIcon(Item item, Mark mark)
{
    using MarkIcons = std::array<QIcon, kItemCount>;
    static const std::array<MarkIcons, 4> icons = [] {
        std::array<MarkIcons, 4> all;
        for (std::size_t m = 0; m < all.size(); ++m)
            for (std::size_t i = 0; i < kItemCount; ++i)
                all[m][i] = IconOf(Item(i), Mark(m));
        return all;
    }();
    return icons[std::size_t(mark)][std::size_t(item)];
}

// ---------------------------------------------------------------------------------------
// Toolbar pictures.

// A round badge in the lower right corner with a white symbol on it.
void DrawBadge(Sketch &s, const QPainterPath &symbol)
{
    QPainter &p = s.painter;
    const QPointF centre(24.5, 24.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawEllipse(centre, 7.6, 7.6);
    QRadialGradient fill(centre - QPointF(2, 2.5), 8);
    fill.setColorAt(0, kGreenLight);
    fill.setColorAt(1, kGreen);
    p.setPen(Hairline(kGreenEdge));
    p.setBrush(fill);
    p.drawEllipse(centre, 6.4, 6.4);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(symbol.translated(centre));
}

void DrawPlusBadge(Sketch &s)
{
    QPainterPath plus;
    plus.addRect(QRectF(-3.8, -1.15, 7.6, 2.3));
    plus.addRect(QRectF(-1.15, -3.8, 2.3, 7.6));
    plus.setFillRule(Qt::WindingFill);
    DrawBadge(s, plus.simplified());
}

void DrawPlayBadge(Sketch &s)
{
    QPainterPath play;
    play.addPolygon(QPolygonF{{-2.2, -3.6}, {3.8, 0}, {-2.2, 3.6}});
    play.closeSubpath();
    DrawBadge(s, play);
}

QPainterPath Gear(QPointF centre, double outer, double inner, double hole, int teeth)
{
    QPolygonF rim;
    const double step = 2 * std::numbers::pi / teeth;
    auto at = [&](double angle, double radius) {
        return centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
    };
    for (int i = 0; i < teeth; ++i) {
        const double a = i * step;
        rim << at(a - step * 0.32, inner) << at(a - step * 0.17, outer) << at(a + step * 0.17, outer)
            << at(a + step * 0.32, inner);
    }
    QPainterPath gear;
    gear.addPolygon(rim);
    gear.closeSubpath();
    gear.addEllipse(centre, hole, hole);
    gear.setFillRule(Qt::OddEvenFill);
    return gear;
}

void DrawSettings(Sketch &s)
{
    QPainter &p = s.painter;
    const QPainterPath small = Gear(QPointF(23.5, 23.5), 7.2, 5.4, 2.2, 8);
    QRadialGradient brass(QPointF(21, 21), 9);
    brass.setColorAt(0, QColor(255, 226, 150));
    brass.setColorAt(1, QColor(196, 142, 44));
    Shape(p, small, brass, QColor(120, 80, 16));

    const QPainterPath large = Gear(QPointF(12.5, 12.5), 11.5, 8.8, 3.6, 10);
    QRadialGradient steel(QPointF(9, 8), 15);
    steel.setColorAt(0, QColor(236, 242, 250));
    steel.setColorAt(0.6, kMetal);
    steel.setColorAt(1, kMetalDark);
    Shape(p, large, steel, kMetalEdge);
    p.setPen(Hairline(QColor(255, 255, 255, 150)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12.5, 12.5), 6.2, 6.2);
}

// A flatbed scanner with its lid raised and the light bar crossing the glass.
void DrawScanner(Sketch &s)
{
    QPainter &p = s.painter;
    Polygon(p, QPolygonF{{6, 15}, {26, 15}, {24, 3}, {8, 3}}, Vertical(3, 15, kMetal, kMetalDark), kMetalEdge);
    Polygon(p, QPolygonF{{8.2, 14}, {23.8, 14}, {22.3, 5}, {9.7, 5}}, Vertical(5, 14, QColor(252, 253, 255), kPaperShade),
            QColor(150, 164, 186));
    Polygon(p, QPolygonF{{5, 15}, {27, 15}, {30, 20}, {2, 20}},
            Vertical(15, 20, QColor(206, 228, 248), QColor(140, 182, 226)), kMetalEdge);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 240, 140, 220));
    p.drawPolygon(QPolygonF{{4.4, 17}, {27.6, 17}, {28.2, 18}, {3.8, 18}});
    RoundBox(p, s.Box(1, 20, 31, 28), 1.5, Vertical(20, 28, QColor(222, 228, 236), QColor(146, 158, 176)), kMetalEdge);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(66, 76, 94));
    p.drawRect(QRectF(5, 23.2, 14, 1.4));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(27, 24), 1.3, 1.3);
}

void DrawTransfer(Sketch &s)
{
    QPainter &p = s.painter;
    DrawFolderIn(s, 1, 15, 14, 27);
    DrawFolderIn(s, 18, 15, 31, 27);
    QPainterPath arc;
    arc.moveTo(7, 14);
    arc.cubicTo(8, 4, 22, 3, 24, 10.5);
    QPainterPathStroker stroker;
    stroker.setWidth(3);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath head;
    head.addPolygon(QPolygonF{{19.5, 10}, {28.5, 9.5}, {24.5, 16.5}});
    head.closeSubpath();
    FillArrow(p, stroker.createStroke(arc).united(head), kArrowBlueLight, kArrowBlue, kArrowBlueEdge);
}

// An open tray seen slightly from above, with a sheet lying in it. The arrow is drawn
// between the back and the front so that it reaches into the tray.
void DrawTray(Sketch &s, const QPainterPath &arrow, const QColor &light, const QColor &dark, const QColor &edge)
{
    QPainter &p = s.painter;
    Polygon(p, QPolygonF{{5, 19}, {27, 19}, {30, 24}, {2, 24}}, Vertical(19, 24, QColor(84, 98, 122), kMetalDark),
            kMetalEdge);
    p.setPen(Hairline(kPaperEdge));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{{8, 20.5}, {24, 20.5}, {25.5, 23.5}, {6.5, 23.5}});
    FillArrow(p, arrow, light, dark, edge);
    Polygon(p, QPolygonF{{2, 24}, {30, 24}, {28.5, 30}, {3.5, 30}}, Vertical(24, 30, kMetalLight, kMetal), kMetalEdge);
}

void DrawImport(Sketch &s)
{
    DrawTray(s, Arrow(QPointF(16, 1), QPointF(16, 22), 6, 14, 8), kGreenLight, kGreen, kGreenEdge);
}

void DrawExport(Sketch &s)
{
    DrawTray(s, Arrow(QPointF(16, 22), QPointF(16, 1), 6, 14, 8), kArrowBlueLight, kArrowBlue, kArrowBlueEdge);
}

void DrawMagnifier(Sketch &s)
{
    QPainter &p = s.painter;
    const QPointF lens(12.5, 12.5);
    p.setPen(QPen(kHandle, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    p.setPen(QPen(QColor(120, 130, 148), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21.2, 20.2), QPointF(27.4, 26.4));

    QRadialGradient glass(lens - QPointF(3, 3), 11);
    glass.setColorAt(0, QColor(240, 248, 255, 235));
    glass.setColorAt(1, QColor(150, 192, 232, 220));
    QLinearGradient rim(lens - QPointF(9, 9), lens + QPointF(9, 9));
    rim.setColorAt(0, QColor(226, 232, 240));
    rim.setColorAt(1, QColor(92, 106, 128));
    p.setPen(QPen(QBrush(rim), 2.6));
    p.setBrush(glass);
    p.drawEllipse(lens, 9, 9);
    p.setPen(Hairline(kMetalEdge));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(lens, 10.3, 10.3);
    p.setPen(QPen(QColor(255, 255, 255, 210), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(lens - QPointF(5.5, 5.5), QSizeF(11, 11)), 100 * 16, 70 * 16);
}

void DrawViewRun(Sketch &s)
{
    DrawPage(s, 4, 1, 23, 29);
    DrawPlayBadge(s);
}

// A diskette with its shutter and label.
void DrawDiskette(Sketch &s, double left, double top, double size)
{
    QPainter &p = s.painter;
    const double right = left + size, bottom = top + size;
    QPainterPath body;
    body.moveTo(s.Snap(left), s.Snap(top));
    body.lineTo(s.Snap(right) - 2.5, s.Snap(top));
    body.lineTo(s.Snap(right), s.Snap(top) + 2.5);
    body.lineTo(s.Snap(right), s.Snap(bottom));
    body.lineTo(s.Snap(left), s.Snap(bottom));
    body.closeSubpath();
    Shape(p, body, Vertical(top, bottom, QColor(78, 122, 192), QColor(28, 58, 118)), QColor(14, 34, 78));

    const QRectF shutter = s.Box(left + size * 0.24, top, left + size * 0.72, top + size * 0.36);
    RoundBox(p, shutter, 0.6, Horizontal(shutter.left(), shutter.right(), QColor(236, 240, 246), QColor(150, 160, 176)),
             QColor(88, 98, 116));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 68, 84));
    p.drawRect(QRectF(left + size * 0.54, top + size * 0.07, size * 0.1, size * 0.22));

    const QRectF label = s.Box(left + size * 0.14, top + size * 0.5, right - size * 0.14, bottom);
    RoundBox(p, label, 0.8, Vertical(label.top(), label.bottom(), Qt::white, QColor(226, 232, 240)),
             QColor(14, 34, 78));
    p.setPen(Hairline(kTextLine));
    for (double y = label.top() + 2.5; y < label.bottom() - 1.5; y += 2.5)
        p.drawLine(QPointF(label.left() + 2, s.Snap(y)), QPointF(label.right() - 2, s.Snap(y)));
}

void DrawBackUp(Sketch &s)
{
    DrawDiskette(s, 2, 1, 20);
    DrawDiskette(s, 10, 10, 21);
}

void DrawPrinter(Sketch &s)
{
    QPainter &p = s.painter;
    DrawPage(s, 8, 1, 24, 14);
    Polygon(p, QPolygonF{{5, 11}, {27, 11}, {30, 15}, {2, 15}},
            Vertical(11, 15, QColor(236, 240, 245), QColor(196, 204, 216)), kMetalEdge);
    RoundBox(p, s.Box(1, 15, 31, 25), 1.5, Vertical(15, 25, QColor(222, 228, 236), QColor(140, 152, 170)), kMetalEdge);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(56, 62, 76));
    p.drawRect(s.Box(5, 20, 27, 21.5));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(27, 17.5), 1.2, 1.2);
    DrawPage(s, 7, 21, 25, 31);
}

void DrawToolbarPicture(Sketch &s, int index)
{
    switch (index) {
    case 0: DrawSettings(s); break;
    case 1: DrawCabinet(s); DrawPlusBadge(s); break;
    case 2: DrawDrawer(s); DrawPlusBadge(s); break;
    case 3: DrawFolder(s); DrawPlusBadge(s); break;
    case 4: DrawScanner(s); break;
    case 5: DrawTransfer(s); break;
    case 6: DrawImport(s); break;
    case 7: DrawExport(s); break;
    case 8: DrawMagnifier(s); break;
    case 9: DrawViewRun(s); break;
    case 10: DrawBackUp(s); break;
    case 11: DrawPrinter(s); break;
    }
}

// ---------------------------------------------------------------------------------------
// The frame around the views.
//
// Every piece paints the same rounded frame line on the panel's grey. FrameLineOf gives,
// for a piece at its design size, the pixel column or row on which the line crosses it (a
// side the piece does not reach lies far outside). The values follow from where the
// window's layout puts each piece, so that neighbouring pieces draw identical pixels where
// they overlap, at whatever length the edges are stretched to.

constexpr double kFar = 10000;
constexpr double kFrameRadius = 6;

struct FrameLine {
    QSize design;
    double left, top, right, bottom;
};

FrameLine FrameLineOf(FramePart part)
{
    switch (part) {
    case FramePart::TopEdge: return {{114, 17}, -kFar, 4, kFar, kFar};
    case FramePart::TopRightCorner: return {{20, 24}, -kFar, 9, 13, kFar};
    case FramePart::BottomLeftCorner: return {{21, 23}, 9, -kFar, kFar, 15};
    case FramePart::BottomRightCorner: return {{16, 17}, -kFar, -kFar, 10, 12};
    case FramePart::LeftEdge: return {{18, 18}, 6, -kFar, kFar, kFar};
    case FramePart::BottomEdge: return {{14, 25}, -kFar, -kFar, kFar, 12};
    case FramePart::RightEdge: return {{15, 18}, -kFar, -kFar, 11, kFar};
    }
    return {};
}

// The frame whose line runs through the centres of the pixels that `line` starts and
// ends on: a soft shadow outside its right and bottom sides, the dark line, and a light
// inner edge.
void PaintFrame(QPainter &p, const QRectF &line)
{
    const QRectF centred = line.adjusted(0.5, 0.5, 0.5, 0.5);
    QPainterPath outline;
    outline.addRoundedRect(centred, kFrameRadius, kFrameRadius);

    p.save();
    QPainterPath outside;
    outside.addRect(centred.adjusted(-kFar, -kFar, kFar, kFar));
    p.setClipPath(outside.subtracted(outline));
    p.setPen(Qt::NoPen);
    for (const auto &[offset, alpha] : {std::pair{1, 46}, {2, 30}, {3, 16}}) {
        p.setBrush(QColor(0, 0, 0, alpha));
        p.drawPath(outline.translated(offset, offset));
    }
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(Hairline(QColor(104, 120, 146)));
    p.drawPath(outline);
    p.setPen(Hairline(QColor(246, 248, 250)));
    p.drawRoundedRect(centred.adjusted(1, 1, -1, -1), kFrameRadius - 1, kFrameRadius - 1);
}

// ---------------------------------------------------------------------------------------
// The view tabs: folder tabs standing on the frame's top line.

constexpr QSize kTabDesign(195, 50);
constexpr double kTabBase = 32;         // the frame's top line
constexpr double kTabTop = 6;
constexpr double kBrowseTabLeft = 45;   // where a click selects the browse view
constexpr double kBrowseTabRight = 109;
constexpr double kSearchTabLeft = 113;
constexpr double kSearchTabRight = 177;

QPainterPath TabOutline(double left, double right, double baseOverlap)
{
    const double slope = 7;
    QPainterPath tab;
    tab.moveTo(left - slope, kTabBase + 0.5 + baseOverlap);
    tab.lineTo(left - slope, kTabBase + 0.5);
    tab.cubicTo(left - 2, kTabBase + 0.5, left - 1, kTabTop + 0.5, left + 4, kTabTop + 0.5);
    tab.lineTo(right - 4, kTabTop + 0.5);
    tab.cubicTo(right + 1, kTabTop + 0.5, right + 2, kTabBase + 0.5, right + slope, kTabBase + 0.5);
    tab.lineTo(right + slope, kTabBase + 0.5 + baseOverlap);
    return tab;
}

void PaintTab(QPainter &p, double left, double right, const QString &caption, bool inFront)
{
    // The front tab runs on into the panel below it, covering the frame line there.
    const double overlap = inFront ? 2 : 0;
    const QPainterPath outline = TabOutline(left, right, overlap);
    QPainterPath area = outline;
    area.closeSubpath();
    const QColor top = inFront ? QColor(250, 252, 255) : QColor(188, 198, 214);
    const QColor bottom = inFront ? kPanelGrey : QColor(164, 176, 194);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(kTabTop, kTabBase + 1, top, bottom));
    p.drawPath(area);
    p.setBrush(Qt::NoBrush);
    p.setPen(Hairline(QColor(104, 120, 146)));
    p.drawPath(outline);
    if (inFront) {
        p.setPen(Hairline(Qt::white));
        p.drawLine(QPointF(left + 4, kTabTop + 1.5), QPointF(right - 4, kTabTop + 1.5));
    }

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(inFront);
    p.setFont(font);
    p.setPen(inFront ? kTitleBlue : QColor(70, 84, 106));
    p.drawText(QRectF(left, kTabTop + 1, right - left, kTabBase - kTabTop), Qt::AlignCenter, caption);
}

// ---------------------------------------------------------------------------------------
// The info strip: a light bar for the counter and size labels, ending in a blue cap that
// carries the Back and Forward buttons on their own blue.

constexpr QSize kStripDesign(400, 33);
constexpr double kStripCapLeft = 340;
constexpr double kStripDivider = 240;

constexpr QSize kLogoDesign(185, 48);

}  // namespace

namespace MainArtwork {

QIcon ItemIcon(Item item) { return CachedItemIcon(item, Mark::Plain); }
QIcon LockedItemIcon(Item item) { return CachedItemIcon(item, Mark::Locked); }
QIcon UnlockedItemIcon(Item item) { return CachedItemIcon(item, Mark::Unlocked); }
QIcon DeletedItemIcon(Item item) { return CachedItemIcon(item, Mark::Deleted); }

QPixmap GridPicture(Item item, const QSize &size)
{
    QPixmap pixmap = Blank(size);
    const int side = qMax(1, qMin(size.width(), size.height()));
    QPainter painter(&pixmap);
    painter.drawPixmap((pixmap.width() - side) / 2, (pixmap.height() - side) / 2, ItemPicture(item, Mark::Plain, side));
    return pixmap;
}

QPixmap TabPicture(bool searchInFront, const QSize &size)
{
    QPixmap pixmap = Filled(size, kPanelGrey);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(double(pixmap.width()) / kTabDesign.width(), double(pixmap.height()) / kTabDesign.height());

    struct Tab {
        double left, right;
        QString caption;
    };
    const Tab browse{kBrowseTabLeft, kBrowseTabRight, QStringLiteral("Browse")};
    const Tab search{kSearchTabLeft, kSearchTabRight, QStringLiteral("Search")};
    const Tab &front = searchInFront ? search : browse;
    const Tab &behind = searchInFront ? browse : search;
    PaintTab(p, behind.left, behind.right, behind.caption, false);
    PaintFrame(p, QRectF(QPointF(4, kTabBase), QPointF(kFar, kFar)));
    PaintTab(p, front.left, front.right, front.caption, true);
    return pixmap;
}

QPixmap FramePiece(FramePart part, const QSize &size)
{
    QPixmap pixmap = Filled(size, kPanelGrey);
    const FrameLine line = FrameLineOf(part);
    // An edge keeps its profile across its width and is simply longer when stretched.
    const double across = double(pixmap.width()) / line.design.width();
    const double down = double(pixmap.height()) / line.design.height();
    auto placed = [](double at, double scale) { return std::abs(at) >= kFar ? at : std::round(at * scale); };
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    PaintFrame(p, QRectF(QPointF(placed(line.left, across), placed(line.top, down)),
                         QPointF(placed(line.right, across), placed(line.bottom, down))));
    return pixmap;
}

QPixmap TreeBackground(const QSize &size)
{
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    RoundBox(p, panel, 3, Vertical(0, pixmap.height(), kTreeBlue.lighter(103), kTreeBlue.darker(103)),
             QColor(176, 190, 208));
    p.setPen(Hairline(QColor(255, 255, 255, 200)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(panel.adjusted(1, 1, -1, -1), 2, 2);
    return pixmap;
}

QPixmap InfoStrip(const QSize &size)
{
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(double(pixmap.width()) / kStripDesign.width(), double(pixmap.height()) / kStripDesign.height());
    const double width = kStripDesign.width(), height = kStripDesign.height();

    QPainterPath strip;
    strip.addRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(0, height, QColor(252, 253, 255), QColor(222, 229, 238)));
    p.drawPath(strip);

    p.save();
    p.setClipPath(strip);
    p.fillRect(QRectF(kStripCapLeft, 0, width - kStripCapLeft, height), kNavBlue);
    p.fillRect(QRectF(kStripCapLeft, 0, width - kStripCapLeft, 5), Vertical(0, 5, kNavBlue.lighter(135), kNavBlue));
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(Hairline(QColor(255, 255, 255)));
    p.drawLine(QPointF(8, 1.5), QPointF(kStripCapLeft - 1, 1.5));
    // A groove between the size label and the counter.
    p.setPen(Hairline(QColor(160, 174, 194)));
    p.drawLine(QPointF(kStripDivider + 0.5, 7), QPointF(kStripDivider + 0.5, height - 7));
    p.setPen(Hairline(Qt::white));
    p.drawLine(QPointF(kStripDivider + 1.5, 7), QPointF(kStripDivider + 1.5, height - 7));
    p.setPen(Hairline(kTitleBlue));
    p.drawLine(QPointF(kStripCapLeft + 0.5, 1), QPointF(kStripCapLeft + 0.5, height - 1));
    p.setPen(Hairline(QColor(104, 120, 146)));
    p.drawPath(strip);
    return pixmap;
}

QPixmap Logo(const QSize &size)
{
    QPixmap pixmap = Blank(size);
    {
        QPixmap mark = Blank(QSize(40, 40));
        Sketch s(&mark, 40);
        DrawCabinet(s);
        s.painter.end();
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(double(pixmap.width()) / kLogoDesign.width(), double(pixmap.height()) / kLogoDesign.height());
        p.drawPixmap(QPointF(6, 4), mark);

        QFont word(QStringLiteral("DejaVu Sans"));
        word.setPixelSize(30);
        word.setBold(true);
        word.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
        p.setFont(word);
        const QPointF baseline(52, 31);
        p.setPen(QColor(255, 255, 255, 150));
        p.drawText(baseline + QPointF(0, 1), QStringLiteral("Vobix"));
        p.setPen(kTitleBlue);
        p.drawText(baseline, QStringLiteral("Vobix"));

        QFont tagline(QStringLiteral("DejaVu Sans"));
        tagline.setPixelSize(9);
        tagline.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        p.setFont(tagline);
        p.setPen(QColor(52, 70, 98));
        p.drawText(QPointF(54, 43), QStringLiteral("DOCUMENT FILING"));
    }
    return pixmap;
}

QPixmap NavArrow(bool back, bool enabled, const QSize &size)
{
    QPixmap pixmap = Filled(size, kNavBlue);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double diameter = qMin(pixmap.width(), pixmap.height()) - 2.0;
    const QRectF button(QPointF((pixmap.width() - diameter) / 2, (pixmap.height() - diameter) / 2),
                        QSizeF(diameter, diameter));
    QLinearGradient fill(button.topLeft(), button.bottomLeft());
    fill.setColorAt(0, enabled ? QColor(150, 196, 240) : QColor(122, 146, 170));
    fill.setColorAt(0.5, enabled ? QColor(70, 130, 196) : QColor(104, 128, 152));
    fill.setColorAt(1, enabled ? QColor(30, 78, 140) : QColor(90, 112, 136));
    p.setPen(Hairline(enabled ? QColor(16, 44, 86) : QColor(62, 86, 112)));
    p.setBrush(fill);
    p.drawEllipse(button.adjusted(0.5, 0.5, -0.5, -0.5));

    const double unit = diameter / 18;
    const QPointF centre = button.center();
    const double direction = back ? -1 : 1;
    const QPainterPath arrow = Arrow(centre - QPointF(direction * 5 * unit, 0), centre + QPointF(direction * 5.5 * unit, 0),
                                     3 * unit, 9 * unit, 5 * unit);
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? QColor(255, 255, 255) : QColor(164, 180, 198));
    p.drawPath(arrow);
    return pixmap;
}

QIcon ToolbarIcon(int index)
{
    static const std::array<QIcon, kToolbarCount> icons = [] {
        std::array<QIcon, kToolbarCount> all;
        for (std::size_t i = 0; i < kToolbarCount; ++i)
            for (const int pixels : kToolbarSizes) {
                QPixmap pixmap = Blank(QSize(pixels, pixels));
                Sketch s(&pixmap, pixels);
                DrawToolbarPicture(s, int(i));
                s.painter.end();
                all[i].addPixmap(pixmap);
            }
        return all;
    }();
    return index >= 0 && index < int(kToolbarCount) ? icons[std::size_t(index)] : QIcon();
}

}  // namespace MainArtwork
