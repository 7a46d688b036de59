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

// Moves `from` to `to` on one file system unless `to` exists: 0, EEXIST when the name is
// taken, or the errno of the failed rename. Where the file system cannot refuse a taken name
// itself (RENAME_NOREPLACE), the name is looked at first: the caller makes sure that nothing
// else creates names there meanwhile.
int MoveWithoutReplacing(const QString &from, const QString &to);
// The same, for paths given as their bytes.
int MoveWithoutReplacing(const QByteArray &from, const QByteArray &to);

// Every rename of a swap or a move goes through this function (as renameat2 does: 0 or -1 with errno
// set); tests put one here that fails where they want. An empty one restores the real call.
using RenameFunction = std::function<int(const QByteArray &from, const QByteArray &to, unsigned flags)>;
void SetRenameFunction(RenameFunction function);
