#pragma once

#include <chrono>
#include <exception>
#include <functional>

// How a write that met another program's write transaction waits for the write lock.
struct WriteLockWait {
    std::chrono::milliseconds limit;
    // Shown: past a moment, a small modal window says whom the program waits for and offers
    // Cancel; the other windows repaint meanwhile but take no input. Silent: nothing runs
    // until the lock is taken or the limit passes.
    bool shown;
};

// The user cancelled the wait: nothing was written, and nothing failed. It is no DbError, so
// no failure path reports it: the command ends where it began (its handler's guard), where
// nothing is told, and the user is back where the command started.
class WriteWaitCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "cancelled while waiting to write"; }
};

// Calls `take` (one attempt with a short busy timeout of its own, true once the lock is
// held) until it succeeds. Throws DbError SQLITE_BUSY when the limit passes, and
// WriteWaitCancelled when the user cancels; a failure of `take` itself ends the wait as it
// is. The wait is shown only on the windows' thread of a program with windows.
void WaitForWriteLock(const std::function<bool()> &take, const WriteLockWait &how);
