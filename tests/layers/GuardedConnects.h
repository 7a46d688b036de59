#pragma once

#include <QStringList>

// Every handler that Qt calls ends its failures where it starts (platform/HandlerGuard.h):
// a slot or lambda given to connect() goes through Guarded().
//
// Reads every .h and .cpp below `sourceRoot` and returns one line per connect() whose
// handler is not wrapped in Guarded(), as "path:line: handler"; empty when all are. The
// handler is the call's last argument, or the one before a connection type. Comments and
// string literals are not read. A few of Qt's own slots, which run nothing of ours, need no
// guard; GuardedConnects.cpp lists them with the reason for each.
QStringList UnguardedConnects(const QString &sourceRoot);
