#include "DataRepair.h"

void RepairDataFiles() {}
