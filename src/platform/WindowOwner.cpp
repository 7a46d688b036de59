#include "WindowOwner.h"

#include "FocusReturn.h"

#include <QApplication>
#include <QWidget>

QWidget *OwnerOfNewWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // Just after a window has closed: the one it was opened from.
    if (QWidget *returning = FocusReturn::ReturningTo())
        return returning;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            return window;
    return nullptr;
}
