#include "Application.h"

#include "HandlerGuard.h"
#include "platform/FocusReturn.h"

#include <new>

Application::Application(int &argc, char **argv) : QApplication(argc, argv) { FocusReturn::Install(); }

bool Application::notify(QObject *receiver, QEvent *event)
{
    // Our handlers end their own failures where they start. Memory can still run out in
    // Qt's own handlers (and in paint code below the guards), which throw std::bad_alloc:
    // told like any failure rather than ending the program.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        EndHandlerFailure();
        // The event was delivered; only its handler failed.
        return true;
    }
}
