#pragma once

// Prepares the web engine before the application object exists. Chromium cannot start its
// sandbox for the root user, so only then does it run without one. The engine's start-up
// messages (its settings, the sandbox notice, Chromium's log) read like errors in the
// terminal and are kept out of it unless VOBIX_WEB_LOG is set; a user's own
// QT_LOGGING_RULES and a log level in QTWEBENGINE_CHROMIUM_FLAGS still decide.
void PrepareWebEngine();
