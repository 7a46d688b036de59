#pragma once

#include "platform/DataLock.h"

#include <QProcess>

// Another process holding the data lock, as Kelpra or a backup holds it, until it goes out
// of scope. It is a process of its own (util-linux's flock, without a fork so the kill frees
// the lock) because flock() does not conflict within one open file description.
struct LockHolder {
    explicit LockHolder(const QString &mode = QStringLiteral("--shared"))
    {
        process.start(QStringLiteral("flock"), {mode, QStringLiteral("--nonblock"), QStringLiteral("--no-fork"),
                                                DataLockPath(), QStringLiteral("-c"),
                                                QStringLiteral("echo held; exec sleep 60")});
        held = process.waitForReadyRead(10000) && process.readAllStandardOutput().trimmed() == "held";
    }
    ~LockHolder()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
    bool held = false;
};
