#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// Whether the field's left edge is drawn red, as a field whose text was refused is.
inline bool FramedInRed(QWidget *field)
{
    const QImage drawn = field->grab().toImage();
    const QColor edge = drawn.pixelColor(0, drawn.height() / 2);
    return edge.red() > 200 && edge.green() < 80 && edge.blue() < 80;
}
