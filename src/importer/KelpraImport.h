#pragma once

#include "intake/ImportFiling.h"

#include <QString>
#include <QStringList>

#include <functional>

// The folder importer's filing of the selected files, without its window. It files through
// the intake's import run (the files copied in first, then one BEGIN IMMEDIATE transaction
// a batch holding each file's checks, number, name and row), so that Vobix and other importers running at the same
// time never take the same number or replace a file; only the messages and checks here
// are the importer's own.
namespace Kelpra {

// Why a file of that name cannot go into the folder of `folderKey`: a character a name may
// not hold, or a document of the folder of that name, also one in the recycle bin. Empty
// when it can. Throws DbError.
QString ImportRefusal(const QString &name, const QString &folderKey);

// Why the folder can take no documents now: it, its drawer or its cabinet has been deleted
// (or purged) since the target tree was filled. Empty when it can. Throws DbError.
QString TargetRefusal(const QString &folderId);

// Files the named files of `folder` into the folder of `folderKey` in order: refusals in
// their own boxes, the run going on; any failure reported as "Error: n Failed to import the
// files." with its description (a number that could not be given: the description alone,
// in a plain box), ending the run with the files before it filed.
ImportRun ImportFiles(const QString &folder, const QStringList &names, const QString &folderKey,
                      const std::function<void(const QString &documentId, const QString &name)> &filed,
                      const ImportBatching &batching = {});

// The notice after a run: only when it ended normally and filed something.
QString ImportSummary(const ImportRun &run);

}
