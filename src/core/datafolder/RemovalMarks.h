#pragma once

#include <QString>
#include <QStringList>

class Connection;

// The marks that removals of data files leave in their own hidden folder of the data folder
// (kRemovalMarksFolderName), and what the repair makes of them (DataFileRemoval.h).

// The marks' folder, as the system takes its path, "/" at its end.
QString RemovalMarksFolder();

// Makes the marks' folder where it is missing, its name on disk before any mark is given
// in it; false, errno set, when it cannot be made.
bool MakeRemovalMarksFolder();

// The names in the marks' folder; empty when there is none, or no folder.
QStringList RemovalMarks();

// Whether a removal's mark holds the data folder's entry `entry`: in the marks' folder, or
// beside it as earlier versions marked it.
bool IsMarkedForRemoval(const QString &entry);

// Settles every mark of the marks' folder by the rows: where a row still names the file (or
// the file whose version step left the entry), the removal never committed and the file
// stays, put back where it was moved; otherwise it committed, and the entry goes with its
// mark, unless the entry is another file now. Throws DbError when the rows cannot be read.
void SettleRemovalMarks(Connection &connection);
