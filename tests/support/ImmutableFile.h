#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Sets or clears a file's immutable flag, which keeps out even its renaming and its being
// renamed over; false where the file system or the user's rights refuse it.
inline bool SetImmutable(const QString &path, bool immutable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (set) {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return set;
}

// An immutable file while this lives: a test's temporary folder must go after it.
struct ImmutableFile {
    explicit ImmutableFile(const QString &path) : path(path), set(SetImmutable(path, true)) {}
    ~ImmutableFile()
    {
        if (set)
            SetImmutable(path, false);
    }
    ImmutableFile(const ImmutableFile &) = delete;
    ImmutableFile &operator=(const ImmutableFile &) = delete;

    QString path;
    bool set;
};
