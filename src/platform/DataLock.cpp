#include "DataLock.h"

#include "AppFolder.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString DataLockPath() { return AppFolder() + QStringLiteral("/vobix.lock"); }

DataLock::DataLock(Kind kind)
{
    const QByteArray path = QFile::encodeName(DataLockPath());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const int operation = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    if (::flock(fd, operation) != 0) {
        ::close(fd);
        return;
    }
    descriptor_ = fd;
}

DataLock::~DataLock()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}
