#include "NewDataFile.h"

#include "platform/DbError.h"

std::unique_ptr<StagedFile> StagedFile::Write(const QString &extension,
                                              const std::function<bool(const QString &stagedPath)> &write)
{
    auto file = std::make_unique<StagedFile>();
    if (!file->staging_.isValid())
        throw DbError(ErrorNumber::FileIo, file->staging_.errorString());
    file->path_ = file->staging_.filePath(QStringLiteral("new") + extension);
    if (!write(file->path_))
        return nullptr;
    return file;
}

std::unique_ptr<DataFileCopy> StagedFile::CopyIn(const QString &name) const
{
    return std::make_unique<DataFileCopy>(path_, name);
}
