#pragma once

#include <QProcess>
#include <QStringList>

// Another program's write transaction in a process of its own (write_lock_holder): it
// holds the write lock for `holdMs` and commits, unless the test ends first, which kills
// it and so rolls it back.
struct OtherWriter {
    enum class As { AnyProgram, Kelpra };

    OtherWriter(const QString &holder, const QString &appFolder, int holdMs, As as = As::AnyProgram)
    {
        QStringList arguments{appFolder, QString::number(holdMs)};
        if (as == As::Kelpra)
            arguments << QStringLiteral("kelpra");
        process.start(holder, arguments);
        holding = process.waitForReadyRead(10000) && process.readLine().trimmed() == "holding";
    }
    ~OtherWriter()
    {
        process.kill();
        process.waitForFinished();
    }
    OtherWriter(const OtherWriter &) = delete;
    OtherWriter &operator=(const OtherWriter &) = delete;

    QProcess process;
    bool holding = false;
};
