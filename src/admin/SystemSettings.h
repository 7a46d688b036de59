#pragma once

#include "scanning/ScanSettings.h"

#include <QString>

// The program settings of the settings dialog: the scan defaults, the folder entry's flag
// and the two user-field captions, as ScannerSetting rows hold them.
struct SystemSettings {
    ScanSettings scan;
    bool showOnRightClick = false;
    // As the boxes show them: Null reads as empty.
    QString field1Caption;
    QString field2Caption;
};

// The first user-field caption box takes at most this many characters.
constexpr int kField1CaptionLength = 32;

// Row `idxFld` (2 the current settings, 1 the defaults). Throws DbError, also when the row
// is missing or a list or slider column holds what its control cannot show.
SystemSettings ReadSystemSettings(int idxFld);

// Stores the settings: first the folder entry as the flag asks, then the scan values into
// row 2 and the captions into every row, both in one transaction. False, after the message,
// when the entry could not be changed: nothing is stored then. Throws DbError when the rows
// could not be written: nothing is stored and the entry is put back as it was.
bool SaveSystemSettings(const SystemSettings &settings);
