#include "DurableFile.h"

#include "FileNameBytes.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {
FileSync &SyncOverride()
{
    static FileSync sync;
    return sync;
}

// Opens `path` read-only and runs `sync` on it; errno is the failed step's.
bool SyncOpened(const QString &path, int flags, const std::function<int(int fd)> &sync)
{
    const int fd = ::open(FileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool synced = sync(fd) == 0;
    const int failure = errno;
    ::close(fd);
    errno = failure;
    return synced;
}
}

bool SyncFile(const QString &path)
{
    return SyncOpened(path, 0, [](int fd) { return SyncOverride() ? SyncOverride()(fd) : ::fsync(fd); });
}

bool SyncFiles(const QStringList &paths)
{
    constexpr qsizetype kSyncsAtOnce = 16;
    std::atomic<qsizetype> next = 0;
    std::atomic<int> failure = 0;
    const auto syncSome = [&] {
        for (qsizetype i = next++; i < paths.size() && failure == 0; i = next++) {
            if (!SyncFile(paths[i])) {
                int none = 0;
                failure.compare_exchange_strong(none, errno);
            }
        }
    };
    std::vector<std::thread> syncing;
    try {
        for (qsizetype i = 1; i < std::min(kSyncsAtOnce, paths.size()); ++i)
            syncing.emplace_back(syncSome);
    } catch (const std::system_error &) {
        // Fewer threads than asked for sync the rest.
    }
    syncSome();
    for (std::thread &thread : syncing)
        thread.join();
    errno = failure;
    return failure == 0;
}

bool SyncFolderNames(const QString &folder) { return SyncOpened(folder, O_DIRECTORY, ::fsync); }

namespace {
// The name the kernel gives the block device `device` ("vda", "loop3", "dm-0"); empty when
// it has none.
std::string BlockDeviceName(dev_t device)
{
    const std::string link = "/sys/dev/block/" + std::to_string(major(device)) + ':' + std::to_string(minor(device));
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    target[length] = '\0';
    const char *name = std::strrchr(target, '/');
    return name ? name + 1 : target;
}

// Whether the ext2/3/4 file system on `device` is mounted with a journal in data=ordered
// mode, as the ext4 driver lists its options; false where that cannot be read.
bool ExtMountedDataOrdered(dev_t device)
{
    const std::string name = BlockDeviceName(device);
    if (name.empty())
        return false;
    std::ifstream options("/proc/fs/ext4/" + name + "/options");
    for (std::string option; std::getline(options, option);)
        if (option == "data=ordered")
            return true;
    return false;
}

// Whether the open file's file system is mounted with a journal that holds, in the order
// made, every change before a later sync on it: ext3 or ext4 in data=ordered mode, whose
// writing of a page ends only once the blocks it allocated are recorded; and XFS, which
// journals always and records a write's new size as the write ends. Anything unknown, or
// a journal that cannot be read, is not: ext2, and ext4 made without one, write a folder's
// own blocks at its sync, never the files' sizes. Asked per file, so kept per mount.
bool MountedWithOrderedJournal(int fd)
{
    struct stat file {};
    struct statfs system {};
    if (::fstat(fd, &file) != 0 || ::fstatfs(fd, &system) != 0)
        return false;
    if (system.f_type == XFS_SUPER_MAGIC)
        return true;
    if (system.f_type != EXT4_SUPER_MAGIC)
        return false;
    // The file system's own id beside the device's: another file system made or mounted on
    // the same device later is asked anew.
    using Mount = std::tuple<dev_t, int, int>;
    static std::mutex guard;
    static std::map<Mount, bool> known;
    const Mount mount{file.st_dev, system.f_fsid.__val[0], system.f_fsid.__val[1]};
    const std::lock_guard<std::mutex> lock(guard);
    const auto found = known.find(mount);
    if (found != known.end())
        return found->second;
    return known[mount] = ExtMountedDataOrdered(file.st_dev);
}
}

bool WriteOutFile(const QString &path)
{
    return SyncOpened(path, 0, [](int fd) {
        if (!MountedWithOrderedJournal(fd))
            return ::fsync(fd);
        // The wait ends once the blocks the writing allocated are recorded in the journal.
        return ::sync_file_range(fd, 0, 0,
                                 SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    });
}

void SetFileSync(FileSync sync) { SyncOverride() = std::move(sync); }

bool WriteFileDurably(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(FileNameBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = true;
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        written = put > 0;
        done += put;
    }
    written = written && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    return written && SyncFolderNames(QFileInfo(path).absolutePath());
}
