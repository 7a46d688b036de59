#include "ExportList.h"

#include "core/datafolder/DataFiles.h"
#include "core/Database.h"
#include "core/NodeKeys.h"
#include "core/Text.h"
#include "platform/DbError.h"
#include "platform/TreeControl.h"

#include <QFileInfo>

namespace {
QString KeyOf(const QTreeWidgetItem *node) { return node ? TreeControl::KeyOf(node) : QString(); }

// The name of a live container, empty when its row is gone or deleted.
QString LiveName(const char *table, const char *idColumn, const QString &id)
{
    return gcnDB
        .RunPrepared(QStringLiteral("Select Name FROM %1 where (%2=?) AND (Del=0)")
                         .arg(QLatin1String(table), QLatin1String(idColumn)),
                     {id})
        .toString();
}

QString NumberText(qint64 value, bool zeroPrints)
{
    return value == 0 && !zeroPrints ? QString() : GroupedDigits(value);
}

// The children of a node that carry no lock mark, in tree order.
void CollectUnlocked(const QTreeWidgetItem *node, int depth, QList<QTreeWidgetItem *> &documents)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        if (TreeControl::HasLockMark(child))
            continue;
        if (depth == 1)
            documents << child;
        else
            CollectUnlocked(child, depth - 1, documents);
    }
}
}

ExportedDocument DocumentOfNode(const QTreeWidgetItem *node)
{
    const QTreeWidgetItem *folder = node ? node->parent() : nullptr;
    const QTreeWidgetItem *drawer = folder ? folder->parent() : nullptr;
    const QTreeWidgetItem *cabinet = drawer ? drawer->parent() : nullptr;
    // The list names a document by its caption form, every "&" doubled.
    QString caption = node ? node->text(0) : QString();
    caption.replace(u'&', QStringLiteral("&&"));
    return {KeyOf(cabinet), KeyOf(drawer), KeyOf(folder), KeyOf(node), caption};
}

void ClearExportList()
{
    gcnDB.Execute(QStringLiteral("delete from export"));
    // A database made before the list was kept unique gets its index here, on the empty table.
    gcnDB.Execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ExportBySelectedID ON Export (SelectedID)"));
}

qint64 AddDocumentToExport(const ExportedDocument &document, ExportCounters &counters)
{
    try {
        const QString folderId = NodeKey::Id(document.folderKey);
        const QString drawerId = NodeKey::Id(document.drawerKey);
        const QString cabinetId = NodeKey::Id(document.cabinetKey);
        const QString documentId = NodeKey::Id(document.documentKey);
        const QString folderName = LiveName("Folder", "FolderID", folderId);
        const QString drawerName = LiveName("Drawer", "DrawerID", drawerId);
        const QString cabinetName = LiveName("Cabinet", "CabinetID", cabinetId);
        // The stored file the export will copy, measured now; one look-up however large
        // the data folder is.
        const QString fileName =
            gcnDB.RunPrepared(QStringLiteral("Select FileName FROM Document where DocumentID=?"), {documentId})
                .toString();
        const QFileInfo file(StoredDataFilePath(fileName));
        if (!file.isFile())
            return -1;
        const qint64 length = file.size();
        gcnDB.RunPrepared(QStringLiteral("Insert Into Export (SelectedID,Name,FileSize) values (?,?,?)"),
                          {cabinetId + u'~' + drawerId + u'~' + folderId + u'~' + documentId,
                           QStringLiteral("\\\\") + cabinetName + u'\\' + drawerName + u'\\' + folderName + u'\\' +
                               document.caption,
                           length});
        ++counters.mlFileCount;
        counters.mlFileSize += length;
        return length;
    } catch (const DbError &) {
        // A document that cannot be listed is left out without a word.
        return -1;
    }
}

void RemoveExportRow(const QString &selectedId, qint64 fileSize, ExportCounters &counters)
{
    gcnDB.Execute(QStringLiteral("Delete from Export where SelectedID=") + SqlValue(selectedId, SqlKind::Text));
    --counters.mlFileCount;
    counters.mlFileSize -= fileSize;
}

QString ExportCountText(qint64 count, bool afterRemoval) { return NumberText(count, afterRemoval); }

QString ExportSizeText(qint64 bytes, bool afterRemoval)
{
    return NumberText(bytes, afterRemoval) + QStringLiteral(" Bytes");
}

QList<QTreeWidgetItem *> DocumentsToExport(const QTreeWidgetItem *container)
{
    QList<QTreeWidgetItem *> documents;
    if (!container)
        return documents;
    const QString suffix = NodeKey::Suffix(TreeControl::KeyOf(container));
    const int depth = suffix == u"C" ? 3 : suffix == u"D" ? 2 : suffix == u"F" ? 1 : 0;
    if (depth > 0)
        CollectUnlocked(container, depth, documents);
    return documents;
}

QString DocumentIdOfRow(const QString &selectedId) { return selectedId.section(u'~', -1); }

QString ExportListStatement()
{
    // The unique index could otherwise set the order.
    return QStringLiteral("SELECT Name, SelectedID, FileSize FROM Export ORDER BY rowid");
}
