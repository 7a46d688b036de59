#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class DataLock;

// The folder importer's start-up, before its window exists.
namespace Kelpra {

// The command line as the desktop gives it: the arguments after the program's name. The
// desktop entry passes the folder as one argument; a path typed unquoted in a shell
// arrives split at its blanks and is joined again by one blank.
QString CommandLine(const QStringList &arguments);

// The program's arguments from their bytes, which need not be UTF-8 (FileNameBytes.h):
// Qt's own list would replace what is no UTF-8 in a folder's name.
QStringList Arguments(int argc, char **argv);

enum class Start {
    Nothing,  // a blank command line: nothing to do
    Refused,  // the user has been told why the command line cannot be used
    Run,      // the command line names a folder: open the window on it
};

// What the start-up does with the command line: a blank one ends the program silently;
// one that names no folder (a missing folder, a path in quotes) is reported, naming it, and
// ends the program before the database is opened. The path itself is used untrimmed.
Start CheckCommandLine(const QString &commandLine);

// Takes the data lock shared for the whole run, so that no backup or restore swaps the data
// folder under an import, with Kelpra's mark that tells a refused backup it is Kelpra, and
// clears what a killed program left when no other one holds the data. nullptr, after
// telling the user, while a backup or restore holds it or a lock file cannot be opened.
std::unique_ptr<DataLock> HoldDataLock();

// The whole program: start-up, window, events. Returns the exit status: 1 for a start
// refused after telling the user (the folder, the data lock), since nothing was imported.
int Run(int &argc, char **argv);

}
