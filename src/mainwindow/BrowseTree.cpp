/*
 * Loads the browse tree from the database: live cabinets, drawers, folders and documents, then the
 * recycle-bin branch, then the held items. FillLevel and FillRecycleLevel each run one query
 * described by a constant row and add a node per record; the small FillTree functions only choose
 * the row. Nodes find their parents by key, a record's id plus a suffix, so a level must be loaded
 * before the one beneath it, the order FillBrowseTree keeps. Each loader reports its own database
 * error and returns, so a failed level does not stop the later ones.
 */
#include "BrowseTree.h"

#include "core/Database.h"
#include "core/TreeNodes.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"

namespace {
// The bare id. FillRecycleLevel spells the same cabinet's node key as "000002C", so the two must
// change together.
const QString kRecycleBinCabinet = QStringLiteral("000002");

// One level of the live hierarchy: which table, which columns, which picture.
struct HierarchyLevel {
    const char *sql;
    const char *idField;
    const char *parentField;  // empty for cabinets
    const char *lockField;
    // The letter that marks the kind in node keys; FillTreeOnHold relies on "F" when it builds a
    // folder's key.
    const char *kind;
    // Counted from 1 (cabinet) to 4 (document).
    int picture;
    const char *failure;
};

// Del=0 in these four queries keeps deleted records out of the live branch; the recycle-bin
// queries below bring in their own rows.
constexpr HierarchyLevel kCabinets{"SELECT * FROM cabinet Where Del=0 order by name", "CabinetID", "", "CabinetLocked",
                                   "C", 1, "Failed to get the cabinets."};
constexpr HierarchyLevel kDrawers{"SELECT * FROM drawer Where Del=0 order by name", "DrawerID", "CabinetID",
                                  "DrawerLocked", "D", 2, "Failed to get the drawers list under a cabinet."};
constexpr HierarchyLevel kFolders{"SELECT * FROM folder Where Del=0 order by name", "FolderID", "DrawerID",
                                  "FolderLocked", "F", 3, "Failed to get the folders list under a drawer."};
constexpr HierarchyLevel kDocuments{"SELECT * FROM document Where Del=0 order by name", "DocumentID", "FolderID",
                                    "DocumentLocked", "O", 4, "Failed to get the documents list under a folder."};

// Adds one live level. If the database fails midway, the nodes already added stay and the level's
// own failure text is reported.
void FillLevel(TreeControl &tree, const TreePictures &pictures, const HierarchyLevel &level)
{
    try {
        Recordset rst;
        rst.Open(QString::fromLatin1(level.sql), gcnDB, Recordset::CursorType::ForwardOnly);
        const QString kind = QString::fromLatin1(level.kind);
        // Columns are looked up once, before the loop, and then read by index for every record.
        const int idIndex = rst.FieldIndex(QString::fromLatin1(level.idField));
        const int nameIndex = rst.FieldIndex(QStringLiteral("Name"));
        const int lockIndex = rst.FieldIndex(QString::fromLatin1(level.lockField));
        // A level without a parent column gets -1, which the loop turns into an empty parent id.
        const int parentIndex = *level.parentField ? rst.FieldIndex(QString::fromLatin1(level.parentField)) : -1;
        for (; !rst.Eof(); rst.MoveNext()) {
            const QString id = rst.Field(idIndex).toString();
            bool locked = rst.Field(lockIndex).toLongLong() != 0;  // Null counts as not locked
            QIcon picture = locked ? pictures.TreeLock(level.picture) : pictures.Tree(level.picture);
            // Both tests are needed because this loader serves all four levels: a drawer or folder
            // whose id is also 000002 must not become the bin. The bin is shown unlocked whatever
            // its lock column says.
            if (kind == u"C" && id == kRecycleBinCabinet) {
                picture = pictures.recycleBin;
                locked = false;
            }
            const QString parentId = parentIndex >= 0 ? rst.Field(parentIndex).toString() : QString();
            AddTreeNode(rst.Field(nameIndex).toString(), id, parentId, kind, picture, &tree, locked);
        }
    } catch (const DbError &error) {
        ReportError(error.number, QString::fromLatin1(level.failure));
    }
}

// One level of the recycle-bin branch under the recycle-bin root.
struct RecycleLevel {
    const char *sql;
    const char *idField;
    const char *parentField;  // empty: under the recycle-bin root
    // Each level's parentSuffix must equal the suffix of the level above. The extra R keeps the
    // keys apart from live ones: drawer 000007 is "000007DR" here and "000007D" in the live
    // branch.
    const char *suffix;
    const char *parentSuffix;
    int picture;
    const char *failure;
};

constexpr RecycleLevel kDelCabinets{"SELECT * FROM DelCab order by name", "CabinetID", "", "CR", "", 1,
                                    "Failed to get the cabinets."};
constexpr RecycleLevel kDelDrawers{"SELECT * FROM DelDra order by name", "DrawerID", "CabinetID", "DR", "CR", 2,
                                   "Failed to get the drawers list under a cabinet."};
constexpr RecycleLevel kDelFolders{"SELECT * FROM DelFol order by name", "FolderID", "DrawerID", "FR", "DR", 3,
                                   "Failed to get the folders list under a drawer."};
constexpr RecycleLevel kDelDocuments{"SELECT * FROM DelDoc order by name", "DocumentID", "FolderID", "OR", "FR", 4,
                                     "Failed to get the documents list under a folder."};

// Takes the picture number, so 1 gives colours[0] and 4 gives colours[3]; any other number would
// read outside the array. The array is static because a reference into it is returned.
const QColor &KindColourOf(int picture)
{
    static const QColor colours[] = {KindColour::Cabinet, KindColour::Drawer, KindColour::Folder,
                                     KindColour::Document};
    return colours[picture - 1];
}

// Adds one level of the recycle-bin branch, with the same handling of a failure midway as
// FillLevel.
void FillRecycleLevel(TreeControl &tree, const TreePictures &pictures, const RecycleLevel &level)
{
    try {
        Recordset rst;
        rst.Open(QString::fromLatin1(level.sql), gcnDB, Recordset::CursorType::ForwardOnly);
        const int idIndex = rst.FieldIndex(QString::fromLatin1(level.idField));
        const int nameIndex = rst.FieldIndex(QStringLiteral("Name"));
        const int delIndex = rst.FieldIndex(QStringLiteral("Del"));
        const int parentIndex = *level.parentField ? rst.FieldIndex(QString::fromLatin1(level.parentField)) : -1;
        for (; !rst.Eof(); rst.MoveNext()) {
            // A folder row with DrawerID 000007 goes under "000007DR"; a cabinet row has no parent
            // column and goes under the bin's root.
            const QString parentKey = parentIndex >= 0
                                          ? rst.Field(parentIndex).toString() + QString::fromLatin1(level.parentSuffix)
                                          : QStringLiteral("000002C");
            // A row in this branch may have Del = 0; it then keeps the ordinary picture of its
            // kind.
            const bool deleted = rst.Field(delIndex).toLongLong() != 0;
            // The deleted pictures count from 0 and Tree() from 1, so a folder, number 3, uses
            // deleted[2] or Tree(3).
            const QIcon &picture = deleted ? pictures.deleted[level.picture - 1] : pictures.Tree(level.picture);
            // Recycle-bin items never carry the lock mark: nothing asks a password for them.
            QTreeWidgetItem *node = tree.AddNode(parentKey, rst.Field(idIndex).toString() + QString::fromLatin1(level.suffix),
                                                 rst.Field(nameIndex).toString(), picture);
            // A row that yields no node is passed over and the loop goes on.
            if (node)
                TreeControl::SetTextColor(node, KindColourOf(level.picture));
        }
    } catch (const DbError &error) {
        ReportError(error.number, QString::fromLatin1(level.failure));
    }
}
}

