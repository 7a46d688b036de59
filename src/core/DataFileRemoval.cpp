#include "DataFileRemoval.h"

#include "DataFiles.h"
#include "TransientNames.h"
#include "platform/FileNameBytes.h"
#include "platform/Transaction.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DataFileRemoval::~DataFileRemoval()
{
    if (!committed_)
        for (const QString &name : marked_)
            RenameInDataFolder(RemovalMarkOf(name), name, NameSync::Later, folder_);
    if (folder_ >= 0)
        ::close(folder_);
}

bool DataFileRemoval::Mark(const QString &name)
{
    if (!IsDataFileName(name) || marked_.contains(name))
        return true;
    if (folder_ < 0 && (folder_ = ::open(DataFilePathBytes(QString()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0)
        return false;
    struct stat status {};
    if (::fstatat(folder_, FileNameBytes(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISREG(status.st_mode) || !RenameInDataFolder(name, RemovalMarkOf(name), NameSync::Later, folder_))
        return false;
    marked_.insert(name);
    return true;
}

void DataFileRemoval::Commit(Transaction &transaction)
{
    // The renames on disk first: a durable commit whose marks a power cut undid would leave
    // the files under their own names with no row, never to be removed.
    if (!marked_.isEmpty())
        SyncDataFolderNames();
    transaction.Commit();
    committed_ = true;
    for (const QString &name : marked_)
        ::unlinkat(folder_, FileNameBytes(RemovalMarkOf(name)).constData(), 0);
}
