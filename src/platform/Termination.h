#pragma once

#include <functional>

enum class EndStatus {
    Finished,  // the work that ends the program is done (a restore): exit status 0
    Failed,    // the program cannot go on: exit status 1
};

// Ends the program at once: no window is asked, nothing is saved.
[[noreturn]] void EndProgram(EndStatus status);

// Tests replace the ending with a handler that must not return (it throws).
void SetEndProgramHandler(std::function<void(EndStatus)> handler);
