#pragma once

#include <QStringList>

// The include rules between the folders of a source tree (paths relative to it, such as
// "core/Lookups.h"). The folders form layers, from the bottom: platform, core, views, the
// subsystems (every folder not named otherwise), mainwindow, app. A file includes headers
// of its own layer and the layers below it only; so no subsystem includes anything of
// mainwindow. A file breaks a rule also through the headers it includes, so a shared header
// that starts including a higher layer shows at every file that reaches it. Subsystem
// folders may include each other, but never in a circle, directly or through further
// subsystems.
//
// Reads every .h and .cpp below `sourceRoot` and returns one line per broken rule: for a
// layer, the file, the header and the chain of includes between them; for a circle, each
// include that closes it, starting with one that leaves its alphabetically first folder.
// Empty when all hold. An include is resolved as the compiler does, beside the including
// file first and then from the root; what resolves to no file of the tree (Qt, the C
// library) is not looked at.
QStringList IncludeLayerViolations(const QString &sourceRoot);
