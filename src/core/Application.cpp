#include "Application.h"

#include "HandlerGuard.h"
#include "platform/FocusReturn.h"

#include <QUnhandledException>

#include <new>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    SetHandlerFailureSink(&EndProgramHandlerFailure);
    FocusReturn::Install();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // Our handlers end their own failures where they start. Memory can still run out in
    // Qt's own handlers (and in paint code below the guards), which throw std::bad_alloc,
    // and paint code that spreads its work over the thread pool gets a worker's failure
    // back as QUnhandledException: told like any failure rather than ending the program.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        EndHandlerFailure();
        // The event was delivered; only its handler failed.
        return true;
    } catch (const QUnhandledException &) {
        EndHandlerFailure();
        return true;
    }
}
