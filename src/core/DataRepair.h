#pragma once

// What a killed filing, import or removal can leave in the data folder, and its repair at
// the next start. Call it only while this process holds the data lock exclusively, before
// the database is written: no other program is then at work on the folder. It repairs
// only what the programs themselves made and never removes a file that a row names.
void RepairDataFiles();
