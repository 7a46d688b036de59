#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <stdexcept>

// Points SANE at a configuration folder of the test's own: `dll.conf` lists the backends
// (SANE's "test" backend for two virtual scanners, nothing for a machine without one), and
// `testConf`, when given, is the test backend's own `test.conf` (how its scanners behave).
// SANE reads them when it starts, so a test program makes this before its first scanner.
class SaneTestBackend {
public:
    explicit SaneTestBackend(const QByteArray &backends, const QByteArray &testConf = QByteArray())
    {
        if (!dir_.isValid())
            throw std::runtime_error("cannot make the SANE configuration folder");
        Write(QStringLiteral("dll.conf"), backends);
        if (!testConf.isEmpty())
            Write(QStringLiteral("test.conf"), testConf);
        qputenv("SANE_CONFIG_DIR", dir_.path().toLocal8Bit());
        // The test backend's reader writes into a pipe that a cancelled scan closes; the
        // test runner's handler for the resulting SIGPIPE (a stack trace) can hang the
        // scan. Ignored, the reader sees EPIPE and ends, as it does in the program.
        std::signal(SIGPIPE, SIG_IGN);
    }

private:
    void Write(const QString &name, const QByteArray &content)
    {
        QFile conf(dir_.filePath(name));
        if (!conf.open(QIODevice::WriteOnly) || conf.write(content) != content.size())
            throw std::runtime_error("cannot write the SANE configuration");
    }

    QTemporaryDir dir_;
};
