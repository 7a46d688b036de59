#include "HandlerGuard.h"

#include "Database.h"
#include "ReportedError.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"

#include <exception>
#include <new>

namespace {
// The numbers the program's boxes give failures that name none of their own.
constexpr int kUnexpectedFailure = 5;
constexpr int kOutOfMemory = 7;
}

void EndHandlerFailure()
{
    try {
        throw;
    } catch (const ReportedError &) {
        gcnDB.RollbackTrans();
    } catch (const DbError &error) {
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
}
