#include "TreeControl.h"

#include "HandlerGuard.h"
#include "HugePages.h"

#include <QHash>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace {
enum Role { KeyRole = Qt::UserRole + 1, LockMarkRole, LockFlagRole, DataRole };
}

// A node keeps the values every node carries in members of its own. The item's general
// store allocates for each value set, which a fill of 100,000 nodes pays several times a
// node, in time and in memory. Its key and caption are written right after it, in the same
// piece of its tree's arena, rather than in two strings of their own. A node leaves its tree's
// key index as it is deleted, however that happens (a removal of ours, Qt's clear(), a plain
// delete), so the index never holds a node that is gone.
class TreeControl::Node : public QTreeWidgetItem {
public:
    static Node *Create(TreeControl &tree, QStringView key, QStringView text, const QIcon &picture,
                        const QBrush *foreground, bool locked)
    {
        const size_t characters = size_t(key.size() + text.size()) * sizeof(char16_t);
        return new (tree.nodeStorage_, characters) Node(tree, key, text, picture, foreground, locked);
    }
    ~Node() override { tree_->nodes_.Remove(this); }

    // Carved from the tree's arena; Qt deletes nodes as any item, which gives the room back.
    static void *operator new(size_t bytes, BlockArena &storage, size_t characters)
    {
        return storage.Allocate(bytes + characters);
    }
    static void operator delete(void *node, BlockArena &, size_t) { BlockArena::Free(node); }
    static void operator delete(void *node) { BlockArena::Free(node); }

    QStringView Key() const { return {Characters(), keyLength_}; }

    QVariant data(int column, int role) const override
    {
        if (column != 0)
            return QTreeWidgetItem::data(column, role);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return changedText_ ? *changedText_ : QVariant(QStringView(Characters() + keyLength_, textLength_).toString());
        case Qt::DecorationRole: return hasIcon_ ? QVariant::fromValue(icon_) : QVariant();
        case Qt::ForegroundRole: return hasForeground_ ? QVariant::fromValue(foreground_) : QVariant();
        case KeyRole: return Key().toString();
        case LockMarkRole: return lockMark_;
        case LockFlagRole: return lockFlag_;
        default: return QTreeWidgetItem::data(column, role);
        }
    }

    void setData(int column, int role, const QVariant &value) override
    {
        if (column != 0)
            return QTreeWidgetItem::setData(column, role, value);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            changedText_ = std::make_unique<QVariant>(value);
            break;
        case Qt::DecorationRole:
            icon_ = qvariant_cast<QIcon>(value);
            hasIcon_ = value.isValid();
            break;
        case Qt::ForegroundRole:
            foreground_ = qvariant_cast<QBrush>(value);
            hasForeground_ = value.isValid();
            break;
        // The key stays what it was added with: the index finds the node by it.
        case KeyRole: return;
        case LockMarkRole: lockMark_ = value.toBool(); break;
        case LockFlagRole: lockFlag_ = value.toBool(); break;
        default: return QTreeWidgetItem::setData(column, role, value);
        }
        if (treeWidget())
            emitDataChanged();
    }

private:
    Node(TreeControl &tree, QStringView key, QStringView text, const QIcon &picture, const QBrush *foreground,
         bool locked)
        : tree_(&tree), icon_(picture), keyLength_(int(key.size())), textLength_(int(text.size())), hasIcon_(true),
          hasForeground_(foreground != nullptr), lockMark_(locked), lockFlag_(locked)
    {
        if (foreground)
            foreground_ = *foreground;
        std::copy(key.begin(), key.end(), Characters());
        std::copy(text.begin(), text.end(), Characters() + keyLength_);
    }

    // The key's characters, then the caption's, right after the node in its piece.
    QChar *Characters() { return reinterpret_cast<QChar *>(this + 1); }
    const QChar *Characters() const { return reinterpret_cast<const QChar *>(this + 1); }

    TreeControl *tree_;
    QIcon icon_;
    QBrush foreground_;
    std::unique_ptr<QVariant> changedText_;  // once the caption is set again
    int keyLength_;
    int textLength_;
    bool hasIcon_ : 1;
    bool hasForeground_ : 1;
    bool lockMark_ : 1;
    bool lockFlag_ : 1;
};

namespace {
// Nodes of one colour share one brush rather than allocating one each.
QBrush SharedBrush(const QColor &colour)
{
    static QHash<QRgb, QBrush> brushes;
    auto brush = brushes.constFind(colour.rgba());
    if (brush == brushes.constEnd())
        brush = brushes.insert(colour.rgba(), QBrush(colour));
    return *brush;
}
}

