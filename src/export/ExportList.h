#pragma once

#include <QList>
#include <QString>

class QTreeWidgetItem;

// The export list: the work table Export, one row per listed document, with the counters
// the export dialog shows under its tree.

// Rows added minus rows removed since the dialog loaded, and their file sizes. 64-bit: a
// list of large scans passes 2 GiB long before any other limit.
struct ExportCounters {
    qint64 mlFileCount = 0;
    qint64 mlFileSize = 0;
};

// A document node of the export tree and the nodes it lies in: the keys name the rows the
// add looks up, the caption is the node's (the name with "&" doubled).
struct ExportedDocument {
    QString cabinetKey;
    QString drawerKey;
    QString folderKey;
    QString documentKey;
    QString caption;
};
ExportedDocument DocumentOfNode(const QTreeWidgetItem *node);

// Empties the list as the dialog opens. A document is listed once: a second add of it is
// refused by the table itself, so the counters always match the rows.
void ClearExportList();

// Lists one document: its four IDs, the names of its cabinet, drawer and folder (empty for
// a level no longer live) and its caption, and the size of its stored file. Returns the
// size, or -1 when the document is not listed (its file is missing from the data folder,
// it is listed already, the insert was refused); nothing is said then. Counters follow.
qint64 AddDocumentToExport(const ExportedDocument &document, ExportCounters &counters);

// Removes every row of the document `selectedId` and lowers the counters by the one row
// shown, of `fileSize` bytes. Throws DbError.
void RemoveExportRow(const QString &selectedId, qint64 fileSize, ExportCounters &counters);

// The count and size labels: after an add a 0 prints nothing, after a removal "0".
QString ExportCountText(qint64 count, bool afterRemoval);
QString ExportSizeText(qint64 bytes, bool afterRemoval);

// The documents a folder, drawer or cabinet node of the export tree contributes, depth
// first in tree order: every document node below it that carries no lock mark and lies in
// no drawer or folder node that carries one. The container's own mark is its callers'.
QList<QTreeWidgetItem *> DocumentsToExport(const QTreeWidgetItem *container);

// The document ID at the end of a row's SelectedID.
QString DocumentIdOfRow(const QString &selectedId);

// The statement that reads the list in its order (the order rows were added).
QString ExportListStatement();
