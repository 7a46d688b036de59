#include "HandlerGuard.h"

#include "Database.h"
#include "ReportedError.h"

void EndProgramHandlerFailure(const std::exception_ptr &failure)
{
    // Rolled back before any box, whose event loop could start the next command.
    gcnDB.RollbackTrans();
    try {
        std::rethrow_exception(failure);
    } catch (const ReportedError &) {
        // Already told.
    } catch (...) {
        ReportHandlerFailure(failure);
    }
}
