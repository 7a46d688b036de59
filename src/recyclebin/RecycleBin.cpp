#include "RecycleBin.h"

#include "core/Database.h"
#include "core/datafolder/DataFileRemoval.h"
#include "core/DialogServices.h"
#include "core/NodeKeys.h"
#include "core/RequestFailure.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/Transaction.h"
#include "platform/TreeControl.h"
#include "views/BrowseTree.h"

#include <array>
#include <optional>

namespace {
// The four levels of the hierarchy, from the top down. Every statement of the recycle bin
// is built from this table, so the four operations of each kind share one frame.
struct Level {
    const char *live;    // the live table
    const char *bin;     // its recycle-bin table
    const char *id;      // the ID column
    const char *parent;  // the parent's ID column; nullptr for a cabinet
    const char *suffix;  // the live node's kind letter
    const char *word;    // as the messages name the kind
    // The columns a delete copies into the bin (Del aside) and the values it takes from
    // the live row: texts trimmed, an empty text as Null, the lock flag as 0 or 1.
    const char *copyColumns;
    const char *copyValues;
    const char *noParentRefusal;
    const char *duplicateRefusal;
};

enum LevelIndex { kCabinet = 0, kDrawer = 1, kFolder = 2, kDocument = 3 };

const std::array<Level, 4> kLevels{{
    {"Cabinet", "DelCab", "CabinetID", nullptr, "C", "cabinet",
     "CabinetID,Name,Description,FileType,CreatedDate,CabinetLocked",
     "Cabinet.CabinetID,nullif(trim(Cabinet.Name),''),nullif(trim(Cabinet.Description),''),Cabinet.FileType,"
     "Cabinet.CreatedDate,ifnull(Cabinet.CabinetLocked,0)<>0",
     nullptr, "Cannot restore selected cabinet since it causes a duplicate cabient name."},
    {"Drawer", "DelDra", "DrawerID", "CabinetID", "D", "drawer",
     "DrawerID,CabinetID,Name,Description,FileType,CreatedDate,DrawerLocked",
     "Drawer.DrawerID,Drawer.CabinetID,nullif(trim(Drawer.Name),''),nullif(trim(Drawer.Description),''),"
     "Drawer.FileType,Drawer.CreatedDate,ifnull(Drawer.DrawerLocked,0)<>0",
     "Cannot restore selected drawer since its cabinet doesnot exist.",
     "Cannot restore selected drawer since it causes a duplicate drawer name."},
    {"Folder", "DelFol", "FolderID", "DrawerID", "F", "folder",
     "FolderID,DrawerID,Name,Description,FileType,CreatedDate,FolderLocked",
     "Folder.FolderID,Folder.DrawerID,nullif(trim(Folder.Name),''),nullif(trim(Folder.Description),''),"
     "Folder.FileType,Folder.CreatedDate,ifnull(Folder.FolderLocked,0)<>0",
     "Cannot restore selected folder since its drawer doesnot exist.",
     "Cannot restore selected folder since it causes a duplicate folder name."},
    {"Document", "DelDoc", "DocumentID", "FolderID", "O", "document",
     "DocumentID,FolderID,Name,Description,DocDate,DocAmt,DocRef,FileName,FileType,FileSize,DocumentLocked,Field1,"
     "Field2",
     "Document.DocumentID,Document.FolderID,nullif(trim(Document.Name),''),"
     "nullif(trim(Document.Description),''),Document.DocDate,Document.DocAmt,nullif(trim(Document.DocRef),''),"
     "nullif(trim(Document.FileName),''),Document.FileType,Document.FileSize,"
     "ifnull(Document.DocumentLocked,0)<>0,nullif(trim(Document.Field1),''),nullif(trim(Document.Field2),'')",
     "Cannot restore selected document since its folder doesnot exist anymore.",
     "Cannot restore selected document since it causes a duplicate document name."},
}};

QString L1(const char *text) { return QString::fromLatin1(text); }
QString Table(int level, bool bin) { return L1(bin ? kLevels[level].bin : kLevels[level].live); }
QString Column(int level, bool bin, const char *column) { return Table(level, bin) + u'.' + L1(column); }
QString IdOf(int level, bool bin) { return Column(level, bin, kLevels[level].id); }
QString ParentOf(int level, bool bin) { return Column(level, bin, kLevels[level].parent); }
QString Literal(const QString &id) { return SqlValue(id, SqlKind::Text); }
QString BinKey(int level, const QString &id) { return id + L1(kLevels[level].suffix) + u'R'; }

// "FROM" the rows of `level` that lie in the item `id` of level `item` (the item itself
// when the levels are equal), joined up through the parents, live or recycle-bin tables.
QString ScopeBelow(int level, int item, const QString &id, bool bin)
{
    QString from = QStringLiteral(" FROM ") + Table(level, bin);
    if (level == item)
        return from + QStringLiteral(" WHERE ") + IdOf(level, bin) + u'=' + Literal(id);
    for (int upper = level - 1; upper > item; --upper)
        from += QStringLiteral(" JOIN ") + Table(upper, bin) + QStringLiteral(" ON ") + ParentOf(upper + 1, bin) + u'=' +
                IdOf(upper, bin);
    return from + QStringLiteral(" WHERE ") + ParentOf(item + 1, bin) + u'=' + Literal(id);
}

// "FROM" the live row of the container at `level` above the live item `id` of `item`.
QString ScopeAbove(int level, int item, const QString &id)
{
    QString from = QStringLiteral(" FROM ") + Table(item, false);
    for (int upper = item - 1; upper >= level; --upper)
        from += QStringLiteral(" JOIN ") + Table(upper, false) + QStringLiteral(" ON ") + ParentOf(upper + 1, false) +
                u'=' + IdOf(upper, false);
    return from + QStringLiteral(" WHERE ") + IdOf(item, false) + u'=' + Literal(id);
}

std::optional<QVariantList> FirstRow(const QString &sql)
{
    Recordset rst;
    rst.Open(sql, gcnDB);
    if (rst.Eof())
        return std::nullopt;
    QVariantList values;
    for (int i = 0; i < rst.FieldCount(); ++i)
        values << rst.Field(i);
    return values;
}

// The browse tree's changes of one operation, made after its commit: a rolled-back
// operation has nothing to undo in the tree.
class TreeChanges {
public:
    // The node goes with its subtree, and its parent is selected; a cabinet's place is
    // taken by the top-level node after it, or the one before it when it was the last.
    void Remove(const QString &key, bool selectNeighbour = false) { removals_.push_back({key, selectNeighbour}); }

