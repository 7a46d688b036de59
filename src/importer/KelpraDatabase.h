#pragma once

#include <QString>

// The folder importer's own forms of the shared database services: its failures carry the
// error's description on a second line and the exclamation icon, and none ends the program.
namespace Kelpra {

// "Error: n sentence", a line break and the description, with the exclamation icon.
void ReportError(int number, const QString &sentence, const QString &description);

// Opens gcnDB on the data folder's database. A failure is reported and the start-up goes
// on: the fills then report theirs, and the window opens with an empty target tree.
bool OpenDatabase();

}
