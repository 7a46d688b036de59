#pragma once

#include "platform/Shell.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>

// The desktop's own shell in place of the recorder, with a helper program (xdg-open,
// xdg-email) first on PATH that runs the given shell script: a real process, which notes
// its process id. Within the script, "$0" is the helper's own path.
class DesktopHelper {
public:
    DesktopHelper(const QString &name, const QString &script) : name_(name), path_(qgetenv("PATH"))
    {
        QFile program(dir_.filePath(name));
        if (!program.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the helper");
        program.write(QStringLiteral("#!/bin/sh\necho $$ > \"$0.pid\"\n%1\n").arg(script).toUtf8());
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + path_);
        SetShell(nullptr);
    }
    ~DesktopHelper() { qputenv("PATH", path_); }
    DesktopHelper(const DesktopHelper &) = delete;
    DesktopHelper &operator=(const DesktopHelper &) = delete;

    // A helper that ends with `status` after `seconds`.
    static QString EndingAfter(int seconds, int status)
    {
        return QStringLiteral("sleep %1\nexit %2").arg(seconds).arg(status);
    }
    // A helper that fails (status 3, "no method available") once Release() is called, and
    // counts as handed over (status 0) when that does not come within four seconds.
    static QString FailingWhenReleased()
    {
        return QStringLiteral("for tick in $(seq 40); do\n"
                              "  [ -e \"$0.go\" ] && exit 3\n"
                              "  sleep 0.1\n"
                              "done\n"
                              "exit 0");
    }
    void Release() const
    {
        QFile go(dir_.filePath(name_ + ".go"));
        go.open(QIODevice::WriteOnly);
    }

    // Whether the program has taken the helper's end: an ended child stays in the process
    // table until its parent reaps it, which Qt does as it handles the end, on this thread.
    bool Reaped() const
    {
        QFile pidFile(dir_.filePath(name_ + ".pid"));
        if (!pidFile.open(QIODevice::ReadOnly))
            return false;
        bool ok = false;
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt(&ok));
        return ok && ::kill(pid, 0) != 0 && errno == ESRCH;
    }

    // Whether, within half a minute, the helper has ended and the program has run what
    // handling its end left for the event loop (which runs before a call queued after it).
    bool EndHandled() const
    {
        if (!QTest::qWaitFor([this] { return Reaped(); }, 30000))
            return false;
        bool queuedCallRan = false;
        QMetaObject::invokeMethod(qApp, [&queuedCallRan] { queuedCallRan = true; }, Qt::QueuedConnection);
        return QTest::qWaitFor([&queuedCallRan] { return queuedCallRan; }, 30000);
    }

private:
    QTemporaryDir dir_;
    QString name_;
    QByteArray path_;
};
