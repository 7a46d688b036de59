#pragma once

#include <exception>
#include <type_traits>
#include <utility>

// Qt's event dispatch and signal machinery are not exception-safe: a failure that crosses
// them leaves Qt's own objects behind. So every handler that Qt calls ends its failures
// where it starts: a slot or lambda given to connect() through Guarded(), an event
// override in a function try block whose handler calls EndHandlerFailure():
//   void frmX::keyPressEvent(QKeyEvent *event)
//   try {
//       ...
//   } catch (...) {
//       EndHandlerFailure();
//   }
// (an eventFilter's handler returns true: the failed event counts as handled).

// What ends a handler's failure. The programs install theirs at their start, which also
// undoes what only they know of (core/HandlerGuard.h); until then ReportHandlerFailure.
using HandlerFailureSink = void (*)(const std::exception_ptr &failure);
// nullptr puts ReportHandlerFailure back.
void SetHandlerFailureSink(HandlerFailureSink sink);

// Tells a failure in a box with the critical icon: a DbError as "Error: n description",
// running out of memory and any other exception under the numbers of their own; a worker's
// failure carried out of Qt's thread pool is told as the worker's own. A write's wait that
// the user cancelled is no failure and is not told.
void ReportHandlerFailure(const std::exception_ptr &failure);

// Ends the failure that the enclosing catch block handles, through the installed sink. The
// program goes on.
void EndHandlerFailure();

// Runs one handler; a failure ends as EndHandlerFailure says.
template <typename Handler>
void RunGuarded(Handler &&handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        EndHandlerFailure();
    }
}

namespace HandlerGuardDetail {

// A failed handler that owes Qt an answer gives the neutral one: false, null, empty.
template <typename Result, typename Call>
Result CallGuarded(Call &&call)
{
    if constexpr (std::is_void_v<Result>) {
        RunGuarded(std::forward<Call>(call));
    } else {
        Result result{};
        RunGuarded([&] { result = call(); });
        return result;
    }
}

// The wrapper takes exactly the handler's parameters, so that connect() passes a signal's
// leading arguments to it as it would to the handler itself.
template <typename Lambda, typename Result, typename... Args>
auto GuardedLambda(Lambda lambda, Result (Lambda::*)(Args...) const)
{
    return [lambda = std::move(lambda)](Args... args) -> Result {
        return CallGuarded<Result>([&] { return lambda(std::forward<Args>(args)...); });
    };
}

template <typename Lambda, typename Result, typename... Args>
auto GuardedLambda(Lambda lambda, Result (Lambda::*)(Args...))
{
    return [lambda = std::move(lambda)](Args... args) mutable -> Result {
        return CallGuarded<Result>([&] { return lambda(std::forward<Args>(args)...); });
    };
}

}

// A handler for connect() or a callback that Qt's signals reach:
//   connect(button, &QPushButton::clicked, this, Guarded(this, &frmX::cmdX_Click));
//   connect(button, &QPushButton::clicked, this, Guarded([this] { cmdX_Click(1); }));
template <typename Object, typename Class, typename Result, typename... Args>
auto Guarded(Object *object, Result (Class::*handler)(Args...))
{
    return [object, handler](Args... args) -> Result {
        return HandlerGuardDetail::CallGuarded<Result>(
            [&] { return (object->*handler)(std::forward<Args>(args)...); });
    };
}

template <typename Lambda>
auto Guarded(Lambda lambda)
{
    return HandlerGuardDetail::GuardedLambda(std::move(lambda), &Lambda::operator());
}
