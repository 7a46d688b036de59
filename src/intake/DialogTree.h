#pragma once

#include "core/HotNode.h"
#include "platform/TreeControl.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QTreeWidgetItem;
struct TreePictures;

// The tree picker of the dialogs: the live cabinets (not the two system cabinets), drawers,
// folders and documents from the database in name order, the main window's unlocks carried
// over, the password gate on clicks, Up/Down and expanders, and the hover highlight. An
// unlock stays in this tree: the main window's tree and the database never change. It
// takes its pictures from the main window; without one (the folder importer) it draws
// its own and carries no unlocks over.
class DialogTree : public QObject {
    Q_OBJECT
public:
    // Wires the tree's click, key-release, mouse-move and expander events to the rules below.
    explicit DialogTree(TreeControl *tree, QObject *parent = nullptr);

    TreeControl *Tree() const { return tree_; }
    // The node pictures the dialogs' trees show: the main window's where there is one.
    static const TreePictures &Pictures();

    // The four fills, in this order, on the empty tree. Each reports its own failure and
    // keeps the nodes it added.
    void FillTreeviewCabinet();
    void FillTreeviewDrawer();
    void FillTreeviewFolder();
    void FillTreeviewDocs();
    // All four.
    void Fill();
    // The statements the four fills run, in their order, for timing them bare against the fills.
    static QStringList Statements();

    // The rules, public so tests and dialogs call them as the events would.
    // A click: the password gate, then the node is selected; a node it unlocked expands.
    void NodeClick(QTreeWidgetItem *node);
    // A key let go: Up and Down put the node they moved to through the gate; then the tree
    // takes the focus, unless the password was refused.
    void KeyUp(int keyCode);
    // The pointer moved over the tree, at a position in twips.
    void MouseMove(Qt::KeyboardModifiers shift, double xTwips, double yTwips);

    // The dialog's one hover highlight, for its other trees to share.
    HotNode &Hover() { return *hover_; }
    // Takes another tree's hover highlight as this tree's own: one bold node for both.
    void ShareHover(DialogTree &other) { hover_ = &other.Hover(); }
    // An unlock in this tree opens the same items' nodes in `other` too (a dialog showing
    // one hierarchy twice).
    void MirrorUnlocksInto(TreeControl *other) { mirror_ = other; }

    // Runs after a click or Up/Down has put the node through the gate: `opened` false when
    // the password was refused.
    std::function<void(QTreeWidgetItem *node, bool opened)> onVisit;

    // Reports a fill's failure with its sentence; empty: "Error: n sentence" with the
    // critical icon. The folder importer adds the error's description.
    std::function<void(int number, const QString &sentence, const QString &description)> onFillError;

    // The save-document dialog reports a failure while a click is handled; other dialogs ignore it.
    std::function<void(int number, const QString &description)> onClickError;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Level;
    void FillLevel(const Level &level);
    bool PassGate(QTreeWidgetItem *node);
    // The unlock gate, the unlocked items also opened in the mirror tree.
    bool PassMirroredGate(QTreeWidgetItem *node);

    TreeControl *tree_;
    HotNode ownHover_;
    HotNode *hover_ = &ownHover_;
    QPointer<TreeControl> mirror_;
    // The tree selects a node at the press, before the click's gate asks.
    QString selectedBeforePress_;
};

// Why the selected node of a dialog's tree cannot receive documents: `noFolder` when no
// node is selected, then a node other than a folder, then a folder still locked in that
// tree. Empty when it can.
QString FolderTargetRefusal(const QTreeWidgetItem *node, const QString &noFolder);
