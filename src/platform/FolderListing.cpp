/*
 * Walks a folder's entries once and puts each name with the files or the folders by the type the
 * entry carries, asking stat only for links and unknown types. The lists are appended to, not
 * emptied, and a null one is skipped. A read error ends the walk, but what was found is still
 * sorted.
 */
#include "FolderListing.h"

#include "FileNameBytes.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

bool ReadFolder(const QString &folder, QStringList *files, QStringList *folders)
{
    // The closing slash makes one prefix serve opendir and stat: "/a" becomes "/a/", and its entry
    // "b" is then "/a/b".
    const QByteArray prefix = FileNameBytes(folder.endsWith(u'/') ? folder : folder + u'/');
    DIR *directory = ::opendir(prefix.constData());
    if (!directory)
        return false;
    bool complete = true;
    for (;;) {
        errno = 0;  // how readdir tells an error from the end
        const dirent *entry = ::readdir(directory);
        if (!entry) {
            complete = errno == 0;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        bool isFile = entry->d_type == DT_REG;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // stat follows a link: what it leads to counts.
            struct stat status {};
            // A failed stat leaves both flags false, which drops the entry.
            if (::stat((prefix + name).constData(), &status) == 0) {
                isFile = S_ISREG(status.st_mode);
                isFolder = S_ISDIR(status.st_mode);
            }
        }
        if (isFile && files)
            *files << FileNameFromBytes(name);
        if (isFolder && folders)
            *folders << FileNameFromBytes(name);
    }
    ::closedir(directory);
    if (files)
        files->sort(Qt::CaseInsensitive);
    if (folders)
        folders->sort(Qt::CaseInsensitive);
    return complete;
}
