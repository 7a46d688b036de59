#include "WindowOwner.h"

#include <QApplication>
#include <QWidget>

QWidget *OwnerOfNewWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            return window;
    return nullptr;
}
