#include "HandlerGuard.h"

#include "Database.h"
#include "ReportedError.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"

#include <QUnhandledException>

#include <exception>
#include <new>

namespace {
// The numbers the program's boxes give failures that name none of their own.
constexpr int kUnexpectedFailure = 5;
constexpr int kOutOfMemory = 7;
}

namespace {
void ReportFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ReportedError &) {
        // Already told.
    } catch (const DbError &error) {
        ReportError(error.number, error.description);
    } catch (const std::bad_alloc &) {
        ReportError(kOutOfMemory, QStringLiteral("Out of memory"));
    } catch (const QUnhandledException &error) {
        // A worker's failure, carried out of Qt's thread pool: told as the worker's own.
        if (error.exception())
            ReportFailure(error.exception());
        else
            ReportError(kUnexpectedFailure, QStringLiteral("Unexpected failure"));
    } catch (const std::exception &error) {
        ReportError(kUnexpectedFailure, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportError(kUnexpectedFailure, QStringLiteral("Unexpected failure"));
    }
}
}

void EndHandlerFailure()
{
    // Rolled back before any box, whose event loop could start the next command.
    gcnDB.RollbackTrans();
    ReportFailure(std::current_exception());
}
