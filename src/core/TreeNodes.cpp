/*
 * Builds the keyed nodes of the item trees, switches an existing node's lock state and loads a
 * picture into a thumbnail. Adding a node takes two steps: ids and a kind letter become node keys
 * and a colour, then the tree is asked to add the node and may refuse.
 */
#include "TreeNodes.h"

#include "datafolder/DataFiles.h"
#include "platform/ImageControl.h"
#include "platform/TreeControl.h"

QTreeWidgetItem *AddTreeNode(const QString &name, const QString &id, const QString &parentId, const QString &kind,
                 const QIcon &picture, TreeControl *tree, bool locked)
{
    QString parentKey;
    QColor colour;
    if (kind == u"C") {
        colour = KindColour::Cabinet;
    } else if (kind == u"D") {
        // A parent's key ends in the letter of the kind above: drawer 7 of cabinet 3 gets key "7D"
        // and parent key "3C". The letter keeps a drawer and a folder with equal ids apart.
        parentKey = parentId + u'C';
        colour = KindColour::Drawer;
    } else if (kind == u"F") {
        parentKey = parentId + u'D';
        colour = KindColour::Folder;
    } else if (kind == u"O") {
        parentKey = parentId + u'F';
        colour = KindColour::Document;
    } else {
        return nullptr;
    }
    return AddKeyedTreeNode(name, id + kind, parentKey, colour, picture, tree, locked);
}

QTreeWidgetItem *AddKeyedTreeNode(const QString &name, const QString &key, const QString &parentKey,
                                  const QColor &colour, const QIcon &picture, TreeControl *tree, bool locked)
{
    // The tree itself refuses a key it holds already and a parent it does not hold; a new
    // node is built with its colour and, when locked, its mark and flag.
    return tree->AddNode(parentKey, key, name, picture, colour, locked);
}

bool LoadImageFile(const QString &fileName, ImageControl *image, bool fullPath)
{
    image->SetDisplay(false);
    image->SetZoomMode(ImageControl::BestFit);
    // An empty path gives false without a call to SetFileName.
    const QString path = fullPath ? fileName : StoredDataFilePath(fileName);
    return !path.isEmpty() && image->SetFileName(path);
}

void MarkNodeLocked(QTreeWidgetItem *node, bool locked, const QIcon &picture)
{
    node->setIcon(0, picture);
    // Unlocking leaves the node expanded or collapsed as it was.
    if (locked)
        node->setExpanded(false);
    TreeControl::SetLockMark(node, locked);
    TreeControl::SetLockFlag(node, locked);
    TreeControl::SetNodeData(node, locked ? 1 : 0);
}
