#include "TreeControl.h"

#include <QScopedValueRollback>

namespace {
enum Role { KeyRole = Qt::UserRole + 1, LockMarkRole, LockFlagRole, DataRole };
}

TreeControl::TreeControl(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemExpanded, this, &TreeControl::GateExpansion);
}

void TreeControl::GateExpansion(QTreeWidgetItem *node)
{
    if (ungated_ || !openGate_ || !HasLockMark(node))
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
    if (nodes_.contains(key))
        return nullptr;
    QTreeWidgetItem *node = nullptr;
    if (parentKey.isEmpty()) {
        node = new QTreeWidgetItem(this);
    } else {
        QTreeWidgetItem *parentNode = Find(parentKey);
        if (!parentNode)
            return nullptr;
        node = new QTreeWidgetItem(parentNode);
    }
    node->setText(0, text);
    node->setIcon(0, picture);
    node->setData(0, KeyRole, key);
    nodes_.insert(key, node);
    return node;
}

QString TreeControl::KeyOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

void TreeControl::Forget(QTreeWidgetItem *node)
{
    for (int i = 0; i < node->childCount(); ++i)
        Forget(node->child(i));
    nodes_.remove(KeyOf(node));
}

void TreeControl::RemoveNode(const QString &key)
{
    QTreeWidgetItem *node = Find(key);
    if (!node)
        return;
    Forget(node);
    delete node;
}

void TreeControl::ClearNodes()
{
    nodes_.clear();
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

void TreeControl::SetTextColor(QTreeWidgetItem *node, const QColor &colour) { node->setForeground(0, colour); }
