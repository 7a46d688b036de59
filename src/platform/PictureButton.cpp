/*
 * Draws a flat push button entirely by itself: picture, caption, then focus frame. The setters
 * store a value and schedule a repaint, and the pointer events run the base handling before they
 * emit their signals.
 */
#include "PictureButton.h"

#include "FittedText.h"

#include <QPainter>

PictureButton::PictureButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::SetPicture(const QPixmap &picture)
{
    picture_ = picture;
    update();
}

void PictureButton::SetTextColor(const QColor &colour)
{
    textColour_ = colour;
    update();
}

void PictureButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    emit MouseEnter();
}

void PictureButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    emit MouseLeave();
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is stretched over the whole button, whatever its proportions.
    if (!picture_.isNull())
        painter.drawPixmap(rect(), picture_);
    QFont captionFont = font();
    captionFont.setBold(true);
    // The mnemonic mark is not drawn, so it is left out of the text to be fitted.
    painter.setFont(FontFitting(captionFont, QString(text()).remove(u'&'), width() - 6));
    painter.setPen(isEnabled() ? textColour_ : QColor(128, 128, 128));
    const QRect textRect = isDown() ? rect().translated(1, 1) : rect();
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        painter.setPen(QPen(QColor(0, 0, 0, 90), 1, Qt::DotLine));
        // The outline ends one pixel past the rectangle's size, so -4 leaves three pixels free on
        // the right, as on the left.
        painter.drawRoundedRect(rect().adjusted(3, 3, -4, -4), 3, 3);
    }
}
