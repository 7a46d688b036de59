#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QTreeWidgetItem;

class TreeControl;
class ImageControl;

// Text colours of the item kinds in every tree.
namespace KindColour {
inline const QColor Cabinet(62, 62, 0);
inline const QColor Drawer(0, 54, 108);
inline const QColor Folder(0, 62, 0);
inline const QColor Document(134, 83, 15);
}

// Adds an item's node under its parent's node: key ID & kind ("C", "D", "F", "O"), the
// name as caption, the picture, the kind colour and, for a locked item, the lock mark.
// Skips it when the key exists or the parent's node is missing. Returns the new node, or
// nullptr when it was skipped.
QTreeWidgetItem *AddTreeNode(const QString &name, const QString &id, const QString &parentId, const QString &kind,
                 const QIcon &picture, TreeControl *tree, bool locked);
// The same for a caller that holds the node keys and the kind colour; `parentKey` is
// empty for a cabinet.
QTreeWidgetItem *AddKeyedTreeNode(const QString &name, const QString &key, const QString &parentKey, const QColor &colour,
                      const QIcon &picture, TreeControl *tree, bool locked);

// Gives an item's existing node the lock state: locked, the picture of its kind with the
// red padlock, collapsed, the lock mark and the node value 1; unlocked, the plain picture
// and the value 0.
void MarkNodeLocked(QTreeWidgetItem *node, bool locked, const QIcon &picture);

// Shows a stored file whole in a thumbnail. `fullPath` false means a file of the data
// folder. False, with no message, when the file is missing or no image.
bool LoadImageFile(const QString &fileName, ImageControl *image, bool fullPath);
