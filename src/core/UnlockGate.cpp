#include "UnlockGate.h"

#include "Globals.h"
#include "frmSecurity.h"
#include "platform/TreeControl.h"

namespace {
void UnlockInTree(QTreeWidgetItem *node, const UnlockedPicture &unlockedPicture)
{
    // Open until the program ends; the item stays locked in the database.
    TreeControl::SetLockMark(node, false);
    TreeControl::SetLockFlag(node, false);
    node->setIcon(0, unlockedPicture(TreeControl::KeyOf(node)));
}
}

bool PassUnlockGate(QTreeWidgetItem *node, const UnlockedPicture &unlockedPicture)
{
    if (gbStartingUp || !TreeControl::HasLockMark(node))
        return true;
    if (!gbUnlockAll) {
        gbPwdOK = false;
        QTreeWidget *tree = node->treeWidget();
        frmSecurity prompt(tree ? tree->window() : nullptr);
        prompt.exec();
        if (!gbPwdOK)
            return false;
    }
    UnlockInTree(node, unlockedPicture);
    return true;
}

void GateTreeExpanders(TreeControl &tree, UnlockedPicture unlockedPicture)
{
    tree.SetOpenGate([unlockedPicture = std::move(unlockedPicture)](QTreeWidgetItem *node) {
        return PassUnlockGate(node, unlockedPicture);
    });
}
