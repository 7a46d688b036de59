#include "BrowseTree.h"

#include "MainArtwork.h"
#include "core/Database.h"
#include "core/NodeKeys.h"
#include "core/TreeNodes.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {
// One level of the live hierarchy: its statement and picture. Each statement gives, in
// this order, the node's key, its parent's key (empty for a cabinet), the name and the
// lock column. The statements build the keys themselves, which spares two strings a row
// on a filing of 100,000 documents.
struct HierarchyLevel {
    const char *sql;
    int picture;
    const QColor &colour;
    const char *failure;
};

const HierarchyLevel kCabinets{
    "SELECT ifnull(CabinetID,'')||'C', '', Name, CabinetLocked FROM cabinet Where Del=0", 1,
    KindColour::Cabinet, "Failed to get the cabinets."};
const HierarchyLevel kDrawers{"SELECT ifnull(DrawerID,'')||'D', ifnull(CabinetID,'')||'C', Name, DrawerLocked "
                              "FROM drawer Where Del=0",
                              2, KindColour::Drawer, "Failed to get the drawers list under a cabinet."};
const HierarchyLevel kFolders{"SELECT ifnull(FolderID,'')||'F', ifnull(DrawerID,'')||'D', Name, FolderLocked "
                              "FROM folder Where Del=0",
                              3, KindColour::Folder, "Failed to get the folders list under a drawer."};
const HierarchyLevel kDocuments{"SELECT ifnull(DocumentID,'')||'O', ifnull(FolderID,'')||'F', Name, DocumentLocked "
                                "FROM document Where Del=0",
                                4, KindColour::Document, "Failed to get the documents list under a folder."};

// The start-up fill shows each level in name order; a later pass that only adds the
// missing nodes takes the rows as they come. The order is sorted, never read through an
// index on the names ("+"): a whole table read in name order jumps all over the file,
// which costs more than the sort once the table outgrows the page cache.
enum class Order { ByName, AsStored };

QString LevelStatement(const char *sql, Order order)
{
    return QString::fromLatin1(sql) + (order == Order::ByName ? QStringLiteral(" order by +name") : QString());
}

// Adds a node for each row of the level that has none yet; a row whose parent's node is
// missing is passed over. Throws DbError.
void AddLevelNodes(TreeControl &tree, const TreePictures &pictures, const HierarchyLevel &level, Order order)
{
    Recordset rst;
    rst.Open(LevelStatement(level.sql, order), gcnDB, Recordset::CursorType::ForwardOnly);
    // The node copies its texts: one string each serves every row.
    QString key, parentKey, name;
    for (; !rst.Eof(); rst.MoveNext()) {
        rst.ReadText(0, key);
        bool locked = rst.Field(3).toLongLong() != 0;  // Null counts as not locked
        const QIcon *picture = &pictures.Item(level.picture, locked);
        if (key == NodeKey::kRecycleBinRoot) {
            picture = &pictures.recycleBin;
            locked = false;
        }
        rst.ReadText(1, parentKey);
        rst.ReadText(2, name);
        tree.AddNode(parentKey, key, name, *picture, level.colour, locked);
    }
}

void FillLevel(TreeControl &tree, const TreePictures &pictures, const HierarchyLevel &level)
{
    try {
        AddLevelNodes(tree, pictures, level, Order::ByName);
    } catch (const DbError &error) {
        ReportError(error.number, QString::fromLatin1(level.failure));
    }
}

// One level of the recycle-bin branch under the recycle-bin root. Each statement gives
// the node's key, its parent's key, the name and Del.
struct RecycleLevel {
    const char *sql;
    int picture;
    const QColor &colour;
    const char *failure;
};

const RecycleLevel kDelCabinets{"SELECT ifnull(CabinetID,'')||'CR', '000002C', Name, Del FROM DelCab", 1,
                                KindColour::Cabinet, "Failed to get the cabinets."};
const RecycleLevel kDelDrawers{
    "SELECT ifnull(DrawerID,'')||'DR', ifnull(CabinetID,'')||'CR', Name, Del FROM DelDra", 2,
    KindColour::Drawer, "Failed to get the drawers list under a cabinet."};
const RecycleLevel kDelFolders{
    "SELECT ifnull(FolderID,'')||'FR', ifnull(DrawerID,'')||'DR', Name, Del FROM DelFol", 3,
    KindColour::Folder, "Failed to get the folders list under a drawer."};
const RecycleLevel kDelDocuments{
    "SELECT ifnull(DocumentID,'')||'OR', ifnull(FolderID,'')||'FR', Name, Del FROM DelDoc", 4,
    KindColour::Document, "Failed to get the documents list under a folder."};

void AddRecycleLevelNodes(TreeControl &tree, const TreePictures &pictures, const RecycleLevel &level, Order order)
{
    Recordset rst;
    rst.Open(LevelStatement(level.sql, order), gcnDB, Recordset::CursorType::ForwardOnly);
    QString key, parentKey, name;
    for (; !rst.Eof(); rst.MoveNext()) {
        const bool deleted = rst.Field(3).toLongLong() != 0;
        const QIcon &picture = deleted ? pictures.deleted[level.picture - 1] : pictures.Tree(level.picture);
        rst.ReadText(0, key);
        rst.ReadText(1, parentKey);
        rst.ReadText(2, name);
        // Recycle-bin items never carry the lock mark: nothing asks a password for them.
        tree.AddNode(parentKey, key, name, picture, level.colour, false);
    }
}

void FillRecycleLevel(TreeControl &tree, const TreePictures &pictures, const RecycleLevel &level)
{
    try {
        AddRecycleLevelNodes(tree, pictures, level, Order::ByName);
    } catch (const DbError &error) {
        ReportError(error.number, QString::fromLatin1(level.failure));
    }
}
}

