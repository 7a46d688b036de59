#pragma once

#include "DataFiles.h"

#include <QString>

#include <functional>

// Every name the programs give their own files in the data folder while they work. Each
// begins with kTransientPrefix, so no document or held file takes one and a backup leaves
// them out, and each kind has its one repair after a kill (DataRepair.h), which goes by the
// name alone: the name records what the file is for.
enum class TransientKind {
    None,           // not one of these names
    Incoming,       // a new file copied in, not yet named
    IncomingNamed,  // the same, being given `file` as its final name inside a transaction
    Naming,         // where links cannot be made: `file` about to be given by a move
    Removal,        // `file` set aside to go with a commit: as earlier versions marked it, beside it
                    // in the data folder; now a name in the marks' folder, `id` the removal's
    Replacement,    // `file`'s new version as earlier versions wrote it, taking its name once a row
                    // records its size
    Kept,           // `file`'s old version, kept by the step `id` while a transaction puts its new
                    // one in place (VersionSteps.h)
    StepBegun,      // the id of the step under way on `file`, written before it keeps anything
    Previous,       // `file`'s old version as earlier versions kept it, with no step's id
    Save,           // a save's temporary beside the file it replaces
    Staging,        // a new file being written whole, before it is copied in
};

struct TransientName {
    TransientKind kind = TransientKind::None;
    // The writer's own part of the name of an incoming file, a new version or a kept version;
    // empty for the other kinds, and for a new version named as earlier versions did.
    QString id;
    // The data file the name stands for; empty for Incoming and Save.
    QString file;
};

TransientName ParseTransientName(const QString &name);

// A random id for a writer's own names: two programs making names at once never meet. Base
// 36, so it holds no "-", which ends an id in a name.
QString NewTransientId();
// Whether `text` is an id NewTransientId could have made.
bool IsTransientId(const QString &text);

// Runs `create` with the names `nameOf` gives fresh ids until one is free (until `create`
// throws DbError other than FileExists); returns that id (NewTransientId).
QString UnderFreeTransientId(const std::function<void(const QString &name)> &create,
                             const std::function<QString(const QString &id)> &nameOf);

QString IncomingName(const QString &id);
QString IncomingNamedName(const QString &id, const QString &finalName);
QString NamingRecordName(const QString &id, const QString &finalName);
// The mark earlier versions gave `name` beside it in the data folder: no writer makes it now,
// but an older data folder may still hold one for the repair.
QString LegacyRemovalMarkOf(const QString &name);
// The hidden folder of the data folder that the removals' marks are given in, so that a
// removal adds no name to the data folder itself (DataFileRemoval.h).
inline const QString kRemovalMarksFolderName = kTransientPrefix + QStringLiteral("removals");
// The mark that the removal `removalId` gives the data folder's `entry` in that folder.
QString RemovalMarkName(const QString &removalId, const QString &entry);
// What a name in the marks' folder stands for: Removal with the removal's id and the entry;
// None for a name no removal gave.
TransientName ParseRemovalMark(const QString &name);
// A new version of `name` that one writer makes, `id` its own part: two programs saving one
// file at once never write into each other's.
QString ReplacementNameOf(const QString &id, const QString &name);
// The name earlier versions gave a new version of `name`, whoever wrote it: no writer makes
// it now, but an older data folder may still hold one for the repair.
QString SharedReplacementNameOf(const QString &name);
// `name`'s old version kept by the step `stepId` while a write transaction puts a new one
// in its place; the record of the step's commit names the same id.
QString KeptVersionName(const QString &stepId, const QString &name);
// Where the step under way on `name` writes its id: one name per file, as only the holder of
// the write lock replaces it, so a writer finds another's with one look rather than a
// reading of the folder.
QString StepBegunName(const QString &name);
// The name earlier versions kept `name`'s old version under, with no step's id: no writer
// makes it now, but an older data folder may still hold one.
QString LegacyKeptVersionName(const QString &name);
// A staged file's name, its random `id` and the `extension` that tells its format.
QString StagingName(const QString &id, const QString &extension);
