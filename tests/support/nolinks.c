/* The data folder on a file system without hard links (FAT, exFAT), for a process that
   preloads this library (LD_PRELOAD): a new name inside the folder that VOBIX_NO_LINKS_IN
   names (anywhere when it is not set) is refused as those file systems refuse it, so the
   programs move each new file to its name there. Elsewhere links are made as before: Qt's
   temporary files in the staging folders outside it take their names by one. Names are
   compared as given; the programs give whole paths. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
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

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    static int (*linkWhereAllowed)(int, const char *, int, const char *, int);
    if (InFolderWithoutLinks(to)) {
        errno = EPERM;
        return -1;
    }
    if (linkWhereAllowed == NULL)
        *(void **)&linkWhereAllowed = dlsym(RTLD_NEXT, "linkat");
    return linkWhereAllowed(fromFolder, from, toFolder, to, flags);
}

int link(const char *from, const char *to) { return linkat(AT_FDCWD, from, AT_FDCWD, to, 0); }
