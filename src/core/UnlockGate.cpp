/*
 * Lets a locked tree node open once the program password is accepted, and carries the unlocked
 * state on to ancestors or to another tree. Every unlock goes through one step that changes the
 * node's mark, flag and picture, and the mark is what later checks read, so a node opened once
 * does not ask again.
 */
#include "UnlockGate.h"

#include "Globals.h"
#include "HandlerGuard.h"
#include "frmSecurity.h"
#include "platform/TreeControl.h"

#include <vector>

void UnlockInTree(QTreeWidgetItem *node, const UnlockedPicture &unlockedPicture)
{
    TreeControl::SetLockMark(node, false);
    TreeControl::SetLockFlag(node, false);
    node->setIcon(0, unlockedPicture(TreeControl::KeyOf(node)));
}

void UnlockWay(QTreeWidgetItem *node, const UnlockedPicture &unlockedPicture)
{
    // The walk starts at the parent, so a mark on the node itself stays.
    for (QTreeWidgetItem *way = node->parent(); way; way = way->parent())
        if (TreeControl::HasLockMark(way))
            UnlockInTree(way, unlockedPicture);
}

void MirrorUnlock(QTreeWidgetItem *node, const TreeControl &openedIn, const UnlockedPicture &unlockedPicture)
{
    if (!node || !TreeControl::HasLockMark(node))
        return;
    // An item that the other tree does not hold stays locked here.
    const QTreeWidgetItem *opened = openedIn.Find(TreeControl::KeyOf(node));
    if (opened && !TreeControl::HasLockMark(opened))
        UnlockInTree(node, unlockedPicture);
}

bool PassUnlockGate(QTreeWidgetItem *node, const UnlockedPicture &unlockedPicture)
{
    // The marks are left in place, so these nodes ask once start-up is over.
    if (gbStartingUp)
        return true;
    // A lock keeps the user out of all it holds, also where a node is reached without
    // opening its ancestors (a history entry): one password opens the whole way.
    std::vector<QTreeWidgetItem *> locked;
    for (QTreeWidgetItem *way = node; way; way = way->parent())
        if (TreeControl::HasLockMark(way))
            locked.push_back(way);
    if (locked.empty())
        return true;
    if (!gbUnlockAll) {
        // Cleared first, so that a password accepted at an earlier prompt does not count for this
        // one.
        gbPwdOK = false;
        QTreeWidget *tree = node->treeWidget();
        frmSecurity prompt(tree ? tree->window() : nullptr);
        prompt.exec();
        if (!gbPwdOK)
            return false;
    }
    for (QTreeWidgetItem *lockedNode : locked)
        UnlockInTree(lockedNode, unlockedPicture);
    return true;
}

void GateTreeExpanders(TreeControl &tree, UnlockedPicture unlockedPicture)
{
    // The gate keeps its own picture function, as it runs after this call has returned.
    tree.SetOpenGate(Guarded([unlockedPicture = std::move(unlockedPicture)](QTreeWidgetItem *node) {
        return PassUnlockGate(node, unlockedPicture);
    }));
}
