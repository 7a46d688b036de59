#pragma once

#include <QObject>

// Gives the focus back, when a window closes, to the window that was active when it opened.
// The window system does not: after a box on a dialog that then closes in turn, no window
// is active and keys do nothing until the user clicks.
class FocusReturn : public QObject {
public:
    using QObject::QObject;

    // Watches every window of the application from now on.
    static void Install();
    // The window the focus is on its way back to, while no window has it yet; else none.
    static QWidget *ReturningTo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