// Callers that use these one by one must keep the order cabinets, drawers, folders, documents, so
// that each node's parent is there.
void FillTreeCabinets(TreeControl &tree, const TreePictures &pictures) { FillLevel(tree, pictures, kCabinets); }
void FillTreeDrawers(TreeControl &tree, const TreePictures &pictures) { FillLevel(tree, pictures, kDrawers); }
void FillTreeFolders(TreeControl &tree, const TreePictures &pictures) { FillLevel(tree, pictures, kFolders); }
void FillTreeDocs(TreeControl &tree, const TreePictures &pictures) { FillLevel(tree, pictures, kDocuments); }

// The live cabinets must be loaded first, because the bin's root is one of them.
void FillTreeDelCabinets(TreeControl &tree, const TreePictures &pictures) { FillRecycleLevel(tree, pictures, kDelCabinets); }
void FillTreeDelDrawers(TreeControl &tree, const TreePictures &pictures) { FillRecycleLevel(tree, pictures, kDelDrawers); }
void FillTreeDelFolders(TreeControl &tree, const TreePictures &pictures) { FillRecycleLevel(tree, pictures, kDelFolders); }
void FillTreeDelDocs(TreeControl &tree, const TreePictures &pictures) { FillRecycleLevel(tree, pictures, kDelDocuments); }

// Hangs the held items under the folder found in cabinet 000001. Only the first row of that query
// is used.
void FillTreeOnHold(TreeControl &tree, const TreePictures &pictures)
{
    try {
        Recordset folder;
        // The query does not look at Del, so it can find a folder that the live branch left out;
        // the Exists test below covers that case.
        folder.Open(QStringLiteral("select Folder.FolderID From (Folder Inner Join Drawer on "
                                   "Folder.DrawerID=Drawer.DrawerID) Inner join Cabinet on "
                                   "(Drawer.CabinetID=Cabinet.CabinetID) Where Cabinet.CabinetID='000001'"),
                    gcnDB);
        const QString holdingKey = folder.Eof() ? QString() : folder.Field(0).toString() + u'F';
        // Without the holding folder's node the held items have nowhere to go; they are
        // left out rather than hung elsewhere.
        if (!tree.Exists(holdingKey))
            return;
        Recordset held;
        held.Open(QStringLiteral("SELECT * FROM OnHold order by name"), gcnDB, Recordset::CursorType::ForwardOnly);
        for (; !held.Eof(); held.MoveNext()) {
            // The suffix "OH" keeps held items apart from documents, whose letter is "O": sequence
            // number 15 gives "15OH".
            QTreeWidgetItem *node = tree.AddNode(holdingKey, held.Field(QStringLiteral("SeqNum")).toString() + QStringLiteral("OH"),
                                                 held.Field(QStringLiteral("Name")).toString(), pictures.held);
            if (node)
                TreeControl::SetTextColor(node, KindColour::Document);
        }
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to get the documents list under a folder."));
    }
}

// Parents come before children throughout: the bin's levels need the live cabinets, and the held
// items need the live folders. Nothing here empties the tree, so a refill starts from whatever the
// caller left in it.
void FillBrowseTree(TreeControl &tree, const TreePictures &pictures)
{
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
