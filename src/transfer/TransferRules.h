#pragma once

#include <QString>

#include <optional>

class ImageControl;
class QTreeWidgetItem;

// Moving drawers, folders and documents to another parent, and filing held scans into
// folders, without a window: the checks of a request, the statements and the transactions.

// The node data that marks a held scan's node in the transfer dialog's source tree. Only
// such a node is read as an OnHold sequence number.
inline constexpr int kHeldItemNode = 1;

// Why moving the item of `source` (a node of the source tree) under the item of `target`
// (a node of the destination tree) cannot be done: the sentence of the first check that
// fails, in order, or empty when it can. `onHold` is the routing of held scans, which
// takes only held-scan nodes as sources. A node counts as locked while it or a node it
// lies in carries the lock mark. Throws DbError (the duplicate-name lookup).
QString TransferRefusal(const QTreeWidgetItem *source, const QTreeWidgetItem *target, bool onHold);

// Puts the drawer, folder or document of `sourceKey` into the cabinet, drawer or folder of
// `targetKey`: one row's parent column, in one transaction. Nothing below it is written;
// it moves along. Returns the success notice. Throws DbError, with nothing written.
QString MoveItem(const QString &sourceKey, const QString &targetKey);

// A held scan filed as a document.
struct FiledDocument {
    QString documentId;
    QString name;
};

// Files the held scan of `seqNum` into the folder `folderId` as a new document. The held
// file's bytes are taken in first (a second link where the file system allows, else a
// copy); then, in one durable transaction, the new number, the file under the number and
// ".tif" (never over a file), the Document row dated today with the held name and kind and
// the file's true size, and the OnHold row deleted, the held file marked to go with the
// commit; after the commit it goes. Nothing when the held row has gone, also when another
// program filed the scan while its file was being taken. Throws DbError
// (nothing filed) when the scanning program added a page meanwhile (DataFileVersion), or
// ReportedError when no number could be given, with nothing written and no copy left.
std::optional<FiledDocument> FileHeldDocument(int seqNum, const QString &folderId);

// The data file that the source tree's thumbnail shows for `node`: a document's file, or
// in the routing a held scan's held file. Empty for any other node and for a row that has
// gone or names no file. Throws DbError.
QString ThumbnailFileOf(const QTreeWidgetItem *node, bool onHold);

// A dialog's thumbnail after its tree visited `node`: that file when the node was opened
// and its file can be shown, else empty. A failed look-up only leaves it empty.
void ShowNodeThumbnail(const QTreeWidgetItem *node, bool opened, bool onHold, ImageControl *thumbnail);