void FillTreeCabinets(TreeControl &tree, const TreePictures &pictures) { FillLevel(tree, pictures, kCabinets); }
void FillTreeDrawers(TreeControl &tree, const TreePictures &pictures) { FillLevel(tree, pictures, kDrawers); }
void FillTreeFolders(TreeControl &tree, const TreePictures &pictures) { FillLevel(tree, pictures, kFolders); }
void FillTreeDocs(TreeControl &tree, const TreePictures &pictures) { FillLevel(tree, pictures, kDocuments); }

void AddMissingLiveNodes(TreeControl &tree, const TreePictures &pictures)
{
    for (const HierarchyLevel *level : {&kCabinets, &kDrawers, &kFolders, &kDocuments})
        AddLevelNodes(tree, pictures, *level, Order::AsStored);
}

void AddMissingRecycleBinNodes(TreeControl &tree, const TreePictures &pictures)
{
    for (const RecycleLevel *level : {&kDelCabinets, &kDelDrawers, &kDelFolders, &kDelDocuments})
        AddRecycleLevelNodes(tree, pictures, *level, Order::AsStored);
}

void FillTreeDelCabinets(TreeControl &tree, const TreePictures &pictures) { FillRecycleLevel(tree, pictures, kDelCabinets); }
void FillTreeDelDrawers(TreeControl &tree, const TreePictures &pictures) { FillRecycleLevel(tree, pictures, kDelDrawers); }
void FillTreeDelFolders(TreeControl &tree, const TreePictures &pictures) { FillRecycleLevel(tree, pictures, kDelFolders); }
void FillTreeDelDocs(TreeControl &tree, const TreePictures &pictures) { FillRecycleLevel(tree, pictures, kDelDocuments); }

namespace {
const char *const kHoldingFolderSql = "select Folder.FolderID From (Folder Inner Join Drawer on "
                                      "Folder.DrawerID=Drawer.DrawerID) Inner join Cabinet on "
                                      "(Drawer.CabinetID=Cabinet.CabinetID) Where Cabinet.CabinetID='000001'";
const char *const kHeldSql = "SELECT SeqNum, Name FROM OnHold order by name";
}

QString HeldScansStatement() { return QString::fromLatin1(kHeldSql); }

void FillTreeOnHold(TreeControl &tree, const TreePictures &pictures)
{
    try {
        Recordset folder;
        folder.Open(QString::fromLatin1(kHoldingFolderSql), gcnDB);
        const QString holdingKey = folder.Eof() ? QString() : folder.Field(0).toString() + u'F';
        // Without the holding folder's node the held items have nowhere to go; they are
        // left out rather than hung elsewhere.
        if (!tree.Exists(holdingKey))
            return;
        Recordset held;
        held.Open(HeldScansStatement(), gcnDB, Recordset::CursorType::ForwardOnly);
        for (; !held.Eof(); held.MoveNext()) {
            QTreeWidgetItem *node = tree.AddNode(holdingKey, held.Field(QStringLiteral("SeqNum")).toString() + QStringLiteral("OH"),
                                                 held.Field(QStringLiteral("Name")).toString(), pictures.held);
            if (node)
                TreeControl::SetTextColor(node, KindColour::Document);
        }
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to get the documents list under a folder."));
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace {
__attribute__((target("avx"))) void ZeroUpperHalves() { _mm256_zeroupper(); }
}

void ClearVectorState()
{
    if (__builtin_cpu_supports("avx"))
        ZeroUpperHalves();
}
#else
void ClearVectorState() {}
#endif

void FillBrowseTree(TreeControl &tree, const TreePictures &pictures)
{
    ClearVectorState();
    const TreeControl::BulkFill bulk(tree);
    FillTreeCabinets(tree, pictures);
    FillTreeDrawers(tree, pictures);
    FillTreeFolders(tree, pictures);
    FillTreeDocs(tree, pictures);
    FillTreeDelCabinets(tree, pictures);
    FillTreeDelDrawers(tree, pictures);
    FillTreeDelFolders(tree, pictures);
    FillTreeDelDocs(tree, pictures);
    FillTreeOnHold(tree, pictures);
}

QStringList BrowseTreeStatements()
{
    QStringList statements;
    for (const HierarchyLevel *level : {&kCabinets, &kDrawers, &kFolders, &kDocuments})
        statements << LevelStatement(level->sql, Order::ByName);
    for (const RecycleLevel *level : {&kDelCabinets, &kDelDrawers, &kDelFolders, &kDelDocuments})
        statements << LevelStatement(level->sql, Order::ByName);
    return statements << QString::fromLatin1(kHoldingFolderSql) << QString::fromLatin1(kHeldSql);
}

const QIcon &TreePictures::Unlocked(const QString &key) const
{
    const QString suffix = NodeKey::Suffix(key);
    return TreeLock(suffix == u"C" ? 5 : suffix == u"D" ? 6 : suffix == u"F" ? 7 : 8);
}

TreePictures DrawnTreePictures()
{
    using MainArtwork::Item;
    TreePictures pictures;
    const Item kinds[] = {Item::Cabinet, Item::Drawer, Item::Folder, Item::Document};
    for (Item kind : kinds) {
        pictures.tree << MainArtwork::ItemIcon(kind);
        pictures.treeLock << MainArtwork::LockedItemIcon(kind);
    }
    for (Item kind : kinds)
        pictures.treeLock << MainArtwork::UnlockedItemIcon(kind);
    for (int i = 0; i < 4; ++i)
        pictures.deleted[i] = MainArtwork::DeletedItemIcon(kinds[i]);
    pictures.recycleBin = MainArtwork::ItemIcon(Item::RecycleBin);
    pictures.held = MainArtwork::ItemIcon(Item::HeldDocument);
    return pictures;
}
