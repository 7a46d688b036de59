#pragma once

#include <QProcess>
#include <QString>

#include <csignal>
#include <sys/resource.h>

// How long a restore in a process of its own may take before the test gives it up as hung.
// A restore of the test archives takes a second or two; under the sanitizers on a machine
// loaded several times over, one took longer than half a minute (its keyed database opens
// alone are slow there).
constexpr int kRestoreProcessLimitMs = 300000;

// Restores `archive` in a data_folder_driver process that the system stops (SIGXFSZ, as
// sudden as a kill) at its first write past `fileBytes` into one file: what a restore
// killed while it unpacks leaves. True when the driver ended so. Needs DATA_FOLDER_DRIVER.
inline bool RestoreKilledWhileUnpacking(const QString &appFolder, const QString &archive, rlim_t fileBytes)
{
    QProcess restore;
    restore.setChildProcessModifier([fileBytes] {
        rlimit files{};
        ::getrlimit(RLIMIT_FSIZE, &files);
        files.rlim_cur = fileBytes;
        const rlimit noCoreFile{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &files);
        ::setrlimit(RLIMIT_CORE, &noCoreFile);
        std::signal(SIGXFSZ, SIG_DFL);
    });
    restore.start(QStringLiteral(DATA_FOLDER_DRIVER), {QStringLiteral("restore"), appFolder, archive, QStringLiteral("-1"),
                                                       QStringLiteral("1"), QStringLiteral("0")});
    return restore.waitForFinished(kRestoreProcessLimitMs) && restore.exitStatus() == QProcess::CrashExit;
}
