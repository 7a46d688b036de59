#pragma once

class QColor;
class QWidget;

// Fills a control's background with a colour: windows, panels, check boxes and buttons
// alike (each fills from its own palette role), and a tree or list behind its items.
void SetBackgroundColour(QWidget *widget, const QColor &colour);
void SetTextColour(QWidget *widget, const QColor &colour);

// White text for the captions the dialogs write on their light pictures, on a dark blue
// ground of its own so that it stays legible whatever lies behind it.
void SetWhiteCaption(QWidget *widget);
