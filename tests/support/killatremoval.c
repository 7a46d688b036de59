/* A process killed the moment it removes one of its own transient files, for a process that
   preloads this library (LD_PRELOAD): a removal of a name whose last part begins with one of
   the ':'-separated prefixes of VOBIX_KILL_AT_REMOVAL_OF ends the process with SIGKILL before
   the name goes, as a power cut or a crash at that step would. Other removals go on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void KillAtChosenRemoval(const char *path)
{
    const char *prefixes = getenv("VOBIX_KILL_AT_REMOVAL_OF");
    if (prefixes == NULL || path == NULL)
        return;
    const char *slash = strrchr(path, '/');
    const char *name = slash ? slash + 1 : path;
    while (*prefixes != '\0') {
        const char *end = strchr(prefixes, ':');
        const size_t length = end ? (size_t)(end - prefixes) : strlen(prefixes);
        if (length > 0 && strncmp(name, prefixes, length) == 0)
            kill(getpid(), SIGKILL);
        prefixes += length + (end != NULL);
    }
}

int unlinkat(int folder, const char *path, int flags)
{
    static int (*removeName)(int, const char *, int);
    KillAtChosenRemoval(path);
    if (removeName == NULL)
        *(void **)&removeName = dlsym(RTLD_NEXT, "unlinkat");
    return removeName(folder, path, flags);
}

int unlink(const char *path) { return unlinkat(AT_FDCWD, path, 0); }
