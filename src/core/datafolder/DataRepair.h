#pragma once

// What a killed filing, import, save or removal can leave in the data folder, and its
// repair. Call it only while this process holds the data lock exclusively, with no write of
// its own under way: at a start, and again before every backup and restore, since a program
// killed while another ran leaves its files for the next moment the data is held alone.
// It repairs only the transient names the programs give (TransientNames.h), each by what
// its name records, and never removes a file that a row names. Throws DbError when the
// database cannot be read; whatever could not be judged then stays as it was.
void RepairDataFiles();
