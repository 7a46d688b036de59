#pragma once

#include <QString>

#include <functional>

// Backing up the whole data folder into one archive (".vxb"), without a window: the
// dialog hands over the path box's text and acts on the outcome.

class ExclusiveDataUse;
class QFileInfo;

// Whether a backup packs this entry of the data folder: a plain file (not a link, folder or
// special file) whose name does not begin with a dot. A restore carries everything else of
// the old data folder over.
bool IsPackedByBackup(const QFileInfo &entry);

// A backup or restore needs the data folder to itself: a database copied or replaced while
// another program writes to it could be torn. False, after telling the user who holds the
// data (Kelpra or another Vobix) or which lock file cannot be opened, when `use` was refused.
bool HasDataFolderToItself(const ExclusiveDataUse &use);
// The same asked before a question to the user, with the lock let go again at once: a
// refusal that comes only after an answer makes the answer be given in vain.
bool DataFolderIsFree();

// The default archive: "VobixBU.vxb" in the application folder.
QString DefaultBackupPath();

// `path` with ".vxb" appended unless it already ends so (in any case); nothing else of
// it changes, since on Linux another case names another file.
QString WithArchiveExtension(const QString &path);

enum class BackupOutcome {
    Stopped,    // refused at a check or by the user; nothing was closed, the dialog stays
    Failed,     // "Failed to backup the data."; any earlier archive kept, database reopened
    Succeeded,  // the archive is complete at the path, the counter set back
};

// Runs a backup to `path` (written back with the extension rule applied) with its
// confirmation and messages. The connection is checkpointed and closed while the data
// folder is packed and opened again afterwards. `refresh` runs after a success (the grid
// listed again). An error after the archive is in place ends the program, but the
// complete archive stays.
BackupOutcome BackupDatabase(QString &path, const std::function<void()> &refresh = {});
