/*
 * Coordinates programs that share the data folder by taking flock() locks on three files. ForRun
 * builds a program's long-lived shared lock and publishes it through gRunLock; ExclusiveDataUse
 * finds it there and raises it to exclusive for one scope, or takes a lock of its own when there
 * is none. Refuse closes the descriptors and records the reason, so Held() only has to look at
 * descriptor_. A refused MakeExclusive is different: it records the reason but keeps the
 * descriptor and goes back to shared.
 */
#include "DataLock.h"

#include "AppFolder.h"
#include "DbError.h"
#include "FileNameBytes.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {
// Non-owning: ForRun's caller owns the object, and its destructor clears this pointer.
DataLock *gRunLock = nullptr;

// How long a program starting beside another one's recovery waits between two looks.
constexpr std::chrono::milliseconds kRecoveryPoll{10};

// The descriptor, or -1 with the system's reason in `error`.
int OpenLockFile(const QString &path, int &error)
{
    // O_CLOEXEC matters for the locks: a child program that inherited the descriptor would keep
    // the lock alive after this process ended.
    const int fd = ::open(FileNameBytes(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    error = fd < 0 ? errno : 0;
    return fd;
}

QString LockFileErrorText(const QString &path, int number)
{
    return QStringLiteral("The lock file %1 cannot be opened: %2.").arg(path, SystemErrorText(number));
}

bool TryLock(int fd, int operation) { return ::flock(fd, operation | LOCK_NB) == 0; }

// Waits out a signal: a lock taken waiting must not be lost to one.
void Lock(int fd, int operation)
{
    while (::flock(fd, operation) != 0 && errno == EINTR) {
    }
}

void CloseDescriptor(int &fd)
{
    // Resetting to -1 makes a second call harmless, as when the destructor runs after Refuse.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A descriptor closed when the scope ends.
struct ScopedDescriptor {
    explicit ScopedDescriptor(int descriptor) : fd(descriptor) {}
    ~ScopedDescriptor() { CloseDescriptor(fd); }
    ScopedDescriptor(const ScopedDescriptor &) = delete;
    ScopedDescriptor &operator=(const ScopedDescriptor &) = delete;
    int fd;
};
}

namespace {
enum class MarkProbe { Free, Held, Unopenable };

// Whether another process holds Kelpra's mark; Unopenable with the system's reason in `error`.
MarkProbe ProbeKelpraMark(int &error)
{
    // This opens the file anew, and flock() treats two separate opens as rivals even within one
    // process. A Kelpra probing here would therefore find its own mark held, which is why
    // OtherDataProgram asks HoldsKelpraMark() first.
    const ScopedDescriptor mark(OpenLockFile(KelpraLockPath(), error));
    if (mark.fd < 0)
        return MarkProbe::Unopenable;
    if (!TryLock(mark.fd, LOCK_EX))
        return MarkProbe::Held;
    ::flock(mark.fd, LOCK_UN);
    return MarkProbe::Free;
}
}

QString DataLockPath() { return AppFolder() + QStringLiteral("/vobix.lock"); }
QString KelpraLockPath() { return AppFolder() + QStringLiteral("/kelpra.lock"); }
QString RecoveryLockPath() { return AppFolder() + QStringLiteral("/recovery.lock"); }

DataLock::DataLock(Kind kind)
{
    if (!Open(descriptor_, DataLockPath()))
        return;
    // A shared attempt is refused only by an exclusive holder, so the reason is known at once. An
    // exclusive one may be refused by a running program, and the mark has to tell which.
    if (!TryLock(descriptor_, kind == Kind::Shared ? LOCK_SH : LOCK_EX))
        Refuse(kind == Kind::Shared ? DataLockRefusal::BackupOrRestore : WhoHoldsTheData());
}

DataLock::~DataLock()
{
    if (gRunLock == this)
        gRunLock = nullptr;
    CloseDescriptor(descriptor_);
    CloseDescriptor(kelpraMark_);
}

std::unique_ptr<DataLock> DataLock::ForRun(DataProgram program, const std::function<void()> &recover,
                                           const std::function<void()> &whileWaiting)
{
    std::unique_ptr<DataLock> lock(new DataLock);
    if (!lock->Open(lock->descriptor_, DataLockPath()))
        return lock;
    if (program == DataProgram::Kelpra) {
        if (!lock->Open(lock->kelpraMark_, KelpraLockPath()))
            return lock;
        // Taken before the data lock, so that whoever is refused because of this program's data
        // lock already finds the mark held.
        Lock(lock->kelpraMark_, LOCK_SH);
    }
    int recoveryMark = -1;
    if (!lock->Open(recoveryMark, RecoveryLockPath()))
        return lock;
    const ScopedDescriptor recovery(recoveryMark);

    bool shared = false;
    Lock(recovery.fd, LOCK_SH);
    // Getting the exclusive lock proves that no other program holds the data, so whatever
    // recover() clears belongs to none that is still running.
    if (TryLock(lock->descriptor_, LOCK_EX)) {
        recover();
        // flock() may drop the old lock before it takes the new one, so another program can slip
        // in here; shared then stays false and the loop below sorts it out.
        shared = TryLock(lock->descriptor_, LOCK_SH);
    }
    ::flock(recovery.fd, LOCK_UN);
    // Another program holds the data. An exclusive holder is a recovery only while the
    // recovery mark is held; holding the mark ourselves, no recovery can begin meanwhile.
    while (!shared) {
        // The usual way in beside running programs: their shared locks admit this one at the first
        // look.
        if (TryLock(lock->descriptor_, LOCK_SH))
            break;
        if (TryLock(recovery.fd, LOCK_EX)) {
            // The recovery may have ended between the failed try above and taking the mark.
            // Without this second try, its finished work would be reported as a backup or restore.
            shared = TryLock(lock->descriptor_, LOCK_SH);
            ::flock(recovery.fd, LOCK_UN);
            if (!shared) {
                lock->Refuse(DataLockRefusal::BackupOrRestore);
                return lock;
            }
            break;
        }
        if (whileWaiting)
            whileWaiting();
        std::this_thread::sleep_for(kRecoveryPoll);
    }
    gRunLock = lock.get();
    return lock;
}

DataLock *DataLock::RunLock() { return gRunLock; }

bool DataLock::MakeExclusive()
{
    refusal_ = DataLockRefusal::None;
    if (TryLock(descriptor_, LOCK_EX))
        return true;
    // Asked before the wait below, which may last until the holder has gone.
    refusal_ = WhoHoldsTheData();
    Lock(descriptor_, LOCK_SH);
    return false;
}

void DataLock::MakeShared() { Lock(descriptor_, LOCK_SH); }

bool DataLock::Open(int &descriptor, const QString &path)
{
    int error = 0;
    descriptor = OpenLockFile(path, error);
    if (descriptor >= 0)
        return true;
    // A mark that cannot be opened gives up the data descriptor too, so ForRun's caller sees
    // Held() false.
    openError_ = LockFileErrorText(path, error);
    Refuse(DataLockRefusal::Unopenable);
    return false;
}

void DataLock::Refuse(DataLockRefusal why)
{
    refusal_ = why;
    CloseDescriptor(descriptor_);
    CloseDescriptor(kelpraMark_);
}

DataLockRefusal DataLock::WhoHoldsTheData()
{
    int error = 0;
    switch (ProbeKelpraMark(error)) {
    case MarkProbe::Unopenable:
        openError_ = LockFileErrorText(KelpraLockPath(), error);
        return DataLockRefusal::Unopenable;
    case MarkProbe::Held:
        return DataLockRefusal::Kelpra;
    default:
        return DataLockRefusal::AnotherVobix;
    }
}

QString OtherDataProgram()
{
    // A Kelpra holds the mark itself, so only a Vobix can tell it from another program.
    const DataLock *run = DataLock::RunLock();
    int error = 0;
    if (!(run && run->HoldsKelpraMark()) && ProbeKelpraMark(error) == MarkProbe::Held)
        return QStringLiteral("Kelpra");
    return QStringLiteral("another program");
}

ExclusiveDataUse::ExclusiveDataUse() : lock_(DataLock::RunLock())
{
    // own_ stays empty on this path, which tells the destructor to hand the lock back. The run
    // lock must outlive this object, which keeps only a bare pointer to it.
    if (lock_) {
        held_ = lock_->MakeExclusive();
        return;
    }
    own_ = std::make_unique<DataLock>(DataLock::Kind::Exclusive);
    lock_ = own_.get();
    held_ = own_->Held();
}

ExclusiveDataUse::~ExclusiveDataUse()
{
    // Nothing to do otherwise: own_ releases its lock as it is destroyed, and after a refusal
    // MakeExclusive has already made the run lock shared again.
    if (held_ && !own_)
        lock_->MakeShared();
}
