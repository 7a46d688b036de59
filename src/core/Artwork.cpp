/*
 * Paints the program's buttons, drive symbols, dialog parts, splash and About pictures with
 * QPainter. Each public function makes new pixmaps of the requested size and returns them by
 * value, so no state is shared between calls. The helpers in the unnamed namespace supply the
 * common pieces: cleared pixmaps, button faces, the panel colour and the filing cabinet. Where a
 * function returns a PictureList, the order of its entries is part of its contract, since callers
 * pick pictures by number from 1.
 */
#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {
QPixmap Blank(const QSize &size)
{
    QPixmap pixmap(size);
    // A new QPixmap holds undefined pixels. Clearing it to transparent also lets the background
    // show through around rounded corners and discs.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap Button(const QSize &size, const QColor &top, const QColor &bottom, const QColor &border)
{
    QPixmap pixmap = Blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    // The inset of half a pixel keeps the whole 1-pixel outline inside the pixmap and sharp. An 80
    // by 24 button gets a shape from 0.5 to 79.5 across and 0.5 to 23.5 down.
    const QRectF shape = QRectF(QPointF(0.5, 0.5), QSizeF(size) - QSizeF(1, 1));
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, 6, 6);
    // A soft highlight on the upper half gives the raised look.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    // For 80 by 24 this is 76 wide and 10 high from (2, 2), so the highlight ends at the middle, y
    // = 12.
    painter.drawRoundedRect(QRectF(2, 2, size.width() - 4, size.height() / 2.0 - 2), 5, 5);
    return pixmap;
}

// One button family: normal, hover (tinted with the accent) and pressed.
PictureList Family(const QSize &size, const QColor &accent)
{
    const QColor base(232, 238, 246);
    // The normal face does not use the accent, so all families look alike until hovered or
    // pressed. The factors are percentages: lighter(104) is slightly brighter, darker(120) divides
    // the brightness by 1.2.
    return {Button(size, base.lighter(104), QColor(196, 209, 226), QColor(110, 130, 160)),
            Button(size, QColor(255, 255, 255), accent.lighter(185), accent),
            Button(size, accent.lighter(170), accent.lighter(140), accent.darker(120))};
}

// The light blue of the panels the artwork stands on.
QPixmap PanelColoured(const QSize &size)
{
    // QPainter cannot paint on a null pixmap, so each side is raised to at least 1: 0 by 40
    // becomes 1 by 40.
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(QColor(183, 205, 235));
    return pixmap;
}

// A filing cabinet with three drawers.
void DrawCabinet(QPainter &painter, const QRectF &cabinet)
{
    const double w = cabinet.width();
    const double h = cabinet.height();
    // Pen and brush are set on the caller's painter and not restored, so whoever draws afterwards
    // must set its own.
    painter.setPen(QPen(QColor(40, 60, 90), 1.5));
    painter.setBrush(QColor(120, 140, 165));
    painter.drawRoundedRect(cabinet, 4, 4);
    for (int i = 0; i < 3; ++i) {
        // The drawers start at 5, 36 and 67 percent of the height and are 27 percent high. That
        // leaves gaps of 4 percent, and the last one ends at 94 percent.
        const QRectF drawer(cabinet.left() + w * 0.08, cabinet.top() + h * (0.05 + i * 0.31), w * 0.84, h * 0.27);
        painter.setBrush(QColor(160, 178, 200));
        painter.drawRect(drawer);
        painter.setBrush(QColor(70, 80, 95));
        // The handle takes a fifth of the cabinet's width, centred on the drawer.
        painter.drawRoundedRect(QRectF(drawer.center().x() - w * 0.1, drawer.top() + drawer.height() * 0.35,
                                       w * 0.2, drawer.height() * 0.16),
                                2, 2);
    }
}
}

QPixmap DialogBackground(const QSize &size) { return DialogBackground(size, QColor(182, 203, 224)); }

QPixmap DialogBackground(const QSize &size, const QColor &base)
{
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    QPainter painter(&pixmap);
    QLinearGradient fill(0, 0, 0, size.height());
    // The given base colour appears unchanged at half height, lighter above it and darker below.
    fill.setColorAt(0, base.lighter(113));
    fill.setColorAt(0.5, base);
    fill.setColorAt(1, base.darker(110));
    painter.fillRect(pixmap.rect(), fill);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    // Faint white lines on every fourth row: a height of 10 gets them at 0, 4 and 8.
    for (int y = 0; y < size.height(); y += 4)
        painter.drawLine(0, y, size.width(), y);
    return pixmap;
}

PictureList WideButtonPictures(const QSize &size)
{
    // Green, red and teal must stay in this order, as the joined list is numbered through: picture
    // 5, for example, is the hovered cancel button.
    return Family(size, QColor(0, 153, 0)) + Family(size, QColor(255, 51, 51)) + Family(size, QColor(0, 153, 153));
}

