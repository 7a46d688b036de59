#pragma once

#include "BlockArena.h"

#include <QIcon>
#include <QTreeWidget>

#include <functional>

class QKeyEvent;

// A tree whose nodes are found by key, as every tree of the program needs. Each node
// carries its key, a lock mark (tested before the item is opened), a lock flag kept in
// step with it, and one value of node data.
class TreeControl : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeControl(QWidget *parent = nullptr);
    ~TreeControl() override;

    // Adds a node under the node with `parentKey` (top level when it is empty). Returns
    // nullptr when the key exists already or the parent is missing.
    QTreeWidgetItem *AddNode(const QString &parentKey, const QString &key, const QString &text,
                             const QIcon &picture);
    // The same with the text colour and, when `locked`, the lock mark and the lock flag,
    // as SetTextColor, SetLockMark and SetLockFlag would set them; the node is built with
    // them, which a fill of 100,000 nodes would otherwise pay for in separate stores.
    QTreeWidgetItem *AddNode(const QString &parentKey, const QString &key, const QString &text,
                             const QIcon &picture, const QColor &colour, bool locked);

    // While one lives, new top-level nodes, with everything added below them, are kept
    // out of the view and join it together when it ends. Each node is found by its key
    // at once; only the view waits. A fill of a hundred thousand nodes would otherwise
    // make the view handle a hundred thousand insertions.
    class BulkFill {
    public:
        explicit BulkFill(TreeControl &tree);
        ~BulkFill();
        BulkFill(const BulkFill &) = delete;
        BulkFill &operator=(const BulkFill &) = delete;

    private:
        TreeControl &tree_;
    };
    QTreeWidgetItem *Find(const QString &key) const { return nodes_.Find(key); }
    bool Exists(const QString &key) const { return nodes_.Find(key) != nullptr; }
    static QString KeyOf(const QTreeWidgetItem *node);
    // Whether a key release on a tree is the tree's key-up: a held key counts once, when let
    // go, and Tab or Shift+Tab never, since its press has already taken the focus to the
    // next control, where a key-up that calls the focus back would hold it.
    static bool IsKeyUp(const QKeyEvent &release);

    // Removes the node and everything below it.
    void RemoveNode(const QString &key);
    // Moves the node, with everything below it, under the node of `newParentKey`, among its
    // children in caption order. Keys, pictures, colours, lock marks and node data go along.
    // False, with nothing moved, when either node is missing or the new parent lies in the node.
    bool MoveNode(const QString &key, const QString &newParentKey);
    void ClearNodes();
    int NodeCount() const { return int(nodes_.Size()); }

    // Selects the node, making it visible, also inside a locked node: the program chose it.
    // False when there is no such node.
    bool SelectNode(const QString &key);
    QTreeWidgetItem *SelectedNode() const;
    QString SelectedKey() const;

    static void SetLockMark(QTreeWidgetItem *node, bool marked);
    static bool HasLockMark(const QTreeWidgetItem *node);
    // The node or one of the nodes it lies in carries the lock mark.
    static bool InsideLock(const QTreeWidgetItem *node);
    // Expanding a node that carries the lock mark opens it, so the gate decides first;
    // refused, the node stays collapsed. Without a gate every node expands.
    void SetOpenGate(std::function<bool(QTreeWidgetItem *)> gate) { openGate_ = std::move(gate); }
    static void SetLockFlag(QTreeWidgetItem *node, bool locked);
    static bool LockFlag(const QTreeWidgetItem *node);
    static void SetNodeData(QTreeWidgetItem *node, const QVariant &value);
    static QVariant NodeData(const QTreeWidgetItem *node);
    static void SetBold(QTreeWidgetItem *node, bool bold);
    static void SetTextColor(QTreeWidgetItem *node, const QColor &colour);

private:
    QTreeWidgetItem *InsertNode(QStringView parentKey, QStringView key, QStringView text, const QIcon &picture,
                                const QBrush *foreground, bool locked);

    // The nodes by key: open addressing over one array of hashes and nodes, at most half
    // full. A key's text is read, from its node, only when the hashes match, and the array
    // grows without reading any. QHash, which reads every key again and reallocates its
    // blocks as it grows, costs a fifth of a fill of 100,000 nodes.
    class KeyIndex {
    public:
        KeyIndex() = default;
        ~KeyIndex();
        KeyIndex(const KeyIndex &) = delete;
        KeyIndex &operator=(const KeyIndex &) = delete;

        QTreeWidgetItem *Find(QStringView key) const;
        // The empty place for a node with `key`, where the caller stores it at once;
        // nullptr when the key is held.
        QTreeWidgetItem **Claim(QStringView key);
        void Remove(const QTreeWidgetItem *node);
        void Clear();
        qsizetype Size() const { return size_; }

    private:
        struct Slot {
            size_t hash;
            QTreeWidgetItem *node;  // nullptr: empty
        };
        static size_t Hash(QStringView key);
        // The slot holding `key`, or the empty one where it would go.
        size_t Locate(QStringView key, size_t hash) const;
        void Grow();
        // Empty slots, all zero as AllocateStorage (HugePages.h) gives them, so that a growing
        // table is not written twice; on huge pages a table of megabytes costs a few page
        // faults, not a thousand.
        static Slot *NewSlots(size_t count);
        static void FreeSlots(Slot *table, size_t count);

        Slot *slots_ = nullptr;
        size_t slotCount_ = 0;  // a power of two, or none
        qsizetype size_ = 0;
    };

    class Node;
    void GateExpansion(QTreeWidgetItem *node);

    // The nodes' own storage, each with its key's and caption's characters, carved from large
    // blocks: a fill of a hundred thousand nodes would otherwise allocate each node and two
    // strings, the allocator's work growing with the filing.
    BlockArena nodeStorage_;
    KeyIndex nodes_;
    std::function<bool(QTreeWidgetItem *)> openGate_;
    bool ungated_ = false;
    bool bulkFilling_ = false;
    QList<QTreeWidgetItem *> waitingTopLevel_;  // during a bulk fill
};
