#pragma once

#include <QString>

#include <functional>

// Exchanges two folders of one file system by name: afterwards `first` names what `second`
// named and the other way round. Where the file system can, both names change in one step
// (renameat2 with RENAME_EXCHANGE), so a crash leaves one whole state or the other;
// elsewhere `first` moves aside to `spare`, `second` moves to `first` and `spare` to
// `second`, each failed step undone. Returns 0 or the errno of the step that failed, with
// both folders where they were.
int SwapFolders(const QString &first, const QString &second, const QString &spare);

// Every rename of a swap goes through this function (as renameat2 does: 0 or -1 with errno
// set); tests put one here that fails where they want. An empty one restores the real call.
using RenameFunction = std::function<int(const QByteArray &from, const QByteArray &to, unsigned flags)>;
void SetRenameFunction(RenameFunction function);
