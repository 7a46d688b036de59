#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class QTreeWidgetItem;
class TreeControl;

// The picture a node takes once it is unlocked in its tree, by the node's key.
using UnlockedPicture = std::function<QIcon(const QString &key)>;

// Opens a locked node in its tree until the program ends: no lock mark, no lock flag, the
// unlocked picture. The item stays locked in the database.
void UnlockInTree(QTreeWidgetItem *node, const UnlockedPicture &unlockedPicture);

// Opens the locked nodes on the way to `node` (its ancestors) in their tree. A dialog's
// own password gate let the user pick a folder there; what is filed into it then lists
// in the main window without a second prompt.
void UnlockWay(QTreeWidgetItem *node, const UnlockedPicture &unlockedPicture);

// Carries an unlock over from `openedIn` (the browse tree): a node that carries the lock
// mark although `openedIn` shows its item, by key, without one (the user opened it there
// during this run) is unlocked in its own tree. Every tree filled from the database after
// start-up follows this rule.
void MirrorUnlock(QTreeWidgetItem *node, const TreeControl &openedIn, const UnlockedPicture &unlockedPicture);

// The program password's gate before a node of any tree opens, whether by a click, a key,
// its expander or a history entry. A node with no lock mark on it or on an ancestor
// passes, and so does every node while the main window loads. Otherwise the node and its
// locked ancestors are unlocked in their tree, by gbUnlockAll or by the prompt accepting
// the password, and it passes; the items stay locked in the database. False when the
// password was refused: every node keeps its mark.
bool PassUnlockGate(QTreeWidgetItem *node, const UnlockedPicture &unlockedPicture);

// Puts the tree's expanders behind the same gate: a refused node stays collapsed.
void GateTreeExpanders(TreeControl &tree, UnlockedPicture unlockedPicture);
