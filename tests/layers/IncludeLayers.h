#pragma once

#include <QStringList>

// The include rules between the folders of a source tree (paths relative to it, such as
// "core/Lookups.h"): platform includes only platform, core only core and platform, and only
// mainwindow and app include mainwindow/frmMain.h. A file breaks a rule also through the
// headers it includes, so a shared header that starts including the main window shows at
// every file that reaches it.
//
// Reads every .h and .cpp below `sourceRoot` and returns one line per broken rule, naming
// the file, the header and the chain of includes between them; empty when all hold. An
// include is resolved as the compiler does, beside the including file first and then from
// the root; what resolves to no file of the tree (Qt, the C library) is not looked at.
QStringList IncludeLayerViolations(const QString &sourceRoot);
