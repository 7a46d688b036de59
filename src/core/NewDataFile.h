#pragma once

#include "DataFiles.h"

#include <QString>

#include <functional>
#include <memory>

// Writes a new file of the data folder named `name`: `write` makes it whole in a staging
// folder outside the data folder (so a crash leaves nothing half-made in it), then the copy
// that never replaces a file brings it in; until Keep() the copy removes itself again.
// Null when `write` reports a failure; throws DbError when the staging or the copy fails
// (FileExists when the name is taken).
std::unique_ptr<DataFileCopy> WriteNewDataFile(const QString &name,
                                               const std::function<bool(const QString &stagedPath)> &write);
