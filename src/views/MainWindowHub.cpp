/*
 * Reaches the hub by casting the registered main window at run time.
 */
#include "MainWindowHub.h"

#include "core/DialogServices.h"

#include <QWidget>

// A cross-cast, so a window that is no MainWindowHub also gives nullptr.
MainWindowHub *MainHub() { return dynamic_cast<MainWindowHub *>(MainWindowWidget()); }
