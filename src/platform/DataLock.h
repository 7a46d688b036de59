#pragma once

#include <QString>

// The lock that keeps a backup or restore and Kelpra's imports apart. It is a file in the
// application folder, outside data/, so that a restore's folder swap never moves it. Kelpra
// holds it shared for its whole run; backup and restore take it exclusively. Neither side
// waits: a lock that is held elsewhere is refused at once, and the caller says so.
// The lock is released when the object goes (the descriptor closes), and by the kernel when
// the process dies, so a killed program never leaves it held.
class DataLock {
public:
    enum class Kind { Shared, Exclusive };

    // Tries to take the lock without waiting; Held() tells whether it succeeded.
    explicit DataLock(Kind kind);
    ~DataLock();
    DataLock(const DataLock &) = delete;
    DataLock &operator=(const DataLock &) = delete;

    bool Held() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

// The lock file's path: "vobix.lock" in the application folder.
QString DataLockPath();
