#pragma once

#include "RestoreFolders.h"

#include <QString>

// Replacing the data folder with the contents of a backup archive, without a window.
//
// The archive is checked before anything of the data is touched: its entries, that they fit
// on the disk, and its database, unpacked into a temporary folder, which must open with the
// key, hold the filing's tables and pass SQLite's quick check. The checked database then
// moves into a staging folder beside the data, the other entries are extracted there, and
// only then are the two folders swapped.
// Where the data folder is a link, this all happens where it leads, and the link stays.
// Once the new database has opened, what the archive cannot hold (sub-folders, hidden
// files) is carried over from the old data, which is then deleted. The data folder is
// never half replaced, and a restore cut short is finished or undone by the next start
// (RestoreFolders.h).

// What the user is told of an archive path that names no file.
QString MissingArchiveText(const QString &path);

enum class RestoreOutcome {
    Stopped,     // refused or declined before anything was closed (path, archive before the question,
                 // question, Kelpra, the data's place); the dialog stays
    SwapFailed,  // the old data is back and open again, the error shown; the dialog stays
};

// Restores from the archive at `path` with the messages the user sees. A finished
// restore ends the program with success, an archive that is refused with failure
// (EndProgram); the other outcomes return. A path that names no file is refused first, then
// an archive that cannot be restored, before the data is locked.
RestoreOutcome RestoreDatabase(const QString &path);

// The restore the user starts: once the path names an archive, no other program holds the
// data and the archive is one a restore takes (plain file names, a database that opens with
// the key and holds the filing's tables, room for it all on the data's disk), asks whether
// the whole filing is to be replaced by the archive's, naming the archive and the date it was
// written, with No the default. A refusal before the question is told, and the program goes
// on. No stops before anything is touched; Yes restores as RestoreDatabase does.
RestoreOutcome RestoreDatabaseWhenAgreed(const QString &path);
