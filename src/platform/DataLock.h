#pragma once

#include <QString>

#include <functional>
#include <memory>

// The locks that keep the programs writing the data folder apart from a backup or restore.
// They are files in the application folder, outside data/, so that a restore's folder swap
// never moves them, taken with flock(), so the kernel releases them when a process dies and
// a killed program never leaves one held.
//
// - The data lock ("vobix.lock"): every Vobix and Kelpra holds it shared for its whole run;
//   a backup or restore holds it exclusively, and a program starting holds it exclusively
//   while it clears what a killed one left.
// - Kelpra's mark ("kelpra.lock"): Kelpra holds it shared for its run as well. flock cannot
//   tell who holds a lock, so a refused backup tries this one, without waiting, to tell
//   Kelpra from another Vobix.
// - The recovery mark ("recovery.lock"): a program starting holds it shared from before it
//   tries the exclusive data lock until its lock is shared again, so that another program
//   starting beside it waits for the recovery instead of taking it for a backup.
// Marks are taken waiting: a probe holds one for microseconds only.

// Why a lock was not taken.
enum class DataLockRefusal {
    None,             // taken
    Unopenable,       // a lock file cannot be opened at all: OpenErrorText() names it
    Kelpra,           // exclusive refused: Kelpra is running
    AnotherVobix,     // exclusive refused: another Vobix is running, backing up or restoring
    BackupOrRestore,  // shared refused: a backup or restore holds the data
};

enum class DataProgram { Vobix, Kelpra };

class DataLock {
public:
    enum class Kind { Shared, Exclusive };

    // One attempt without waiting.
    explicit DataLock(Kind kind);
    ~DataLock();
    DataLock(const DataLock &) = delete;
    DataLock &operator=(const DataLock &) = delete;

    // A program's hold on the data for its whole run, taken at its start. When no other
    // program holds the data, `recover` runs first under the exclusive lock; when one does,
    // it is skipped (waiting only for another program's recovery), and the lock is shared.
    // Refused while a backup or restore holds the data. Once held it is the process's run
    // lock (RunLock()) until it goes. `whileWaiting` runs at every look while another
    // program's start-up recovery keeps this one waiting.
    static std::unique_ptr<DataLock> ForRun(DataProgram program, const std::function<void()> &recover,
                                            const std::function<void()> &whileWaiting = {});
    // This process's run lock; nullptr when it has none (tools, tests).
    static DataLock *RunLock();

    bool Held() const { return descriptor_ >= 0; }
    bool HoldsKelpraMark() const { return kelpraMark_ >= 0; }
    // Why the last attempt, to take the lock or to make it exclusive, failed.
    DataLockRefusal Refusal() const { return refusal_; }
    // For Unopenable: the lock file's path and the system's reason.
    const QString &OpenErrorText() const { return openError_; }

    // Shared to exclusive on the same descriptor, without waiting. flock drops the shared
    // lock before it tries, so a refused attempt takes the shared lock back (waiting, since
    // a backup of another program may have slipped in) and returns false.
    bool MakeExclusive();
    // Exclusive to shared again, waiting for the same reason.
    void MakeShared();

private:
    DataLock() = default;
    // Opens a lock file into `descriptor`; refused as Unopenable when it cannot.
    bool Open(int &descriptor, const QString &path);
    void Refuse(DataLockRefusal why);
    // After a refused exclusive attempt: Kelpra or another Vobix, told by Kelpra's mark.
    DataLockRefusal WhoHoldsTheData();

    int descriptor_ = -1;
    int kelpraMark_ = -1;
    DataLockRefusal refusal_ = DataLockRefusal::None;
    QString openError_;
};

// Exclusive use of the data folder for one backup or restore: this process's run lock
// made exclusive, and shared again when the scope ends; in a process without one, an
// exclusive lock of its own.
class ExclusiveDataUse {
public:
    ExclusiveDataUse();
    ~ExclusiveDataUse();
    ExclusiveDataUse(const ExclusiveDataUse &) = delete;
    ExclusiveDataUse &operator=(const ExclusiveDataUse &) = delete;

    bool Held() const { return held_; }
    DataLockRefusal Refusal() const { return lock_->Refusal(); }
    const QString &OpenErrorText() const { return lock_->OpenErrorText(); }

private:
    std::unique_ptr<DataLock> own_;
    DataLock *lock_;
    bool held_;
};

// Whom a write of this process may be waiting for: "Kelpra" while another process holds
// Kelpra's mark (told only where this process is no Kelpra), else "another program".
QString OtherDataProgram();

// The lock files' paths, in the application folder.
QString DataLockPath();
QString KelpraLockPath();
QString RecoveryLockPath();
