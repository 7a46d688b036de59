#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

// The colour a box shows behind its text, read from what it draws: a point inside its frame
// below the text.
inline QColor BackgroundShown(QWidget &box)
{
    const QImage drawn = box.grab().toImage();
    return drawn.pixelColor(drawn.width() / 2, drawn.height() - 3);
}
