#include "Application.h"

#include "Database.h"
#include "ReportedError.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ReportedError &) {
        gcnDB.RollbackTrans();
    } catch (const DbError &error) {
        // Rolled back before the box, whose event loop could start the next command.
        gcnDB.RollbackTrans();
        ReportError(error.number, error.description);
    }
    // The event was delivered; only its handler failed.
    return true;
}
