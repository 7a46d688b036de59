#include "WriteLockWait.h"

#include "DataLock.h"
#include "DbError.h"
#include "HandlerGuard.h"
#include "WindowOwner.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <sqlcipher/sqlite3.h>

#include <exception>

namespace {
// A shorter wait passes unseen: the window would only flicker.
constexpr qint64 kNoticeableWaitMs = 250;

// The window belongs to the windows' thread of a program with windows.
bool OnTheWindowsThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return qobject_cast<const QApplication *>(application) && QThread::currentThread() == application->thread();
}

[[noreturn]] void ThrowLimitPassed()
{
    // What SQLite itself says when its own wait runs out.
    throw DbError(SQLITE_BUSY, QStringLiteral("database is locked"));
}

// Tries until the lock is taken or `untilMs` have passed since the wait began.
bool TakenBefore(const std::function<bool()> &take, const QElapsedTimer &since, qint64 untilMs)
{
    while (since.elapsed() < untilMs)
        if (take())
            return true;
    return false;
}

// Whom the program waits for, and Cancel. Application-modal, so no other window of the
// program takes input while it is up.
class WriteLockWaitWindow : public QDialog {
public:
    explicit WriteLockWaitWindow(const QString &who) : QDialog(OwnerOfNewWindow())
    {
        setObjectName(QStringLiteral("WriteLockWaitWindow"));
        setWindowTitle(QCoreApplication::applicationName());
        setWindowModality(Qt::ApplicationModal);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Waiting for %1 to finish writing to the data.").arg(who), this));
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
        layout->addWidget(cancel, 0, Qt::AlignHCenter);
        connect(cancel, &QPushButton::clicked, this, Guarded([this] { reject(); }));
    }
};

enum WaitEnd { Taken, LimitPassed, Cancelled, Failed };

// The wait's own event loop: the window takes input, the others only repaint, and `take`
// is tried again each time the loop comes round.
void WaitShown(const std::function<bool()> &take, qint64 limitMs, const QElapsedTimer &since)
{
    WriteLockWaitWindow window(OtherDataProgram());
    QEventLoop loop;
    std::exception_ptr failure;
    QTimer retry;
    QObject::connect(&retry, &QTimer::timeout, &loop, Guarded([&] {
        // Nothing crosses Qt's dispatch: a failure is thrown again once the loop has ended.
        try {
            if (take()) {
                retry.stop();
                loop.exit(Taken);
            } else if (since.elapsed() >= limitMs) {
                retry.stop();
                loop.exit(LimitPassed);
            }
        } catch (...) {
            failure = std::current_exception();
            retry.stop();
            loop.exit(Failed);
        }
    }));
    QObject::connect(&window, &QDialog::rejected, &loop, Guarded([&] {
        retry.stop();
        loop.exit(Cancelled);
    }));
    // An arrow over the window, also where the caller shows the busy cursor.
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    window.show();
    retry.start(0);
    const int end = loop.exec();
    QGuiApplication::restoreOverrideCursor();
    switch (end) {
    case Taken:
        return;
    case Cancelled:
        throw WriteWaitCancelled();
    case Failed:
        std::rethrow_exception(failure);
    default:
        ThrowLimitPassed();
    }
}
}

void WaitForWriteLock(const std::function<bool()> &take, const WriteLockWait &how)
{
    QElapsedTimer since;
    since.start();
    const qint64 limitMs = how.limit.count();
    const bool shown = how.shown && OnTheWindowsThread();
    if (TakenBefore(take, since, shown ? std::min(kNoticeableWaitMs, limitMs) : limitMs))
        return;
    if (!shown)
        ThrowLimitPassed();
    WaitShown(take, limitMs, since);
}
