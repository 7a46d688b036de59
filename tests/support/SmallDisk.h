#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>

// A tmpfs of `bytes` mounted in a mount namespace of this thread's own, so that it goes with
// the test: on a new folder, or over the folder `over`, whose files it then hides. Not
// mounted where the system does not let the test mount.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes, const QString &over = QString())
        : path_(over.isEmpty() ? folder_.path() : over)
    {
        if (!folder_.isValid() || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        mounted_ = ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0,
                           QByteArray("size=" + QByteArray::number(bytes)).constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool Mounted() const { return mounted_; }
    QString Path() const { return path_; }

private:
    QTemporaryDir folder_;
    QString path_;
    bool mounted_ = false;
};
