#include "NewDataFile.h"

#include "platform/DbError.h"

#include <QTemporaryDir>

std::unique_ptr<DataFileCopy> WriteNewDataFile(const QString &name,
                                               const std::function<bool(const QString &stagedPath)> &write)
{
    QTemporaryDir staging;
    if (!staging.isValid())
        throw DbError(ErrorNumber::FileIo, staging.errorString());
    const QString staged = staging.filePath(name);
    if (!write(staged))
        return nullptr;
    return std::make_unique<DataFileCopy>(staged, name);
}