PictureList CloseButtonPictures(const QSize &size)
{
    PictureList pictures;
    // The order of the colours sets the picture numbers: the grey cross is 1 (normal), the red one
    // 2 (hover).
    for (const QColor &cross : {QColor(60, 60, 60), QColor(255, 51, 51)}) {
        QPixmap pixmap = Blank(size);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(110, 130, 160), 1));
        painter.setBrush(QColor(236, 241, 248));
        painter.drawEllipse(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
        painter.setPen(QPen(cross, 2.2, Qt::SolidLine, Qt::RoundCap));
        // The cross spans 32 to 68 percent of the width, 6.4 to 13.6 for a 20-pixel button. The
        // same margin is used vertically, so it is centred on any size but symmetrical only on a
        // square.
        const double m = size.width() * 0.32;
        painter.drawLine(QPointF(m, m), QPointF(size.width() - m, size.height() - m));
        painter.drawLine(QPointF(size.width() - m, m), QPointF(m, size.height() - m));
        pictures << pixmap;
    }
    return pictures;
}

PictureList DrivePictures(int side)
{
    // A side of 32 makes one unit 2 pixels.
    const double u = side / 16.0;  // drawn on a 16-unit grid
    const QColor edge(58, 78, 108), metal(168, 184, 205), light(214, 223, 235), lamp(46, 150, 46);
    // Each picture: a body with its outline, and a green lamp.
    auto draw = [&](const std::function<void(QPainter &)> &body, const QRectF &lampPlace) {
        QPixmap pixmap = Blank(QSize(side, side));
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(edge, 1));
        body(painter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(lamp);
        painter.drawEllipse(QRectF(lampPlace.topLeft() * u, lampPlace.size() * u));
        painter.end();
        return pixmap;
    };
    // Gradient points are pixmap coordinates, not relative to a shape: 5 to 12 units matches the
    // top and bottom of the fixed disk's box.
    QLinearGradient box(0, 5 * u, 0, 12 * u);
    box.setColorAt(0, light);
    box.setColorAt(1, metal);
    QLinearGradient disc(0, 0, side, side);
    disc.setColorAt(0, QColor(235, 240, 250));
    disc.setColorAt(0.5, QColor(190, 200, 235));
    disc.setColorAt(1, QColor(230, 215, 240));
    // The sequence removable, fixed, CD-ROM, network gives the numbers 1 to 4 and must not change.
    return {
        // Removable: a stick with its plug.
        draw([&](QPainter &p) {
            p.setBrush(QColor(70, 110, 170));
            p.drawRoundedRect(QRectF(3 * u, 5.5 * u, 9 * u, 6 * u), 1.5 * u, 1.5 * u);
            p.setBrush(light);
            p.drawRect(QRectF(12 * u, 6.5 * u, 3 * u, 4 * u));
        }, QRectF(4.5, 7.5, 2, 2)),
        // Fixed: a disk's box.
        draw([&](QPainter &p) {
            p.setBrush(box);
            p.drawRoundedRect(QRectF(1.5 * u, 5 * u, 13 * u, 7 * u), 1.5 * u, 1.5 * u);
            p.drawLine(QPointF(3 * u, 10 * u), QPointF(9 * u, 10 * u));
        }, QRectF(11, 9, 2, 2)),
        // CD-ROM: a disc, its lamp in the hole.
        draw([&](QPainter &p) {
            p.setBrush(disc);
            p.drawEllipse(QRectF(1.5 * u, 1.5 * u, 13 * u, 13 * u));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(6 * u, 6 * u, 4 * u, 4 * u));
        }, QRectF(7.25, 7.25, 1.5, 1.5)),
        // Network: a disk's box on a cable.
        draw([&](QPainter &p) {
            p.setBrush(metal);
            p.drawRoundedRect(QRectF(1.5 * u, 2 * u, 13 * u, 6.5 * u), 1.5 * u, 1.5 * u);
            // Set after the box is drawn, so only the cable is thick. Its width grows with the
            // picture, while the outlines stay 1 pixel wide.
            p.setPen(QPen(edge, 1.4 * u));
            p.drawLine(QPointF(8 * u, 8.5 * u), QPointF(8 * u, 12.5 * u));
            p.drawLine(QPointF(2 * u, 12.5 * u), QPointF(14 * u, 12.5 * u));
        }, QRectF(11, 4.5, 2, 2)),
    };
}

