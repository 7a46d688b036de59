#pragma once

#include "DataFiles.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A new file made whole in a staging folder outside the data folder, before its number is
// taken: a crash leaves nothing half-made in the data folder, and the database is not held
// while a page downloads or an image is encoded.
class StagedFile {
public:
    // Null when `write` reports a failure; throws DbError (FileIo) when no staging folder can be
    // made. `extension` (".tif", ".htm", ...) tells `write` the file's format.
    static std::unique_ptr<StagedFile> Write(const QString &extension,
                                             const std::function<bool(const QString &stagedPath)> &write);

    // Brings the file into the data folder as `name` with the copy that never replaces a file;
    // until Keep() the copy removes itself again. Throws DbError (FileExists when the name is taken).
    std::unique_ptr<DataFileCopy> CopyIn(const QString &name) const;

private:
    QTemporaryDir staging_;
    QString path_;
};
