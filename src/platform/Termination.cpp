#include "Termination.h"

#include <cstdlib>

namespace {
std::function<void()> &Handler()
{
    static std::function<void()> handler;
    return handler;
}
}

void EndProgram()
{
    if (Handler())
        Handler()();
    std::exit(EXIT_FAILURE);
}

void SetEndProgramHandler(std::function<void()> handler) { Handler() = std::move(handler); }
