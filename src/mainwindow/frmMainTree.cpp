// The browse tree's events: keys, hot tracking, the context menu, and the grid's
// double-click and header sort that lead back into the tree.
#include "frmMain.h"

#include "ContextMenuRules.h"
#include "core/Globals.h"
#include "core/HandlerGuard.h"
#include "core/Lookups.h"
#include "core/NavigationHistory.h"
#include "core/NodeKeys.h"
#include "core/UnlockGate.h"
#include "platform/DbError.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"
#include "views/BrowseTree.h"
#include "views/DataGrid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

// Builds the browse tree's context menu and turns raw key, pointer and menu events of both trees
// into calls on their handlers. ConnectTreeEvents installs the event filters, and HandleTreeEvent
// then picks the handler by watched object and event type. A visit to a node goes through the
// password gate and fills the grid. In the other direction, a double-click on a grid row finds the
// row's node and opens it in the tree. The menu entries have to be created before a right-click or
// ApplyContextMenuState uses them.
void frmMain::CreateContextMenu()
{
    mnuPU = new QMenu(QStringLiteral("PUMenu"), this);
    mnuPU->setObjectName(QStringLiteral("mnuPU"));
    // The first text becomes the object name, by which the action can be looked up, and the second
    // is what the user sees.
    auto entry = [this](const char *name, const char *caption) {
        QAction *action = mnuPU->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    mnuPUCreateCabinet = entry("mnuPUCreateCabinet", "Create Cabinet");
    mnuPUCreateDrawer = entry("mnuPUCreateDrawer", "Create Drawer");
    mnuPUCreateFolder = entry("mnuPUCreateFolder", "Create Folder");
    mnuPU->addSeparator();
    mnuPUExport = entry("mnuPUExport", "Export");
    mnuPUTransfer = entry("mnuPUTransfer", "Transfer");
    mnuPU->addSeparator();
    mnuPUProp = entry("mnuPUProp", "Properties");
    mnuPUScan = entry("mnuPUScan", "Scan Document(s)");
    mnuPUView = entry("mnuPUView", "View");
    mnuPU->addSeparator();
    mnuPUDel = entry("mnuPUDel", "Delete");
    mnuPURestore = entry("mnuPURestore", "Restore");
    mnuPURoute = entry("mnuPURoute", "Route");
}

void frmMain::ConnectTreeEvents()
{
    TreeControl *tree = ptrvwVobix[0];
    // Opening a branch by its expander bypasses the click handlers, so the expanders of both trees
    // get the gate as well.
    for (TreeControl *gated : {tree, ptrvwSearch[0]})
        GateTreeExpanders(*gated, [this](const QString &key) { return UnlockedPicture(key); });
    // Both objects are watched because key events arrive at the tree itself, while mouse and
    // context-menu events arrive at its viewport.
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
    // Without tracking, Qt sends move events only while a button is held, and hot tracking would
    // not follow the bare pointer.
    tree->viewport()->setMouseTracking(true);
    connect(tdbgrdVobix, &DataGrid::DoubleClick, this, Guarded(this, &frmMain::tdbgrdVobix_DoubleClick));
    connect(tdbgrdVobix, &DataGrid::HeaderClick, this, Guarded(this, &frmMain::tdbgrdVobix_HeaderClick));
}

// Returning false lets the tree go on with its own handling of the event. Only the context-menu
// request is consumed.
bool frmMain::HandleTreeEvent(QObject *watched, QEvent *event)
{
    // The browse tree's and the result tree's key, pointer and context-menu handlers.
    struct Handlers {
        TreeControl *tree;
        void (frmMain::*keyUp)(int, int, Qt::KeyboardModifiers);
        void (frmMain::*mouseMove)(int, Qt::KeyboardModifiers, double, double);
        void (frmMain::*rightClick)(int, QTreeWidgetItem *, double, double);
    };
    const Handlers trees[] = {
        {ptrvwVobix[0], &frmMain::ptrvwVobix_KeyUp, &frmMain::ptrvwVobix_MouseMove, &frmMain::ptrvwVobix_NodeRightClick},
        {ptrvwSearch[0], &frmMain::ptrvwSearch_KeyUp, &frmMain::ptrvwSearch_MouseMove,
         &frmMain::ptrvwSearch_NodeRightClick},
    };
    for (const Handlers &h : trees) {
        if (watched == h.tree && event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The keypad flag is removed because the Delete test in ptrvwVobix_KeyUp compares for
            // no modifier at all, which a key from the numeric pad would otherwise fail.
            if (TreeControl::IsKeyUp(*key))
                (this->*h.keyUp)(0, key->key(), key->modifiers() & ~Qt::KeypadModifier);
            return false;
        }
        if (watched == h.tree->viewport() && event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // The handlers expect twips, while Qt reports pixels.
            const QPointF at = mouse->position() * kTwipsPerPixel;
            (this->*h.mouseMove)(0, mouse->modifiers(), at.x(), at.y());
            return false;
        }
        if (watched == h.tree->viewport() && event->type() == QEvent::ContextMenu) {
            auto *menu = static_cast<QContextMenuEvent *>(event);
            // A request over empty space opens no menu, yet it is consumed like the others.
            if (QTreeWidgetItem *node = h.tree->itemAt(menu->pos())) {
                // A position of 0 would stand for a click made by the program.
                const QPointF at = QPointF(menu->pos()) * kTwipsPerPixel;
                (this->*h.rightClick)(0, node, std::max(1.0, at.x()), std::max(1.0, at.y()));
            }
            return true;
        }
    }
    return false;
}

void frmMain::ptrvwVobix_KeyUp(int index, int keyCode, Qt::KeyboardModifiers shift)
{
    if (index != 0)
        return;
    // A key pressed in the browse tree brings its own grid to the front, whichever one was
    // showing.
    tdbgrdVobix->show();
    tdbgrdSearch->hide();
    TreeControl *tree = ptrvwVobix[0];
    QTreeWidgetItem *node = tree->SelectedNode();
    if (node && (keyCode == Qt::Key_Up || keyCode == Qt::Key_Down)) {
        // The tree has moved its selection already; every visit by key is recorded.
        if (!VisitNode(node, false, NodeKey::IsLiveItem(TreeControl::KeyOf(node))))
            return;
    } else if (node && keyCode == Qt::Key_Delete && shift == Qt::NoModifier && !TreeControl::HasLockMark(node)) {
        // The key follows the same rule as the menu's Delete entry, so it can't remove what the
        // menu would refuse. The node isn't used after this call, since the deletion may take it
        // out of the tree.
        if (ContextMenuStateOf(node).deleteItem)
            mnuPUDel_Click();
    }
    tree->setFocus();
}

void frmMain::ptrvwVobix_MouseMove(int index, Qt::KeyboardModifiers shift, double x, double y)
{
    if (index == 0)
        moHotNode.Track(ptrvwVobix[0], shift, x, y);
}

// A top-level node has no parent and a second-level one no grandparent. KeyOf is then called with
// null, so it must accept that.
ContextMenuState frmMain::ContextMenuStateOf(const QTreeWidgetItem *node) const
{
    const QString key = TreeControl::KeyOf(node);
    const QTreeWidgetItem *parent = node->parent();
    const QTreeWidgetItem *grandParent = parent ? parent->parent() : nullptr;
    bool deletedItself = false;
    try {
        deletedItself = IsDeletedItem(key);
    } catch (const DbError &) {
        // Unknown: offer neither Delete nor Restore.
    }
    // The rules look at the keys of the node and of the two levels above it, together with the
    // item's own deleted state.
    return ContextMenuFor(key, TreeControl::KeyOf(parent), TreeControl::KeyOf(grandParent), deletedItself);
}

void frmMain::ApplyContextMenuState(QTreeWidgetItem *node)
{
    // Worked out afresh for each right-click, because an item may have been deleted or restored
    // since the menu was last shown.
    const ContextMenuState state = ContextMenuStateOf(node);
    mnuPUCreateCabinet->setEnabled(state.createCabinet);
    mnuPUCreateDrawer->setEnabled(state.createDrawer);
    mnuPUCreateFolder->setEnabled(state.createFolder);
    mnuPUExport->setEnabled(state.exportItems);
    mnuPUTransfer->setEnabled(state.transfer);
    mnuPUProp->setEnabled(state.properties);
    mnuPUScan->setEnabled(state.scan);
    mnuPUView->setEnabled(state.view);
    mnuPUDel->setEnabled(state.deleteItem);
    mnuPURestore->setEnabled(state.restore);
    mnuPURoute->setEnabled(state.route);
}

void frmMain::ptrvwVobix_NodeRightClick(int index, QTreeWidgetItem *node, double x, double y)
{
    if (index != 0 || !node)
        return;
    TreeControl *tree = ptrvwVobix[0];
    tree->SelectNode(TreeControl::KeyOf(node));
    // The position is never 0 when it comes from HandleTreeEvent, so the right-click counts as a
    // visit and enters the history.
    ptrvwVobix_NodeClick(0, node, x, y);
    // If the lock mark is still there after the click, the password was not accepted, so no menu
    // appears. During start-up this test is skipped.
    if (!gbStartingUp && TreeControl::HasLockMark(node))
        return;
    tree->SelectNode(TreeControl::KeyOf(node));
    ApplyContextMenuState(node);
    // popup returns at once instead of waiting for a choice, so the entries must have their state
    // before it is called.
    mnuPU->popup(QCursor::pos());
}

void frmMain::GridDoubleClick(DataGrid *grid)
{
    const int row = grid->Row();
    if (row < 0)
        return;
    const bool browse = IsBrowseGrid(grid);
    TreeControl *tree = browse ? ptrvwVobix[0] : ptrvwSearch[0];
    const GridDataControl *data = grid->DataControl();
    const int kind = data->Value(row, QStringLiteral("FileType")).toInt();
    const QString id = data->Value(row, GridDataControl::IdColumn).toString();
    // The row's type supplies the suffix that its bare ID lacks: ID 42 with type 22 becomes "42D",
    // and with any type other than 21 to 23 it becomes "42O".
    const QString key = id + (kind == 21 ? u'C' : kind == 22 ? u'D' : kind == 23 ? u'F' : u'O');
    QTreeWidgetItem *node = tree->Find(key);
    if (!node && browse) {
        // The grid reads the database as it lists, the tree only at its fills: a row that
        // another program (Kelpra) added since has no node yet until the tree takes it in.
        AddMissingLiveNodes(*tree, Pictures);
        // Look again, since the row's node may only now exist. If it is still absent, the
        // double-click does nothing.
        node = tree->Find(key);
    }
    // A locked row opens only through its node, where the password is asked.
    if (!node || TreeControl::HasLockMark(node))
        return;
    tree->SelectNode(key);
    if (browse) {
        TreeViewClick(0, node);
        // Recorded explicitly, because TreeViewClick passes a zero position and so leaves the
        // history alone.
        AddKeyHistory(key, *this);
    } else {
        TVSearchClick(0, node);
    }
    // Containers are done once their contents are listed. A document goes on to the same command
    // that the result tree's View entry runs.
    if (NodeKey::Suffix(key) == u"O")
        cmdTBarBtns_Click(9);
}

void frmMain::tdbgrdVobix_DoubleClick() { GridDoubleClick(tdbgrdVobix); }

void frmMain::SortGrid(GridDataControl *dataControl, int column)
{
    // The description column sorts by its short form, which every row has.
    const int sortColumn = column == GridDataControl::DescriptionColumn ? GridDataControl::Desc50Column : column;
    const QString field = dataControl->ColumnField(sortColumn);
    // msSortKey is shared by both grids. The ID column's field goes in with the sort field, so
    // that the same column in a listing of another kind can be told apart.
    const bool ascending = NextSortAscending(msSortKey, dataControl->ColumnField(GridDataControl::IdColumn), field);
    dataControl->Sort(field, ascending);
}

void frmMain::tdbgrdVobix_HeaderClick(int column) { SortGrid(adatDocs, column); }