// FNV-1a over the UTF-16 units, then mixed so that the low bits the index uses depend on
// every unit. Qt's own string hash takes over 100 ns for the 7-character keys of
// cabinets, drawers and folders on some processors, and every document's node looks
// up its folder's key.
size_t TreeControl::KeyIndex::Hash(QStringView key)
{
    quint64 hash = 14695981039346656037ULL;
    for (const QChar unit : key) {
        hash ^= unit.unicode();
        hash *= 1099511628211ULL;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return size_t(hash);
}

size_t TreeControl::KeyIndex::Locate(QStringView key, size_t hash) const
{
    const size_t mask = slotCount_ - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = slots_[i];
        // Every node in the index was built by AddNode, so it is a TreeNode.
        if (!slot.node || (slot.hash == hash && static_cast<const Node *>(slot.node)->Key() == key))
            return i;
    }
}

TreeControl::KeyIndex::~KeyIndex() { FreeSlots(slots_, slotCount_); }

TreeControl::KeyIndex::Slot *TreeControl::KeyIndex::NewSlots(size_t count)
{
    // A zero hash and a null node: an empty slot.
    return static_cast<Slot *>(AllocateStorage(count * sizeof(Slot)));
}

void TreeControl::KeyIndex::FreeSlots(Slot *table, size_t count) { FreeStorage(table, count * sizeof(Slot)); }

QTreeWidgetItem *TreeControl::KeyIndex::Find(QStringView key) const
{
    return slotCount_ == 0 ? nullptr : slots_[Locate(key, Hash(key))].node;
}

QTreeWidgetItem **TreeControl::KeyIndex::Claim(QStringView key)
{
    // Grown first, so that the place handed out stays where it is.
    if (2 * size_t(size_ + 1) > slotCount_)
        Grow();
    const size_t hash = Hash(key);
    Slot &slot = slots_[Locate(key, hash)];
    if (slot.node)
        return nullptr;
    slot.hash = hash;
    ++size_;
    return &slot.node;
}

void TreeControl::KeyIndex::Grow()
{
    // Doubled, or, once that passes an eighth of a huge page, as many as fill whole ones (still
    // a power of two): the pages of each table on the heap are faulted in one at a time, table
    // after table.
    const size_t count = GrowingStepBytes(std::max<size_t>(64, 2 * slotCount_) * sizeof(Slot)) / sizeof(Slot);
    Slot *const grown = NewSlots(count);
    const size_t mask = count - 1;
    for (size_t old = 0; old < slotCount_; ++old) {
        const Slot &slot = slots_[old];
        if (!slot.node)
            continue;
        size_t i = slot.hash & mask;
        while (grown[i].node)
            i = (i + 1) & mask;
        grown[i] = slot;
    }
    FreeSlots(slots_, slotCount_);
    slots_ = grown;
    slotCount_ = count;
}

void TreeControl::KeyIndex::Remove(const QTreeWidgetItem *node)
{
    if (slotCount_ == 0)
        return;
    const QStringView key = static_cast<const Node *>(node)->Key();
    size_t hole = Locate(key, Hash(key));
    if (slots_[hole].node != node)
        return;
    // Later slots of the run move back into the hole unless that would put them before
    // the place their hash points at, so that every key stays reachable from there.
    const size_t mask = slotCount_ - 1;
    for (size_t next = (hole + 1) & mask; slots_[next].node; next = (next + 1) & mask) {
        const size_t home = slots_[next].hash & mask;
        const bool staysPut = hole < next ? hole < home && home <= next : hole < home || home <= next;
        if (!staysPut) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole] = Slot{0, nullptr};
    --size_;
}

void TreeControl::KeyIndex::Clear()
{
    FreeSlots(slots_, slotCount_);
    slots_ = nullptr;
    slotCount_ = 0;
    size_ = 0;
}

TreeControl::TreeControl(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemExpanded, this, Guarded(this, &TreeControl::GateExpansion));
}

void TreeControl::GateExpansion(QTreeWidgetItem *node)
{
    // A locked node without children shows nothing when expanded: nothing to ask for
    // (expanding a whole branch reaches such leaves too).
    if (ungated_ || !openGate_ || !HasLockMark(node) || node->childCount() == 0)
        return;
    // Closed again before anything is drawn, so the children never show while the gate asks.
    node->setExpanded(false);
    if (!openGate_(node))
        return;
    const QScopedValueRollback reopening(ungated_, true);
    node->setExpanded(true);
}

QTreeWidgetItem *TreeControl::AddNode(const QString &parentKey, const QString &key, const QString &text,
                                      const QIcon &picture)
{
    return InsertNode(parentKey, key, text, picture, nullptr, false);
}

QTreeWidgetItem *TreeControl::AddNode(const QString &parentKey, const QString &key, const QString &text,
                                      const QIcon &picture, const QColor &colour, bool locked)
{
    const QBrush foreground = SharedBrush(colour);
    return InsertNode(parentKey, key, text, picture, &foreground, locked);
}

