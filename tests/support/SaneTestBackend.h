#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

// Points SANE at a configuration folder of the test's own: `dll.conf` lists the backends
// (SANE's "test" backend for two virtual scanners, nothing for a machine without one).
// SANE reads it when it starts, so a test program makes this before its first scanner.
class SaneTestBackend {
public:
    explicit SaneTestBackend(const QByteArray &backends)
    {
        QFile conf(dir_.filePath(QStringLiteral("dll.conf")));
        if (!dir_.isValid() || !conf.open(QIODevice::WriteOnly) || conf.write(backends) != backends.size())
            throw std::runtime_error("cannot write the SANE configuration");
        qputenv("SANE_CONFIG_DIR", dir_.path().toLocal8Bit());
    }

private:
    QTemporaryDir dir_;
};
