#include "Application.h"

#include "Database.h"
#include "ReportedError.h"
#include "platform/DbError.h"
#include "platform/FocusReturn.h"
#include "platform/MsgBox.h"

#include <exception>
#include <new>

namespace {
// The numbers the program's boxes give failures that name none of their own.
constexpr int kUnexpectedFailure = 5;
constexpr int kOutOfMemory = 7;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) { FocusReturn::Install(); }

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
    } catch (const std::bad_alloc &) {
        gcnDB.RollbackTrans();
        ReportError(kOutOfMemory, QStringLiteral("Out of memory"));
    } catch (const std::exception &error) {
        gcnDB.RollbackTrans();
        ReportError(kUnexpectedFailure, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        gcnDB.RollbackTrans();
        ReportError(kUnexpectedFailure, QStringLiteral("Unexpected failure"));
    }
    // The event was delivered; only its handler failed.
    return true;
}
