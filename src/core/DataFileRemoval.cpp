#include "DataFileRemoval.h"

#include "DataFiles.h"
#include "NewDataFile.h"
#include "TransientNames.h"
#include "platform/AppFolder.h"
#include "platform/Transaction.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {
bool RenameInDataFolder(const QString &from, const QString &to)
{
    return std::rename(DataFilePathBytes(from).constData(), DataFilePathBytes(to).constData()) == 0;
}
}

DataFileRemoval::~DataFileRemoval()
{
    if (committed_)
        return;
    for (const QString &name : marked_)
        RenameInDataFolder(RemovalMarkOf(name), name);
}

bool DataFileRemoval::Mark(const QString &name)
{
    if (!IsDataFileName(name) || marked_.contains(name))
        return true;
    struct stat status {};
    if (::lstat(DataFilePathBytes(name).constData(), &status) != 0)
        return errno == ENOENT;
    if (!S_ISREG(status.st_mode) || !RenameInDataFolder(name, RemovalMarkOf(name)))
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
        QFile::remove(DataFolder() + RemovalMarkOf(name));
}
