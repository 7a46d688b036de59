#include "DurableFile.h"

#include "FileNameBytes.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <cerrno>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <linux/magic.h>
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
// Whether the open file's file system is one whose journal commits in order: a later
// commit holds every change made before it to any file.
bool JournalCommitsInOrder(int fd)
{
    struct statfs system {};
    return ::fstatfs(fd, &system) == 0 && (system.f_type == EXT4_SUPER_MAGIC || system.f_type == XFS_SUPER_MAGIC);
}
}

bool WriteOutFile(const QString &path)
{
    return SyncOpened(path, 0, [](int fd) {
        if (!JournalCommitsInOrder(fd))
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