QTreeWidgetItem *TreeControl::InsertNode(QStringView parentKey, QStringView key, QStringView text,
                                      const QIcon &picture, const QBrush *foreground, bool locked)
{
    QTreeWidgetItem *parentNode = nullptr;
    if (!parentKey.isEmpty()) {
        parentNode = nodes_.Find(parentKey);
        if (!parentNode)
            return nullptr;
    }
    // One look-up both refuses a key the tree holds and makes room for a new one.
    QTreeWidgetItem **entry = nodes_.Claim(key);
    if (!entry)
        return nullptr;
    // Filled in before it joins the tree, so the view hears of it once.
    QTreeWidgetItem *node = Node::Create(*this, key, text, picture, foreground, locked);
    *entry = node;
    if (parentNode)
        parentNode->addChild(node);
    else if (bulkFilling_)
        waitingTopLevel_.append(node);
    else
        addTopLevelItem(node);
    return node;
}

TreeControl::BulkFill::BulkFill(TreeControl &tree) : tree_(tree) { tree_.bulkFilling_ = true; }

TreeControl::BulkFill::~BulkFill()
{
    tree_.bulkFilling_ = false;
    tree_.addTopLevelItems(tree_.waitingTopLevel_);
    tree_.waitingTopLevel_.clear();
}

bool TreeControl::IsKeyUp(const QKeyEvent &release)
{
    return !release.isAutoRepeat() && release.key() != Qt::Key_Tab && release.key() != Qt::Key_Backtab;
}

QString TreeControl::KeyOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

void TreeControl::RemoveNode(const QString &key)
{
    QTreeWidgetItem *node = Find(key);
    if (!node)
        return;
    waitingTopLevel_.removeOne(node);
    // Each node of the branch leaves the index as it goes.
    delete node;
}

bool TreeControl::MoveNode(const QString &key, const QString &newParentKey)
{
    QTreeWidgetItem *node = Find(key);
    QTreeWidgetItem *parent = Find(newParentKey);
    if (!node || !parent)
        return false;
    for (const QTreeWidgetItem *way = parent; way; way = way->parent())
        if (way == node)
            return false;
    // Taking a node out moves the selection; it is put back where it was.
    const QString selectedKey = SelectedKey();
    if (QTreeWidgetItem *old = node->parent())
        old->removeChild(node);
    else
        takeTopLevelItem(indexOfTopLevelItem(node));
    int at = 0;
    while (at < parent->childCount() &&
           QString::compare(parent->child(at)->text(0), node->text(0), Qt::CaseInsensitive) <= 0)
        ++at;
    parent->insertChild(at, node);
    if (SelectedKey() != selectedKey) {
        clearSelection();
        if (!selectedKey.isEmpty())
            SelectNode(selectedKey);
    }
    return true;
}

TreeControl::~TreeControl()
{
    // The nodes go while the index they leave is still there.
    ClearNodes();
}

void TreeControl::ClearNodes()
{
    nodes_.Clear();
    qDeleteAll(waitingTopLevel_);
    waitingTopLevel_.clear();
    clear();
}

bool TreeControl::SelectNode(const QString &key)
{
    QTreeWidgetItem *node = Find(key);
    if (!node)
        return false;
    // The program shows a node it chose itself (a new item, a history entry); the nodes it
    // lies in open for that without the gate, which guards the user's own opening.
    const QScopedValueRollback programmatic(ungated_, true);
    setCurrentItem(node);
    node->setSelected(true);
    scrollToItem(node);
    return true;
}

QTreeWidgetItem *TreeControl::SelectedNode() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QString TreeControl::SelectedKey() const { return KeyOf(SelectedNode()); }

void TreeControl::SetLockMark(QTreeWidgetItem *node, bool marked) { node->setData(0, LockMarkRole, marked); }
bool TreeControl::HasLockMark(const QTreeWidgetItem *node) { return node->data(0, LockMarkRole).toBool(); }

bool TreeControl::InsideLock(const QTreeWidgetItem *node)
{
    for (; node; node = node->parent())
        if (HasLockMark(node))
            return true;
    return false;
}
void TreeControl::SetLockFlag(QTreeWidgetItem *node, bool locked) { node->setData(0, LockFlagRole, locked); }
bool TreeControl::LockFlag(const QTreeWidgetItem *node) { return node->data(0, LockFlagRole).toBool(); }
void TreeControl::SetNodeData(QTreeWidgetItem *node, const QVariant &value) { node->setData(0, DataRole, value); }
QVariant TreeControl::NodeData(const QTreeWidgetItem *node) { return node->data(0, DataRole); }

void TreeControl::SetBold(QTreeWidgetItem *node, bool bold)
{
    QFont font = node->font(0);
    font.setBold(bold);
    node->setFont(0, font);
}

void TreeControl::SetTextColor(QTreeWidgetItem *node, const QColor &colour)
{
    node->setForeground(0, SharedBrush(colour));
}
