/*
 * Sets a caption smaller by half points until it fits, measured afresh at each paint.
 */
#include "FittedText.h"

#include <QFontMetrics>
#include <QPainter>

QFont FontFitting(QFont font, const QString &text, int width)
{
    // A font sized in pixels reports -1 points, so it passes through unchanged.
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    return font;
}

void FittedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setFont(FontFitting(font(), text(), area.width()));
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, int(alignment()), text());
}
