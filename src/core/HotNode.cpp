/*
 * Moves the highlight in a fixed order: the remembered node loses its own font first, even when a
 * modifier then ends the call, and only afterwards is the node under the pointer remembered and
 * made bold.
 */
#include "HotNode.h"

#include "platform/TreeControl.h"
#include "platform/Twips.h"

void HotNode::Track(TreeControl *tree, Qt::KeyboardModifiers modifiers, double xTwips, double yTwips)
{
    if (tree_) {
        if (QTreeWidgetItem *previous = tree_->Find(key_))
            previous->setData(0, Qt::FontRole, QVariant());  // drawn in the tree's font again
    }
    if (modifiers != Qt::NoModifier)
        return;
    QTreeWidgetItem *node = tree->itemAt(QPoint(TwipsToPixels(xTwips), TwipsToPixels(yTwips)));
    tree_ = tree;
    key_ = TreeControl::KeyOf(node);
    if (node) {
        QFont hot(QStringLiteral("MS Sans Serif"));
        hot.setPointSize(10);
        hot.setBold(true);
        node->setFont(0, hot);
    }
}
