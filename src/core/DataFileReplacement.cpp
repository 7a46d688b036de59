#include "DataFileReplacement.h"

#include "DataFiles.h"
#include "TransientNames.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/DurableFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>

DataFileReplacement::DataFileReplacement(const QString &fileName)
    : fileName_(fileName), replacement_(ReplacementNameOf(fileName))
{
    if (!IsDataFileName(fileName))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 is no name for a data file.").arg(fileName));
    RemoveFromDataFolder(replacement_);
}

DataFileReplacement::~DataFileReplacement()
{
    const Transaction::Ending ending = ending_ ? *ending_ : Transaction::Ending::RolledBack;
    if (!named_ && ending == Transaction::Ending::RolledBack)
        RemoveFromDataFolder(replacement_);
}

QString DataFileReplacement::Path() const { return DataFolder() + replacement_; }

qint64 DataFileReplacement::Synced() const
{
    if (!SyncFile(Path()))
        throw SystemFailure(errno);
    return QFileInfo(Path()).size();
}

void DataFileReplacement::TakeName()
{
    if (std::rename(DataFilePathBytes(replacement_).constData(), DataFilePathBytes(fileName_).constData()) != 0)
        throw SystemFailure(errno);
    named_ = true;
    // The rename is in place already; the sync only keeps a power cut from undoing it.
    SyncFolderNames(DataFolder());
}
