#include "StartupRecovery.h"

#include "core/DataRepair.h"

void RecoverDataFolder() { RepairDataFiles(); }
