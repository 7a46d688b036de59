/* Immutable files where the machine cannot make one (no CAP_LINUX_IMMUTABLE, a container, a
   file system without the flag), for a test executable linked with this library ahead of the
   C library: a file registered here is refused with EPERM, as the kernel refuses an immutable
   one, by the calls the programs and SQLite make on files. Its names are neither renamed,
   renamed over, removed nor linked; it is not opened for writing or truncating, nor truncated;
   write, pwrite and ftruncate on a descriptor of it fail. Files are told by device and inode,
   as the flag sits on the inode, so a name relative to a folder's descriptor, or another link
   of the file, is refused too. The C library's calls from within itself (fopen's open, for
   one) pass untouched, and only this process meets the refusals. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

int RefuseChangesToFile(dev_t device, ino_t inode);
void AllowChangesToFile(dev_t device, ino_t inode);

/* Registered files; an inode of 0 is a free slot. Read lock-free from any thread (and from
   a signal handler's write); changed by the test's thread alone. */
enum { kSlots = 16 };
static dev_t devices[kSlots];
static ino_t inodes[kSlots];
static int registered;

int RefuseChangesToFile(dev_t device, ino_t inode)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        if (__atomic_load_n(&inodes[slot], __ATOMIC_ACQUIRE) == 0) {
            __atomic_store_n(&devices[slot], device, __ATOMIC_RELAXED);
            __atomic_store_n(&inodes[slot], inode, __ATOMIC_RELEASE);
            __atomic_add_fetch(&registered, 1, __ATOMIC_RELEASE);
            return 0;
        }
    }
    errno = ENOSPC;
    return -1;
}

void AllowChangesToFile(dev_t device, ino_t inode)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        if (__atomic_load_n(&inodes[slot], __ATOMIC_ACQUIRE) == inode &&
            __atomic_load_n(&devices[slot], __ATOMIC_RELAXED) == device) {
            __atomic_store_n(&inodes[slot], 0, __ATOMIC_RELEASE);
            __atomic_sub_fetch(&registered, 1, __ATOMIC_RELEASE);
            return;
        }
    }
}

static int IsRegistered(const struct stat *status)
{
    for (int slot = 0; slot < kSlots; ++slot)
        if (status->st_ino != 0 && __atomic_load_n(&inodes[slot], __ATOMIC_ACQUIRE) == status->st_ino &&
            __atomic_load_n(&devices[slot], __ATOMIC_RELAXED) == status->st_dev)
            return 1;
    return 0;
}

/* Whether the name (fstatat's arguments) is a registered file. A name that is not there is
   left to the real call, which says so. */
static int NamesRegistered(int folder, const char *name, int flags)
{
    if (__atomic_load_n(&registered, __ATOMIC_ACQUIRE) == 0)
        return 0;
    const int saved = errno;
    struct stat status;
    const int found = fstatat(folder, name, &status, flags) == 0 && IsRegistered(&status);
    errno = saved;
    return found;
}

static int DescribesRegistered(int fd) { return NamesRegistered(fd, "", AT_EMPTY_PATH); }

static int Refused(void)
{
    errno = EPERM;
    return -1;
}

/* The C library's function of that name, found on first use: a library that starts before
   this one may call it before any constructor of this one has run. */
#define REAL(name, type)                                  \
    static __typeof__(type) real;                         \
    if (__atomic_load_n(&real, __ATOMIC_ACQUIRE) == NULL) \
        __atomic_store_n(&real, (type)dlsym(RTLD_NEXT, name), __ATOMIC_RELEASE);

/* An open that would write or truncate an existing registered file. An exclusive creation
   meets an existing file with EEXIST first, as in the kernel. */
