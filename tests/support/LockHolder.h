#pragma once

#include "platform/DataLock.h"

#include <QProcess>

// Another process holding the data lock as one of the programs holds it, until it goes out
// of scope. It is a process of its own (util-linux's flock, without a fork so the kill frees
// the lock) because flock() does not conflict within one open file description.
struct LockHolder {
    enum class As {
        Kelpra,  // the data lock shared, and Kelpra's mark
        Vobix,   // the data lock shared, as a running Vobix holds it
        Backup,  // the data lock exclusive, as a backup or restore holds it
    };

    explicit LockHolder(As as = As::Kelpra)
    {
        QStringList arguments;
        if (as == As::Kelpra)
            arguments << QStringLiteral("--shared") << QStringLiteral("--no-fork") << KelpraLockPath()
                      << QStringLiteral("flock");
        arguments << (as == As::Backup ? QStringLiteral("--exclusive") : QStringLiteral("--shared"))
                  << QStringLiteral("--nonblock") << QStringLiteral("--no-fork") << DataLockPath()
                  << QStringLiteral("-c") << QStringLiteral("echo held; exec sleep 60");
        process.start(QStringLiteral("flock"), arguments);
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

// Whether some process holds the data lock in a way that keeps an exclusive attempt out,
// tried from a process of its own.
inline bool DataLockHeldElsewhere()
{
    QProcess probe;
    probe.start(QStringLiteral("flock"), {QStringLiteral("--exclusive"), QStringLiteral("--nonblock"), DataLockPath(),
                                          QStringLiteral("true")});
    return probe.waitForFinished(10000) && probe.exitCode() != 0;
}
