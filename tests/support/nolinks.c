/* The data folder on a file system without hard links (FAT, exFAT), for a process that
   preloads this library (LD_PRELOAD): a new name inside the folder that VOBIX_NO_LINKS_IN
   names (anywhere when it is not set) is refused as those file systems refuse it, so the
   programs move each new file to its name there. Elsewhere links are made as before: Qt's
   temporary files in the staging folders outside it take their names by one. A name given
   relative to a folder's descriptor is taken with that folder's path; the rest as given. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int InFolderWithoutLinks(const char *name)
{
    const char *folder = getenv("VOBIX_NO_LINKS_IN");
    if (folder == NULL || *folder == '\0')
        return 1;
    const size_t length = strlen(folder);
    return strncmp(name, folder, length) == 0 && (name[length] == '/' || name[length] == '\0');
}

/* `name` as a path: joined to the path of `folder` where it is relative to that descriptor.
   NULL where that path cannot be read. */
static const char *PathOf(int folder, const char *name, char *path, size_t size)
{
    if (name[0] == '/' || folder == AT_FDCWD)
        return name;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    const ssize_t length = readlink(link, path, size - 1);
    if (length <= 0 || (size_t)length + 1 + strlen(name) >= size)
        return NULL;
    path[length] = '\0';
    strcat(strcat(path, "/"), name);
    return path;
}

/* Whether the link gives an unnamed file (O_TMPFILE, as Qt's temporary files are made) its
   first name. Such a file is never made on FAT, where Qt names its temporary files at once:
   its naming passes, as the file Qt would have made there does. */
static int NamesUnnamedFile(const char *from, int flags)
{
    return (flags & AT_EMPTY_PATH) != 0 || strncmp(from, "/proc/self/fd/", 14) == 0;
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    static int (*linkWhereAllowed)(int, const char *, int, const char *, int);
    char path[PATH_MAX];
    const char *target = PathOf(toFolder, to, path, sizeof path);
    if (!NamesUnnamedFile(from, flags) && (target == NULL || InFolderWithoutLinks(target))) {
        errno = EPERM;
        return -1;
    }
    if (linkWhereAllowed == NULL)
        *(void **)&linkWhereAllowed = dlsym(RTLD_NEXT, "linkat");
    return linkWhereAllowed(fromFolder, from, toFolder, to, flags);
}

int link(const char *from, const char *to) { return linkat(AT_FDCWD, from, AT_FDCWD, to, 0); }
