#pragma once

#include <functional>

// Ends the program at once: no window is asked, nothing is saved.
[[noreturn]] void EndProgram();

// Tests replace the ending with a handler that must not return (it throws).
void SetEndProgramHandler(std::function<void()> handler);
