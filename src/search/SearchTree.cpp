#include "SearchTree.h"

#include "core/Database.h"
#include "core/TreeNodes.h"
#include "core/UnlockGate.h"
#include "mainwindow/BrowseTree.h"
#include "platform/TreeControl.h"

#include <QSet>

namespace {
// One walk: the columns of its kind and the picture number (1 cabinet ... 4 document;
// 4 more with the open padlock).
struct Walk {
    const char *name;
    const char *id;
    const char *parent;  // nullptr: a cabinet, a root node
    const char *locked;
    const char *kind;
    int picture;
};
constexpr Walk kWalks[] = {
    {"CName", "CabinetID", nullptr, "CabinetLocked", "C", 1},
    {"DName", "DrawerID", "CabinetID", "DrawerLocked", "D", 2},
    {"FName", "FolderID", "DrawerID", "FolderLocked", "F", 3},
    {"OName", "DocumentID", "FolderID", "DocumentLocked", "O", 4},
};

int Column(const Recordset &rows, const char *name) { return rows.FieldIndex(QString::fromLatin1(name)); }

const char *IdColumnOf(SearchLevel level) { return kWalks[int(level)].id; }
}

void AddSearchRows(const Recordset &rows, SearchTree &tree)
{
    const UnlockedPicture opened = [&tree](const QString &key) { return tree.pictures.Unlocked(key); };
    for (const Walk &walk : kWalks) {
        const int nameColumn = Column(rows, walk.name);
        const int idColumn = Column(rows, walk.id);
        const int parentColumn = walk.parent ? Column(rows, walk.parent) : -1;
        const int lockColumn = Column(rows, walk.locked);
        const QString kind = QString::fromLatin1(walk.kind);
        QString previousId;
        for (const QVariantList &row : rows.Rows()) {
            const QVariant &idValue = row[idColumn];
            // A container with nothing below it ends its row in Null columns.
            if (idValue.isNull())
                continue;
            const QString id = idValue.toString();
            // The rows of one container follow each other: the node is there already.
            if (id == previousId)
                continue;
            previousId = id;
            const bool locked = row[lockColumn].toLongLong() != 0;  // Null counts as not locked
            const QIcon &picture = locked ? tree.pictures.TreeLock(walk.picture) : tree.pictures.Tree(walk.picture);
            const QString parentId = parentColumn < 0 ? QString() : row[parentColumn].toString();
            QTreeWidgetItem *node =
                AddTreeNode(row[nameColumn].toString(), id, parentId, kind, picture, &tree.results, locked);
            if (!node)
                continue;
            tree.lastAddedKey = id + kind;
            MirrorUnlock(node, tree.browse, opened);
        }
    }
}

int RunSearch(const SearchFields &fields, SearchTree &tree)
{
    int found = 0;
    const TreeControl::BulkFill bulk(tree.results);
    for (const SearchStep &step : SearchSteps(fields)) {
        Recordset rows;
        rows.Open(step.sql, gcnDB);
        AddSearchRows(rows, tree);
        if (!step.containerLevel) {
            found += rows.RecordCount();
            continue;
        }
        // A container-level query brings each container it matches once for every item
        // below it.
        const int idColumn = Column(rows, IdColumnOf(step.level));
        QSet<QString> matched;
        for (const QVariantList &row : rows.Rows())
            matched.insert(row[idColumn].toString());
        found += int(matched.size());
    }
    return found;
}
