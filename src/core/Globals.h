#pragma once

#include <QString>

// State that several windows share for the whole run.

// The password prompt accepted the program password for the item being opened.
inline bool gbPwdOK = false;
// "Apply to all secured items in this session" was ticked: no further prompts.
inline bool gbUnlockAll = false;
// True while the main window loads; no password prompt is shown then.
inline bool gbStartingUp = false;
// The chosen scanner source.
inline QString gsDeviceName;
// Position in the navigation history.
inline long glHistoryIdx = 0;
inline QString gsHistoryKey;
// The version the About box shows.
inline QString gsVerMajor;
inline QString gsVerMinor;
