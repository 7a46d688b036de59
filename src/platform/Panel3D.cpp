/*
 * Gives a frame a raised one-pixel edge and passes its background colour to SetBackgroundColour.
 */
#include "Panel3D.h"

#include "Colours.h"

Panel3D::Panel3D(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(1);
}

void Panel3D::SetBackColor(const QColor &colour)
{
    SetBackgroundColour(this, colour);
}
