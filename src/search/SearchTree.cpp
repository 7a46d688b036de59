#include "SearchTree.h"

#include "core/Database.h"
#include "core/TreeNodes.h"
#include "core/UnlockGate.h"
#include "platform/TreeControl.h"
#include "views/BrowseTree.h"

#include <QSet>

#include <algorithm>
#include <cstring>

namespace {
// One kind of a query's rows: its columns, key letter, picture number (1 cabinet ... 4
// document) and text colour.
struct Level {
    const char *name;
    const char *id;
    const char *locked;
    char16_t letter;
    int picture;
    const QColor &colour;
};
const Level kLevels[] = {
    {"CName", "CabinetID", "CabinetLocked", u'C', 1, KindColour::Cabinet},
    {"DName", "DrawerID", "DrawerLocked", u'D', 2, KindColour::Drawer},
    {"FName", "FolderID", "FolderLocked", u'F', 3, KindColour::Folder},
    {"OName", "DocumentID", "DocumentLocked", u'O', 4, KindColour::Document},
};
constexpr int kLevelCount = int(std::size(kLevels));

int Column(const Recordset &rows, const char *name) { return rows.FieldIndex(QString::fromLatin1(name)); }

// One query's rows stepped once, each row adding its cabinet, drawer, folder and document
// below the one before. Siblings then come in the order the rows first bring them, as
// walking all rows once per kind would give them, without holding every row.
class QueryFill {
public:
    QueryFill(Recordset &rows, SearchTree &tree) : rows_(rows), tree_(tree)
    {
        for (int i = 0; i < kLevelCount; ++i) {
            columns_[i].name = Column(rows, kLevels[i].name);
            columns_[i].id = Column(rows, kLevels[i].id);
            columns_[i].locked = Column(rows, kLevels[i].locked);
        }
    }

    // Steps every row; returns the number of rows, or, when `counted` names levels, the
    // number of their distinct IDs among the rows.
    int AddRows(const QList<SearchLevel> &counted)
    {
        std::vector<QSet<QByteArray>> ids(std::size_t(counted.size()));
        int count = 0;
        for (; !rows_.Eof(); rows_.MoveNext(), ++count) {
            for (State &state : states_)
                state.newId = false;
            const bool listed = DocumentListed();
            if (!listed)
                AddRow();
            for (qsizetype i = 0; i < counted.size(); ++i) {
                const int level = int(counted[i]);
                if (listed)
                    ReadId(level);
                if (states_[level].newId)
                    ids[std::size_t(i)].insert(states_[level].id);
            }
        }
        // The node added last, had each kind been walked in turn: the last new one of the
        // lowest kind that added any.
        for (int i = kLevelCount - 1; i >= 0; --i) {
            if (!states_[i].lastAdded.isEmpty()) {
                tree_.lastAddedKey = states_[i].lastAdded;
                break;
            }
        }
        if (counted.isEmpty())
            return count;
        int distinct = 0;
        for (const QSet<QByteArray> &levelIds : ids)
            distinct += int(levelIds.size());
        return distinct;
    }

private:
    struct Columns {
        int name = -1, id = -1, locked = -1;
    };
    struct State {
        QByteArray id;       // of the row before; rows of one item follow each other
        QString key;         // its node key
        bool newId = false;  // this row's ID differs from the row before's
        QString lastAdded;
    };

    // Most rows of a later query bring a document an earlier one added, and a node's
    // ancestors are there whenever it is: one look-up passes such a row.
    bool DocumentListed()
    {
        const int column = columns_[kLevelCount - 1].id;
        if (rows_.IsNull(column))
            return false;
        SetKey(documentKey_, rows_.TextBytes(column), kLevels[kLevelCount - 1].letter);
        return tree_.results.Exists(documentKey_);
    }

    // Takes the row's ID of level i; true when it differs from the row before's. False
    // for Null: a container with nothing below it ends its row in Null columns.
    bool ReadId(int i)
    {
        State &state = states_[i];
        if (rows_.IsNull(columns_[i].id))
            return false;
        const QByteArrayView id = rows_.TextBytes(columns_[i].id);
        if (id == state.id)
            return false;
        state.newId = true;
        state.id.resize(id.size());
        std::memcpy(state.id.data(), id.data(), size_t(id.size()));
        SetKey(state.key, id, kLevels[i].letter);
        return true;
    }

    void AddRow()
    {
        const QString *parentKey = nullptr;  // a cabinet is a root node
        for (int i = 0; i < kLevelCount; ++i) {
            if (rows_.IsNull(columns_[i].id))
                return;  // nothing below either
            // The row's document has no node (DocumentListed): only its containers may.
            if (ReadId(i) && (i == kLevelCount - 1 || !tree_.results.Exists(states_[i].key)))
                AddNode(i, parentKey ? *parentKey : QString());
            parentKey = &states_[i].key;
        }
    }

    // The ID and the kind letter. The program's IDs are ASCII digits, copied into the
    // string in place: a key no node took is reused for the next row.
    static void SetKey(QString &key, QByteArrayView id, char16_t letter)
    {
        if (std::any_of(id.begin(), id.end(), [](char c) { return uchar(c) >= 0x80; })) {
            key = QString::fromUtf8(id) + letter;
            return;
        }
        key.resize(id.size() + 1);
        QChar *out = key.data();
        for (char c : id)
            *out++ = QLatin1Char(c);
        *out = letter;
    }

    void AddNode(int i, const QString &parentKey)
    {
        const Level &level = kLevels[i];
        const bool locked = rows_.Field(columns_[i].locked).toLongLong() != 0;  // Null counts as not locked
        QTreeWidgetItem *node = AddKeyedTreeNode(rows_.Text(columns_[i].name), states_[i].key, parentKey, level.colour,
                                                 tree_.pictures.Item(level.picture, locked), &tree_.results, locked);
        if (!node)
            return;
        states_[i].lastAdded = states_[i].key;
        MirrorUnlock(node, tree_.browse, opened_);
    }

    Recordset &rows_;
    SearchTree &tree_;
    const UnlockedPicture opened_ = [this](const QString &key) { return tree_.pictures.Unlocked(key); };
    Columns columns_[kLevelCount];
    State states_[kLevelCount];
    QString documentKey_;
};
}

int RunSearch(const SearchFields &fields, SearchTree &tree)
{
    int found = 0;
    const TreeControl::BulkFill bulk(tree.results);
    for (const SearchStep &step : SearchSteps(fields)) {
        Recordset rows;
        rows.Open(step.sql, gcnDB, Recordset::CursorType::ForwardOnly);
        // A container-level query brings each container it matches once for every item
        // below it: its distinct containers count, not its rows.
        found += QueryFill(rows, tree).AddRows(step.counted);
    }
    return found;
}