static int OpenRefused(int folder, const char *path, int flags)
{
    if ((flags & O_CREAT) && (flags & O_EXCL))
        return 0;
    if ((flags & O_ACCMODE) == O_RDONLY && !(flags & O_TRUNC))
        return 0;
    return NamesRegistered(folder, path, (flags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0);
}

static mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

#define OPEN_AT(name)                                                                          \
    int name(int folder, const char *path, int flags, ...)                                     \
    {                                                                                          \
        REAL(#name, int (*)(int, const char *, int, ...))                                      \
        va_list arguments;                                                                     \
        va_start(arguments, flags);                                                            \
        const mode_t mode = ModeOf(flags, arguments);                                          \
        va_end(arguments);                                                                     \
        return OpenRefused(folder, path, flags) ? Refused() : real(folder, path, flags, mode); \
    }
#define OPEN(name)                                                                       \
    int name(const char *path, int flags, ...)                                           \
    {                                                                                    \
        REAL(#name, int (*)(const char *, int, ...))                                     \
        va_list arguments;                                                               \
        va_start(arguments, flags);                                                      \
        const mode_t mode = ModeOf(flags, arguments);                                    \
        va_end(arguments);                                                               \
        return OpenRefused(AT_FDCWD, path, flags) ? Refused() : real(path, flags, mode); \
    }
/* What code built with _FORTIFY_SOURCE calls where the flags are not known when compiled. */
#define FORTIFIED_OPEN(name)                                                       \
    int name(const char *path, int flags)                                          \
    {                                                                              \
        REAL(#name, int (*)(const char *, int))                                    \
        return OpenRefused(AT_FDCWD, path, flags) ? Refused() : real(path, flags); \
    }
#define FORTIFIED_OPEN_AT(name)                                                          \
    int name(int folder, const char *path, int flags)                                    \
    {                                                                                    \
        REAL(#name, int (*)(int, const char *, int))                                     \
        return OpenRefused(folder, path, flags) ? Refused() : real(folder, path, flags); \
    }
int __open_2(const char *path, int flags);
int __open64_2(const char *path, int flags);
int __openat_2(int folder, const char *path, int flags);
int __openat64_2(int folder, const char *path, int flags);

OPEN(open)
OPEN(open64)
OPEN_AT(openat)
OPEN_AT(openat64)
FORTIFIED_OPEN(__open_2)
FORTIFIED_OPEN(__open64_2)
FORTIFIED_OPEN_AT(__openat_2)
FORTIFIED_OPEN_AT(__openat64_2)

#define TRUNCATE(name)                                                              \
    int name(const char *path, off_t length)                                        \
    {                                                                               \
        REAL(#name, int (*)(const char *, off_t))                                   \
        return NamesRegistered(AT_FDCWD, path, 0) ? Refused() : real(path, length); \
    }
#define FTRUNCATE(name)                                                \
    int name(int fd, off_t length)                                     \
    {                                                                  \
        REAL(#name, int (*)(int, off_t))                               \
        return DescribesRegistered(fd) ? Refused() : real(fd, length); \
    }
TRUNCATE(truncate)
TRUNCATE(truncate64)
FTRUNCATE(ftruncate)
FTRUNCATE(ftruncate64)

/* SQLite writes its database with pwrite64. */
#define PWRITE(name)                                                                 \
    ssize_t name(int fd, const void *bytes, size_t count, off_t offset)              \
    {                                                                                \
        REAL(#name, ssize_t (*)(int, const void *, size_t, off_t))                   \
        return DescribesRegistered(fd) ? Refused() : real(fd, bytes, count, offset); \
    }
PWRITE(pwrite)
PWRITE(pwrite64)

ssize_t write(int fd, const void *bytes, size_t count)
{
    REAL("write", ssize_t(*)(int, const void *, size_t))
    return DescribesRegistered(fd) ? Refused() : real(fd, bytes, count);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    REAL("renameat2", int (*)(int, const char *, int, const char *, unsigned int))
    // Without replacing, a name in the way refuses the rename with EEXIST.
    if (NamesRegistered(fromFolder, from, AT_SYMLINK_NOFOLLOW) ||
        (!(flags & RENAME_NOREPLACE) && NamesRegistered(toFolder, to, AT_SYMLINK_NOFOLLOW)))
        return Refused();
    return real(fromFolder, from, toFolder, to, flags);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    return renameat2(fromFolder, from, toFolder, to, 0);
}

int rename(const char *from, const char *to) { return renameat2(AT_FDCWD, from, AT_FDCWD, to, 0); }

int unlinkat(int folder, const char *path, int flags)
{
    REAL("unlinkat", int (*)(int, const char *, int))
    return NamesRegistered(folder, path, AT_SYMLINK_NOFOLLOW) ? Refused() : real(folder, path, flags);
}

int unlink(const char *path) { return unlinkat(AT_FDCWD, path, 0); }

int remove(const char *path)
{
    REAL("remove", int (*)(const char *))
    return NamesRegistered(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW) ? Refused() : real(path);
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    REAL("linkat", int (*)(int, const char *, int, const char *, int))
    const int follow = (flags & AT_SYMLINK_FOLLOW) ? 0 : AT_SYMLINK_NOFOLLOW;
    if (NamesRegistered(fromFolder, from, follow | (flags & AT_EMPTY_PATH)))
        return Refused();
    return real(fromFolder, from, toFolder, to, flags);
}

int link(const char *from, const char *to) { return linkat(AT_FDCWD, from, AT_FDCWD, to, 0); }
