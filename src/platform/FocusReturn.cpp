#include "FocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {
const char *const kOpener = "focusReturnsTo";
// The window system activates the opener a moment later.
QPointer<QWidget> gReturningTo;

bool TakesFocus(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

void NoteOpener(QWidget *window)
{
    if (window->property(kOpener).isValid())
        return;
    QWidget *opener = QApplication::activeWindow();
    if (!opener && window->parentWidget())
        opener = window->parentWidget()->window();
    if (opener && opener != window)
        window->setProperty(kOpener, QVariant::fromValue(QPointer<QWidget>(opener)));
}

void ReturnFocus(QWidget *window)
{
    const QPointer<QWidget> opener = window->property(kOpener).value<QPointer<QWidget>>();
    window->setProperty(kOpener, QVariant());
    if (!opener || !opener->isVisible())
        return;
    // A window closed while another has the focus leaves the focus there.
    const QWidget *active = QApplication::activeWindow();
    if (active && active != window)
        return;
    // A modal window still open elsewhere keeps the focus.
    const QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != opener)
        return;
    gReturningTo = opener.data();
    opener->activateWindow();
}
}

void FocusReturn::Install()
{
    static FocusReturn *installed = nullptr;
    if (installed)
        return;
    installed = new FocusReturn(qApp);
    qApp->installEventFilter(installed);
}

QWidget *FocusReturn::ReturningTo()
{
    if (!gReturningTo || !gReturningTo->isVisible() || QApplication::activeWindow())
        return nullptr;
    return gReturningTo;
}

bool FocusReturn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    auto *window = qobject_cast<QWidget *>(watched);
    // Only what the program does: a window the user minimises keeps its opener.
    if (!window || !window->isWindow() || event->spontaneous() || !TakesFocus(window))
        return false;
    if (event->type() == QEvent::Show)
        NoteOpener(window);
    else
        ReturnFocus(window);
    return false;
}
