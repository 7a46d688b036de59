#pragma once

#include <QString>

// The one check of a database file that is about to be packed into an archive or has been
// unpacked from one: it must open with the key, hold the filing's tables and pass SQLite's
// quick check, which reads every page of every table and index. Throws DbError when it
// does not. The file's journal is folded in when the check's connection closes.
void CheckDatabaseFile(const QString &path);
