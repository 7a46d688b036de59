#include "HandlerGuard.h"

#include "DbError.h"
#include "MsgBox.h"
#include "WriteLockWait.h"

#include <QUnhandledException>

#include <new>

namespace {
// The numbers the program's boxes give failures that name none of their own.
constexpr int kUnexpectedFailure = 5;
constexpr int kOutOfMemory = 7;

HandlerFailureSink sink = &ReportHandlerFailure;
}

void SetHandlerFailureSink(HandlerFailureSink newSink) { sink = newSink ? newSink : &ReportHandlerFailure; }

void ReportHandlerFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const WriteWaitCancelled &) {
        // The user's choice, not a failure: nothing to tell.
    } catch (const DbError &error) {
        ReportError(error.number, error.description);
    } catch (const std::bad_alloc &) {
        ReportError(kOutOfMemory, QStringLiteral("Out of memory"));
    } catch (const QUnhandledException &error) {
        // A worker's failure, carried out of Qt's thread pool: told as the worker's own.
        if (error.exception())
            sink(error.exception());
        else
            ReportError(kUnexpectedFailure, QStringLiteral("Unexpected failure"));
    } catch (const std::exception &error) {
        ReportError(kUnexpectedFailure, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportError(kUnexpectedFailure, QStringLiteral("Unexpected failure"));
    }
}

void EndHandlerFailure() { sink(std::current_exception()); }
