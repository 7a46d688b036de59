#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The calls of a trace that `strace -f -y -o FILE` wrote: for the tests that check what a
// program puts on disk before what depends on it.
struct TracedCall {
    int pid = 0;
    QString name;       // "fsync", "unlinkat", "renameat2", ...
    QStringList paths;  // the files it names: its descriptors' paths and its path arguments,
                        // each path relative to a folder descriptor joined to that folder's
    QString flags;      // renameat2's and sync_file_range's last argument
    long long result = 0;
    // Lines of the trace where the call began and where it returned: a call of another
    // thread may come between them.
    int began = 0;
    int ended = 0;
};

// Every call the trace at `path` records that returned, in the order they began; empty when
// there is no such file.
QList<TracedCall> ReadTrace(const QString &path);
