#pragma once

#include "platform/HandlerGuard.h"

// The programs' end of a handler's failure, the sink they install at their start
// (Application): a transaction left open on gcnDB is rolled back first (the box's event
// loop could start the next command), then the failure is told as ReportHandlerFailure
// tells it; a ReportedError has been shown already and is not shown again.
void EndProgramHandlerFailure(const std::exception_ptr &failure);
