#pragma once

#include <functional>

class Connection;

// What a killed filing, import or removal can leave in the data folder, and its repair at
// the next start. Call it only while this process holds the data lock exclusively, before
// the database is written: no other program is then at work on the folder. It repairs
// only what the programs themselves made and never removes a file that a row names.
// `alsoWithTheDatabase` repairs the leftovers of other subsystems that go by the same
// transient names (a scan's next page), on the same connection, when there are any.
void RepairDataFiles(const std::function<void(Connection &connection)> &alsoWithTheDatabase = {});
