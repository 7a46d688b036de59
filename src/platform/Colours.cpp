/*
 * Recolours widgets by editing a copy of their palette and setting it back, which keeps the other
 * roles as they were.
 */
#include "Colours.h"

#include <QAbstractScrollArea>
#include <QWidget>

void SetBackgroundColour(QWidget *widget, const QColor &colour)
{
    // Without this a plain child widget leaves its background unpainted and the colour would not
    // show.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    // A push button's role is Button, not Window.
    palette.setColor(widget->backgroundRole(), colour);
    widget->setPalette(palette);
    // A tree or list paints its items' background on its viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        SetBackgroundColour(area->viewport(), colour);
}

void SetTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void SetWhiteCaption(QWidget *widget)
{
    SetTextColour(widget, Qt::white);
    SetBackgroundColour(widget, QColor(46, 84, 138));
}