    void Apply(TreeControl &tree) const
    {
        for (const Removal &removal : removals_) {
            QTreeWidgetItem *node = tree.Find(removal.key);
            if (!node)
                continue;
            QString next = TreeControl::KeyOf(node->parent());
            if (removal.selectNeighbour && !node->parent()) {
                const int index = tree.indexOfTopLevelItem(node);
                QTreeWidgetItem *neighbour = tree.topLevelItem(index + 1);
                if (!neighbour && index > 0)
                    neighbour = tree.topLevelItem(index - 1);
                next = TreeControl::KeyOf(neighbour);
            }
            tree.RemoveNode(removal.key);
            if (!next.isEmpty())
                tree.SelectNode(next);
        }
    }

private:
    struct Removal {
        QString key;
        bool selectNeighbour;
    };
    QList<Removal> removals_;
};

// ---- Deleting ----

// Copies the live rows of `level` in the item into the bin as deleted and marks them.
// Items already in the bin below it keep their rows as they are.
void DeleteLevelRows(int level, int item, const QString &id)
{
    const QString scope = ScopeBelow(level, item, id, false) + QStringLiteral(" AND ") + Table(level, false) +
                          QStringLiteral(".Del=0");
    const QString liveIds = QStringLiteral("(SELECT ") + IdOf(level, false) + scope + u')';
    const QString bin = Table(level, true);
    const QString id_ = L1(kLevels[level].id);
    if (level != kDocument)  // an ancestor copy becomes a deleted container
        gcnDB.Execute(QStringLiteral("UPDATE ") + bin + QStringLiteral(" SET Del=1 WHERE ") + id_ + QStringLiteral(" IN ") +
                      liveIds);
    QString insert = QStringLiteral("INSERT INTO ") + bin + u'(' + L1(kLevels[level].copyColumns) +
                     QStringLiteral(",Del) SELECT ") + L1(kLevels[level].copyValues) + QStringLiteral(",1") + scope;
    if (level != kDocument)
        insert += QStringLiteral(" AND ") + IdOf(level, false) + QStringLiteral(" NOT IN (SELECT ") + id_ +
                  QStringLiteral(" FROM ") + bin + u')';
    gcnDB.Execute(insert);
    gcnDB.Execute(QStringLiteral("UPDATE ") + Table(level, false) + QStringLiteral(" SET Del=1 WHERE ") + id_ +
                  QStringLiteral(" IN ") + liveIds);
}

// Copies the live container at `level` above the item as an ancestor copy, unless it has
// a row in the bin already.
void CopyAncestor(int level, int item, const QString &id)
{
    const QString bin = Table(level, true);
    gcnDB.Execute(QStringLiteral("INSERT INTO ") + bin + u'(' + L1(kLevels[level].copyColumns) +
                  QStringLiteral(",Del) SELECT ") + L1(kLevels[level].copyValues) + QStringLiteral(",0") +
                  ScopeAbove(level, item, id) + QStringLiteral(" AND ") + Table(level, false) +
                  QStringLiteral(".Del=0 AND ") + IdOf(level, false) + QStringLiteral(" NOT IN (SELECT ") +
                  L1(kLevels[level].id) + QStringLiteral(" FROM ") + bin + u')');
}

bool DeleteItem(int item, const QString &key, TreeControl &tree, const TreePictures &pictures)
{
    const QString id = NodeKey::Id(key);
    TreeChanges changes;
    try {
        Transaction transaction(gcnDB);
        if (!HasRow(QStringLiteral("SELECT 1 FROM ") + Table(item, false) + QStringLiteral(" WHERE ") +
                    L1(kLevels[item].id) + u'=' + Literal(id) + QStringLiteral(" AND Del=0"))) {
            // Leaving the scope rolls back; the item went meanwhile, so nothing is reported
            // as deleted.
        } else {
            for (int level = kDocument; level >= item; --level)
                DeleteLevelRows(level, item, id);
            changes.Remove(id + L1(kLevels[item].suffix), item == kCabinet);
            for (int level = item - 1; level >= kCabinet; --level)
                CopyAncestor(level, item, id);
            // Windows repaint during a large cabinet; no user input starts a second command.
            if (item == kCabinet)
                LetPendingMessagesRun();
            transaction.Commit();
            changes.Apply(tree);
            ShowMessage(QStringLiteral("Successfully deleted."));
            RefreshRecycleTree(tree, pictures);
            return true;
        }
    } catch (const DbError &error) {
        ReportRequestFailure(error);
        return false;
    }
    MsgBox(QStringLiteral("Nothing was deleted since the selected %1 no longer exists.").arg(L1(kLevels[item].word)),
           MsgIcon::Information);
    return false;
}

// ---- Cleaning up ancestor copies, for purges and restores ----

// Climbs from the item's parent through the ancestor copies: each copy with no bin row
// left below it goes with its node. A restore also sets each live row behind a copy
// live. The climb stops quietly where a level has no ancestor copy.
void CleanUpAncestorCopies(int item, QString parentId, bool restoring, TreeChanges &changes)
{
    for (int level = item - 1; level >= kCabinet; --level) {
        const Level &copy = kLevels[level];
        const auto row = FirstRow(QStringLiteral("SELECT ") + L1(copy.parent ? copy.parent : copy.id) +
                                  QStringLiteral(" FROM ") + L1(copy.bin) + QStringLiteral(" WHERE ") + L1(copy.id) +
                                  u'=' + Literal(parentId) + QStringLiteral(" AND Del=0"));
        if (!row)
            return;
        const Level &below = kLevels[level + 1];
        const bool empty = !HasRow(QStringLiteral("SELECT 1 FROM ") + L1(below.bin) + QStringLiteral(" WHERE ") +
                                   L1(below.parent) + u'=' + Literal(parentId));
        if (empty) {
            gcnDB.Execute(QStringLiteral("DELETE FROM ") + L1(copy.bin) + QStringLiteral(" WHERE ") + L1(copy.id) + u'=' +
                          Literal(parentId));
            changes.Remove(BinKey(level, parentId));
        }
        if (restoring)
            gcnDB.Execute(QStringLiteral("UPDATE ") + L1(copy.live) + QStringLiteral(" SET Del=0 WHERE ") + L1(copy.id) +
                          u'=' + Literal(parentId));
        parentId = row->at(0).toString();
    }
}

// The item's own bin row: its parent's ID (a cabinet's own ID) and its name.
std::optional<QVariantList> OwnBinRow(int item, const QString &id)
{
    const Level &own = kLevels[item];
    return FirstRow(QStringLiteral("SELECT ") + L1(own.parent ? own.parent : own.id) + QStringLiteral(",Name FROM ") +
                    L1(own.bin) + QStringLiteral(" WHERE ") + L1(own.id) + u'=' + Literal(id));
}

QString BinIds(int level, int item, const QString &id)
{
    return QStringLiteral("(SELECT ") + IdOf(level, true) + ScopeBelow(level, item, id, true) + u')';
}

// ---- Purging ----

// The files that go with a purge of the item: those of its documents that no row left after
// it names, a live document outside it or a held item. Read before the rows go, in one pass
// over each table however many files there are, so that they are marked while the rows are
// deleted.
QStringList FilesLeftUnnamed(int item, const QString &id)
{
    const QString documents = ScopeBelow(kDocument, item, id, true);
    // The purge deletes a live document row where its Del is 1 and it is in the bin with
    // the item; every other row stays and keeps its file.
    Recordset unnamed;
    unnamed.Open(QStringLiteral("SELECT DISTINCT DelDoc.FileName") + documents +
                     QStringLiteral(" AND DelDoc.FileName IS NOT NULL AND DelDoc.FileName NOT IN "
                                    "(SELECT FileName FROM Document WHERE FileName IS NOT NULL AND "
                                    "(Del=1 AND DocumentID IN (SELECT DelDoc.DocumentID") +
                     documents +
                     QStringLiteral(")) IS NOT 1) AND DelDoc.FileName NOT IN "
                                    "(SELECT FileName FROM OnHold WHERE FileName IS NOT NULL)"),
                 gcnDB, Recordset::CursorType::ForwardOnly);
    QStringList names;
    for (; !unnamed.Eof(); unnamed.MoveNext())
        names << unnamed.Text(0);
    return names;
}

bool PurgeItem(int item, const QString &key, TreeControl &tree)
{
    const QString id = NodeKey::Id(key);
    TreeChanges changes;
    try {
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        DataFileRemoval purgedFiles(transaction);
        const auto own = OwnBinRow(item, id);
        // A file that cannot be marked keeps the purge from its commit: no row goes without
        // its file.
        purgedFiles.MarkInBackground(FilesLeftUnnamed(item, id));
        for (int level = kDocument; level >= item; --level) {
            const QString ids = BinIds(level, item, id);
            const QString column = L1(kLevels[level].id);
            // Only rows that are in the bin: the live row behind an ancestor copy stays.
            gcnDB.Execute(QStringLiteral("DELETE FROM ") + Table(level, false) + QStringLiteral(" WHERE Del=1 AND ") +
                          column + QStringLiteral(" IN ") + ids);
            gcnDB.Execute(QStringLiteral("DELETE FROM ") + Table(level, true) + QStringLiteral(" WHERE ") + column +
                          QStringLiteral(" IN ") + ids);
        }
        if (own) {
            changes.Remove(BinKey(item, id));
            CleanUpAncestorCopies(item, own->at(0).toString(), false, changes);
        }
        purgedFiles.Commit(DataFileRemoval::Removal::InBackground);
    } catch (const FilesStay &stay) {
        // No statement failed: only the files that stay are named.
        ReportRequestFailure(stay);
        return false;
    } catch (const DbError &error) {
        // The transaction has been rolled back and the files put back by now.
        const QString statement = gcnDB.LastStatement();
        if (item == kFolder || item == kDocument)
            MsgBox(statement);
        ReportRequestFailure(error);
        return false;
    }
    changes.Apply(tree);
    ShowMessage(QStringLiteral("Successfully deleted the selected %1.").arg(L1(kLevels[item].word)));
    return true;
}

// ---- Restoring ----

bool RestoreItem(int item, const QString &key, TreeControl &tree, const TreePictures &pictures)
{
    const QString id = NodeKey::Id(key);
    const Level &own = kLevels[item];
    TreeChanges changes;
    QString refusal;
    try {
        Transaction transaction(gcnDB);
        const auto row = OwnBinRow(item, id);
        if (!row)
            return false;
        const QString parentId = row->at(0).toString();
        const QString name = Literal(row->at(1).toString());
        if (item != kCabinet &&
            !HasRow(QStringLiteral("SELECT 1 FROM ") + Table(item - 1, false) + QStringLiteral(" WHERE ") +
                    L1(kLevels[item - 1].id) + u'=' + Literal(parentId) + QStringLiteral(" AND Del=0"))) {
            refusal = L1(own.noParentRefusal);
        } else if (HasRow(QStringLiteral("SELECT 1 FROM ") + L1(own.live) + QStringLiteral(" WHERE ") +
                          (item != kCabinet ? L1(own.parent) + u'=' + Literal(parentId) + QStringLiteral(" AND ")
                                            : QString()) +
                          QStringLiteral("Name=") + name + QStringLiteral(" AND Del=0"))) {
            refusal = L1(own.duplicateRefusal);
        } else {
            for (int level = kDocument; level >= item; --level) {
                const QString ids = BinIds(level, item, id);
                const QString column = L1(kLevels[level].id);
                gcnDB.Execute(QStringLiteral("UPDATE ") + Table(level, false) + QStringLiteral(" SET Del=0 WHERE Del=1 AND ") +
                              column + QStringLiteral(" IN ") + ids);
                gcnDB.Execute(QStringLiteral("DELETE FROM ") + Table(level, true) + QStringLiteral(" WHERE ") + column +
                              QStringLiteral(" IN ") + ids);
            }
            changes.Remove(BinKey(item, id));
            if (item != kCabinet)
                CleanUpAncestorCopies(item, parentId, true, changes);
            transaction.Commit();
        }
    } catch (const DbError &error) {
        ReportRequestFailure(error);
        return false;
    }
    if (!refusal.isEmpty()) {
        MsgBox(refusal, MsgIcon::Critical);
        return false;
    }
    changes.Apply(tree);
    AddRestoredNodes(tree, pictures);
    ShowMessage(QStringLiteral("Successfully restored the selected %1.").arg(L1(own.word)));
    return true;
}
}

