#include "DataFileReplacement.h"

#include "DataFiles.h"
#include "TransientNames.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/DurableFile.h"
#include "platform/FilesByBytes.h"

#include <cerrno>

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
    return PlainFileSize(Path());
}

void DataFileReplacement::RecordedIn(const Transaction &transaction)
{
    transaction.RequireDurable();
    ending_ = transaction.EndingWatch();
}

void DataFileReplacement::TakeName()
{
    if (!RenameInDataFolder(replacement_, fileName_, NameSync::Now))
        throw SystemFailure(errno);
    named_ = true;
}
