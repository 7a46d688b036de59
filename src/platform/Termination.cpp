#include "Termination.h"

#include "Scanner.h"

#include <cstdlib>

namespace {
std::function<void(EndStatus)> &Handler()
{
    static std::function<void(EndStatus)> handler;
    return handler;
}
}

void EndProgram(EndStatus status)
{
    if (Handler())
        Handler()(status);
    // std::exit skips the application's end, which would have ended SANE.
    EndScanning();
    std::exit(status == EndStatus::Finished ? EXIT_SUCCESS : EXIT_FAILURE);
}

void SetEndProgramHandler(std::function<void(EndStatus)> handler) { Handler() = std::move(handler); }
