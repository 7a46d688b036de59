#pragma once

// Counts one exit of the program in SelectedKey.UsedCount. At every sixteenth exit it sets
// the count back to 0 and asks "Do you want to backup now?"; returns true when the user
// answered Yes, and the caller then shows the backup dialog before the exit goes on. A
// Null count (or no row) never counts and never asks. Database failures are not
// reported here: DbError reaches the caller, whose exit goes on regardless.
bool CheckBackupReminder();
