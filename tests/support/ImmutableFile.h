#pragma once

#include <QFile>
#include <QString>

#include <cstdlib>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// The refusals of an immutable file made inside this process (support/immutablefiles.c, which
// a test executable that includes this header links).
extern "C" int RefuseChangesToFile(dev_t device, ino_t inode);
extern "C" void AllowChangesToFile(dev_t device, ino_t inode);

// Sets or clears a file's immutable flag, which keeps out even its renaming and its being
// renamed over; false where the file system or the user's rights refuse it.
// VOBIX_TEST_NO_IMMUTABLE_FLAG refuses it here, as a machine without the right does.
inline bool SetImmutable(const QString &path, bool immutable)
{
    const char *refused = std::getenv("VOBIX_TEST_NO_IMMUTABLE_FLAG");
    if (immutable && refused && *refused)
        return false;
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

// An immutable file while this lives: by its flag where the machine allows it, else by the
// same refusals made to this process alone. A test's temporary folder must go after it.
struct ImmutableFile {
    explicit ImmutableFile(const QString &path) : path(path), flagged(SetImmutable(path, true))
    {
        if (!flagged && ::stat(QFile::encodeName(path).constData(), &status) == 0)
            refused = RefuseChangesToFile(status.st_dev, status.st_ino) == 0;
        set = flagged || refused;
    }
    ~ImmutableFile()
    {
        if (flagged)
            SetImmutable(path, false);
        if (refused)
            AllowChangesToFile(status.st_dev, status.st_ino);
    }
    ImmutableFile(const ImmutableFile &) = delete;
    ImmutableFile &operator=(const ImmutableFile &) = delete;

    QString path;
    bool flagged;
    bool refused = false;
    struct stat status {};
    bool set;
};
