/*
 * Passes the test mains' engine preparation on to the platform layer's PrepareWebEngine().
 */
#include "WebEngineTestMain.h"

#include "platform/WebEngineStart.h"

void PrepareWebEngineForTests()
{
    PrepareWebEngine();
}
