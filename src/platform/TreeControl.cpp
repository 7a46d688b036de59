#include "TreeControl.h"

#include "HandlerGuard.h"

#include <QHash>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <optional>
#include <utility>

namespace {
enum Role { KeyRole = Qt::UserRole + 1, LockMarkRole, LockFlagRole, DataRole };
}

// A node keeps the values every node carries in members of its own. The item's general
// store allocates for each value set, which a fill of 100,000 nodes pays several times a
// node, in time and in memory. A node leaves its tree's key index as it is deleted, however
// that happens (a removal of ours, Qt's clear(), a plain delete), so the index never holds
// a node that is gone.
class TreeControl::Node : public QTreeWidgetItem {
public:
    Node(TreeControl &tree, const QString &text, const QIcon &picture, const QString &key, const QBrush *foreground,
         bool locked)
        : tree_(&tree), text_(text), icon_(picture), key_(key)
    {
        if (foreground)
            foreground_ = *foreground;
        if (locked)
            lockMark_ = lockFlag_ = true;
    }
    ~Node() override { tree_->nodes_.Remove(this); }

    // Carved from the tree's arena; Qt deletes nodes as any item, which gives the room back.
    static void *operator new(size_t bytes, BlockArena &storage) { return storage.Allocate(bytes); }
    static void operator delete(void *node, BlockArena &) { BlockArena::Free(node); }
    static void operator delete(void *node) { BlockArena::Free(node); }

    const QString &Key() const
    {
        static const QString none;
        return key_ ? *key_ : none;
    }

    QVariant data(int column, int role) const override
    {
        if (column != 0)
            return QTreeWidgetItem::data(column, role);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return text_;
        case Qt::DecorationRole: return ValueOf(icon_);
        case Qt::ForegroundRole: return ValueOf(foreground_);
        case KeyRole: return ValueOf(key_);
        case LockMarkRole: return ValueOf(lockMark_);
        case LockFlagRole: return ValueOf(lockFlag_);
        default: return QTreeWidgetItem::data(column, role);
        }
    }

    void setData(int column, int role, const QVariant &value) override
    {
        if (column != 0)
            return QTreeWidgetItem::setData(column, role, value);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: text_ = value; break;
        case Qt::DecorationRole: Store(icon_, value); break;
        case Qt::ForegroundRole: Store(foreground_, value); break;
        case KeyRole: Store(key_, value); break;
        case LockMarkRole: Store(lockMark_, value); break;
        case LockFlagRole: Store(lockFlag_, value); break;
        default: return QTreeWidgetItem::setData(column, role, value);
        }
        if (treeWidget())
            emitDataChanged();
    }

private:
    TreeControl *tree_;
    template <class T>
    static QVariant ValueOf(const std::optional<T> &member)
    {
        return member ? QVariant::fromValue(*member) : QVariant();
    }
    template <class T>
    static void Store(std::optional<T> &member, const QVariant &value)
    {
        if (value.isValid())
            member = qvariant_cast<T>(value);
        else
            member.reset();
    }

    QVariant text_;
    std::optional<QIcon> icon_;
    std::optional<QBrush> foreground_;
    std::optional<QString> key_;
    std::optional<bool> lockMark_;
    std::optional<bool> lockFlag_;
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
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = slots_[i];
        // Every node in the index was built by AddNode, so it is a TreeNode.
        if (!slot.node || (slot.hash == hash && static_cast<const Node *>(slot.node)->Key() == key))
            return i;
    }
}

QTreeWidgetItem *TreeControl::KeyIndex::Find(QStringView key) const
{
    return slots_.empty() ? nullptr : slots_[Locate(key, Hash(key))].node;
}

QTreeWidgetItem **TreeControl::KeyIndex::Claim(QStringView key)
{
    // Grown first, so that the place handed out stays where it is.
    if (2 * (size_ + 1) > qsizetype(slots_.size()))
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
    const std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max<size_t>(64, 2 * slots_.size())));
    const size_t mask = slots_.size() - 1;
    for (const Slot &slot : old) {
        if (!slot.node)
            continue;
        size_t i = slot.hash & mask;
        while (slots_[i].node)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void TreeControl::KeyIndex::Remove(const QTreeWidgetItem *node)
{
    if (slots_.empty())
        return;
    const QString &key = static_cast<const Node *>(node)->Key();
    size_t hole = Locate(key, Hash(key));
    if (slots_[hole].node != node)
        return;
    // Later slots of the run move back into the hole unless that would put them before
    // the place their hash points at, so that every key stays reachable from there.
    const size_t mask = slots_.size() - 1;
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
    slots_ = {};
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
    return AddNode(parentKey, key, text, picture, nullptr, false);
}

QTreeWidgetItem *TreeControl::AddNode(const QString &parentKey, const QString &key, const QString &text,
                                      const QIcon &picture, const QColor &colour, bool locked)
{
    const QBrush foreground = SharedBrush(colour);
    return AddNode(parentKey, key, text, picture, &foreground, locked);
}

QTreeWidgetItem *TreeControl::AddNode(const QString &parentKey, const QString &key, const QString &text,
                                      const QIcon &picture, const QBrush *foreground, bool locked)
{
    QTreeWidgetItem *parentNode = nullptr;
    if (!parentKey.isEmpty()) {
        parentNode = Find(parentKey);
        if (!parentNode)
            return nullptr;
    }
    // One look-up both refuses a key the tree holds and makes room for a new one.
    QTreeWidgetItem **entry = nodes_.Claim(key);
    if (!entry)
        return nullptr;
    // Filled in before it joins the tree, so the view hears of it once.
    QTreeWidgetItem *node = new (nodeStorage_) Node(*this, text, picture, key, foreground, locked);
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