QPixmap DialogTabPicture(const QSize &size)
{
    QPixmap pixmap = Blank(size.expandedTo(QSize(1, 1)));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounded at the top only: the tab stands on the panel below it.
    QPainterPath tab;
    // The corner radius is capped at half the height so that it fits a low tab: a height of 12
    // gives 6, and 16 or more gives 8.
    const double w = size.width() - 1, h = size.height(), r = qMin(8.0, h / 2);
    // The path runs up the left side, across and down the right, and is left open. The fill still
    // closes it, but no outline is drawn along the bottom, where the panel joins.
    tab.moveTo(0.5, h);
    tab.lineTo(0.5, r);
    tab.quadTo(0.5, 0.5, r, 0.5);
    tab.lineTo(w - r, 0.5);
    tab.quadTo(w, 0.5, w, r);
    tab.lineTo(w, h);
    // Dark enough for the white bold heading that every dialog writes on it.
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(98, 134, 184));
    fill.setColorAt(1, QColor(46, 84, 138));
    painter.setPen(QPen(QColor(36, 62, 104), 1));
    painter.setBrush(fill);
    painter.drawPath(tab);
    return pixmap;
}

QPixmap DialogPanelPicture(const QSize &size)
{
    QPixmap pixmap = Blank(size.expandedTo(QSize(1, 1)));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, QColor(214, 226, 240));
    fill.setColorAt(1, QColor(190, 207, 228));
    painter.setPen(QPen(QColor(110, 130, 160), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 6, 6);
    return pixmap;
}

QPixmap SplashUpperArt(const QSize &size)
{
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size.width(), 0);
    fill.setColorAt(0, QColor(24, 58, 110));
    fill.setColorAt(1, QColor(64, 110, 170));
    painter.fillRect(pixmap.rect(), fill);
    QFont title(QStringLiteral("Serif"));
    // The lower limits keep the text legible and the pixel size above zero, which QFont requires.
    // A height of 100 gives a title of 55 and a subtitle of 20, while a height of 20 gives 12 and
    // 8.
    title.setPixelSize(qMax(12, size.height() * 55 / 100));
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    // Title and subtitle share the full rectangle, aligned to opposite sides with a 16-pixel
    // margin, so they can meet if the picture is narrow.
    painter.drawText(pixmap.rect().adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Vobix"));
    QFont subtitle = title;
    subtitle.setBold(false);
    subtitle.setPixelSize(qMax(8, size.height() / 5));
    painter.setFont(subtitle);
    painter.setPen(QColor(210, 225, 245));
    painter.drawText(pixmap.rect().adjusted(0, 0, -16, 0), Qt::AlignVCenter | Qt::AlignRight,
                     QStringLiteral("Document filing"));
    return pixmap;
}

QPixmap SplashLowerArt(const QSize &size)
{
    QPixmap pixmap = PanelColoured(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The cabinet takes 80 percent of the height and is centred vertically: in a picture 200 high
    // it is 160 high, 99.2 wide and starts at y = 20.
    const double h = size.height() * 0.8;
    const double w = h * 0.62;
    const QRectF cabinet(size.width() * 0.08, (size.height() - h) / 2, w, h);
    DrawCabinet(painter, cabinet);
    // Folders fanned beside it.
    const QColor folderColours[] = {QColor(230, 190, 90), QColor(210, 160, 70), QColor(240, 205, 120)};
    // Each folder stands 0.45 w further right and 0.05 h lower than the one before. As a folder is
    // 0.7 w wide, it covers the last 0.25 w of its neighbour.
    for (int i = 0; i < 3; ++i) {
        QPainterPath folder;
        const double x = cabinet.right() + w * (0.35 + i * 0.45);
        const double y = cabinet.top() + h * (0.3 + i * 0.05);
        // The outline starts at the left shoulder, 8 percent below the top, and slopes up to the
        // raised part between 0.32 w and 0.7 w.
        folder.moveTo(x, y + h * 0.08);
        folder.lineTo(x + w * 0.25, y + h * 0.08);
        folder.lineTo(x + w * 0.32, y);
        folder.lineTo(x + w * 0.7, y);
        folder.lineTo(x + w * 0.7, y + h * 0.5);
        folder.lineTo(x, y + h * 0.5);
        folder.closeSubpath();
        painter.setBrush(folderColours[i]);
        painter.setPen(QPen(QColor(120, 80, 20), 1.2));
        painter.drawPath(folder);
    }
    return pixmap;
}

QPixmap AboutArt(const QSize &size)
{
    QPixmap pixmap = PanelColoured(size);
    QPainter painter(&pixmap);
    // The product's title band across the top, as on the splash.
    const QSize band(size.width(), size.height() * 36 / 100);
    // The band is 36 percent of the height, rounded down: 300 gives 108. A height under 3 gives 0,
    // which SplashUpperArt raises to one row.
    painter.drawPixmap(0, 0, SplashUpperArt(band));
    return pixmap;
}

QPixmap AboutSideArt(const QSize &size)
{
    QPixmap pixmap = PanelColoured(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The upper part is what shows inside the About picture.
    const double w = size.width() * 0.6;
    // Centred across the width, the cabinet reaches from 6 to 44 percent of the height.
    DrawCabinet(painter, QRectF((size.width() - w) / 2, size.height() * 0.06, w, size.height() * 0.38));
    return pixmap;
}
