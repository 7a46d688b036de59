#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class QTreeWidgetItem;
class TreeControl;

// The picture a node takes once it is unlocked in its tree, by the node's key.
using UnlockedPicture = std::function<QIcon(const QString &key)>;

// The program password's gate before a node of any tree opens, whether by a click, a key
// or its expander. A node without the lock mark passes, and so does every node while the
// main window loads. Otherwise the node is unlocked in its tree, by gbUnlockAll or by the
// prompt accepting the password, and passes; the item stays locked in the database. False
// when the password was refused: the node keeps its mark.
bool PassUnlockGate(QTreeWidgetItem *node, const UnlockedPicture &unlockedPicture);

// Puts the tree's expanders behind the same gate: a refused node stays collapsed.
void GateTreeExpanders(TreeControl &tree, UnlockedPicture unlockedPicture);
