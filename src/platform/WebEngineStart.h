#pragma once

// Prepares the web engine before the application object exists: Chromium cannot start its
// sandbox for the root user, so only then does it run without one.
void PrepareWebEngine();