// The public operations, each the shared frame at its level.
bool DeleteCabinet(const QString &key, TreeControl &t, const TreePictures &p) { return DeleteItem(kCabinet, key, t, p); }
bool DeleteDrawer(const QString &key, TreeControl &t, const TreePictures &p) { return DeleteItem(kDrawer, key, t, p); }
bool DeleteFolder(const QString &key, TreeControl &t, const TreePictures &p) { return DeleteItem(kFolder, key, t, p); }
bool DeleteDocument(const QString &key, TreeControl &t, const TreePictures &p) { return DeleteItem(kDocument, key, t, p); }

void RefreshRecycleTree(TreeControl &tree, const TreePictures &pictures)
{
    try {
        AddMissingRecycleBinNodes(tree, pictures);
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to update the Recycle cabinet."));
    }
}

bool PurgeCabinet(const QString &key, TreeControl &tree) { return PurgeItem(kCabinet, key, tree); }
bool PurgeDrawer(const QString &key, TreeControl &tree) { return PurgeItem(kDrawer, key, tree); }
bool PurgeFolder(const QString &key, TreeControl &tree) { return PurgeItem(kFolder, key, tree); }
bool PurgeDocument(const QString &key, TreeControl &tree) { return PurgeItem(kDocument, key, tree); }

bool RestoreCabinet(const QString &key, TreeControl &t, const TreePictures &p) { return RestoreItem(kCabinet, key, t, p); }
bool RestoreDrawer(const QString &key, TreeControl &t, const TreePictures &p) { return RestoreItem(kDrawer, key, t, p); }
bool RestoreFolder(const QString &key, TreeControl &t, const TreePictures &p) { return RestoreItem(kFolder, key, t, p); }
bool RestoreDocument(const QString &key, TreeControl &t, const TreePictures &p) { return RestoreItem(kDocument, key, t, p); }

bool AddRestoredNodes(TreeControl &tree, const TreePictures &pictures)
{
    try {
        AddMissingLiveNodes(tree, pictures);
        return true;
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to update Recycle cabinet."));
        return false;
    }
}
