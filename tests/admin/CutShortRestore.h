#pragma once

#include <QProcess>
#include <QString>

#include <csignal>
#include <sys/resource.h>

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
    return restore.waitForFinished(30000) && restore.exitStatus() == QProcess::CrashExit;
}
