#pragma once

#include <chrono>
#include <functional>

// How a write that met another program's write transaction waits for the write lock.
struct WriteLockWait {
    std::chrono::milliseconds limit;
    // Shown: past a moment, a small modal window says whom the program waits for and offers
    // Cancel; the other windows repaint meanwhile but take no input. Silent: nothing runs
    // until the lock is taken or the limit passes.
    bool shown;
};

// Calls `take` (one attempt with a short busy timeout of its own, true once the lock is
// held) until it succeeds. Throws DbError SQLITE_BUSY when the limit passes or the user
// cancels; a failure of `take` itself ends the wait as it is. The wait is shown only on
// the windows' thread of a program with windows.
void WaitForWriteLock(const std::function<bool()> &take, const WriteLockWait &how);
