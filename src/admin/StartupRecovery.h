#pragma once

// Clears what a killed backup, restore, import or purge left behind, so that every state a
// kill can leave is one the next start recognises and repairs. Call it with the data lock
// held exclusively and no connection open on the database.
void RecoverDataFolder();
