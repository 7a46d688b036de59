#pragma once

#include <QPointer>
#include <QString>
#include <Qt>

class TreeControl;

// The hover highlight of a window's trees: the node under the pointer is drawn bold
// "MS Sans Serif" 10 pt until the pointer moves again. One per window, shared by its trees,
// so a move over one tree also returns the other tree's node to the tree's font. The node
// is remembered by tree and key, since it may be removed (deleted, moved, its tree cleared)
// before the pointer moves on.
class HotNode {
public:
    // A move of the pointer over `tree`, at a position in twips. With Shift, Ctrl or Alt
    // held the highlight only goes.
    void Track(TreeControl *tree, Qt::KeyboardModifiers modifiers, double xTwips, double yTwips);

private:
    QPointer<TreeControl> tree_;
    QString key_;
};
