/*
 * Opens a path read-only, fsyncs it and reports whether both that and the close succeeded.
 */
#include "FileSync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

bool SyncToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    // close() stands first so that a failed fsync() cannot skip it.
    return ::close(fd) == 0 && synced;
}
