#pragma once

// Vobix's whole run: the web engine prepared, the application, the data lock held for the
// run with the start's recovery, the splash that loads the main window, and the events.
// Returns the exit status. A start refused after telling the user (a backup or restore
// holds the data, a lock file cannot be opened) returns 1: the program did not run, and
// whatever started it must be able to tell.
int RunVobix(int &argc, char **argv);
