#include "DialogTree.h"

#include "core/Database.h"
#include "core/HandlerGuard.h"
#include "core/NodeKeys.h"
#include "core/TreeNodes.h"
#include "core/UnlockGate.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"
#include "views/MainWindowHub.h"

#include <QKeyEvent>
#include <QMouseEvent>

// One level of the hierarchy. Each statement gives, in this order, the node's key, its
// parent's key (empty for a cabinet), the name and the lock column.
struct DialogTree::Level {
    const char *sql;
    int picture;
    const QColor &colour;
    const char *failure;
};

namespace {
// The holding area and the recycle bin take nothing filed through a dialog. Left out, their
// drawers, folders and documents find no parent node and stay out with them, as do the
// items of every deleted container.
const char *const kCabinetsSql = "SELECT ifnull(CabinetID,'')||'C', '', Name, CabinetLocked FROM cabinet "
                                 "Where Del=0 and CabinetID not in ('000001','000002') order by name";
const char *const kDrawersSql = "SELECT ifnull(DrawerID,'')||'D', ifnull(CabinetID,'')||'C', Name, DrawerLocked "
                                "FROM drawer Where Del=0 order by name";
const char *const kFoldersSql = "SELECT ifnull(FolderID,'')||'F', ifnull(DrawerID,'')||'D', Name, FolderLocked "
                                "FROM folder Where Del=0 order by name";
// Sorted rather than read through the index on the names, as the browse tree's fill does.
const char *const kDocumentsSql = "SELECT ifnull(DocumentID,'')||'O', ifnull(FolderID,'')||'F', Name, DocumentLocked "
                                  "FROM document Where Del=0 order by +name";

QIcon OpenedPicture(const QString &key) { return DialogTree::Pictures().Unlocked(key); }
}

const TreePictures &DialogTree::Pictures()
{
    if (const MainWindowHub *main = MainHub())
        return main->NodePictures();
    static const TreePictures drawn = DrawnTreePictures();
    return drawn;
}

QString FolderTargetRefusal(const QTreeWidgetItem *node, const QString &noFolder)
{
    if (!node)
        return noFolder;
    if (NodeKey::Suffix(TreeControl::KeyOf(node)) != u"F")
        return QStringLiteral("Please select only a folder.");
    // A lock guards what it holds: a plain folder in a locked cabinet is as closed as a locked one.
    if (TreeControl::InsideLock(node))
        return QStringLiteral("Cannot import since the selected folder is locked.");
    return QString();
}

DialogTree::DialogTree(TreeControl *tree, QObject *parent) : QObject(parent), tree_(tree)
{
    connect(tree, &QTreeWidget::itemClicked, this, Guarded(this, &DialogTree::NodeClick));
    tree->SetOpenGate(Guarded([this](QTreeWidgetItem *node) { return PassMirroredGate(node); }));
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
    tree->viewport()->setMouseTracking(true);
}

void DialogTree::FillTreeviewCabinet()
{
    FillLevel({kCabinetsSql, 1, KindColour::Cabinet, "Failed to get the cabinets."});
}

void DialogTree::FillTreeviewDrawer()
{
    FillLevel({kDrawersSql, 2, KindColour::Drawer, "Failed to get the drawers list under a cabinet."});
}

void DialogTree::FillTreeviewFolder()
{
    FillLevel({kFoldersSql, 3, KindColour::Folder, "Failed to get the folders list under a drawer."});
}

void DialogTree::FillTreeviewDocs()
{
    FillLevel({kDocumentsSql, 4, KindColour::Document, "Failed to get the documents list under a folder."});
}

void DialogTree::Fill()
{
    const TreeControl::BulkFill bulk(*tree_);
    FillTreeviewCabinet();
    FillTreeviewDrawer();
    FillTreeviewFolder();
    FillTreeviewDocs();
}

QStringList DialogTree::Statements()
{
    return {QString::fromLatin1(kCabinetsSql), QString::fromLatin1(kDrawersSql), QString::fromLatin1(kFoldersSql),
            QString::fromLatin1(kDocumentsSql)};
}

void DialogTree::FillLevel(const Level &level)
{
    const MainWindowHub *main = MainHub();
    const TreePictures &pictures = Pictures();
    // Without a main window (the folder importer) every locked item starts locked.
    const TreeControl *mainTree = main ? main->BrowseTree() : nullptr;
    try {
        Recordset rst;
        rst.Open(QString::fromLatin1(level.sql), gcnDB, Recordset::CursorType::ForwardOnly);
        for (; !rst.Eof(); rst.MoveNext()) {
            const QString key = rst.Field(0).toString();
            const bool locked = rst.Field(3).toLongLong() != 0;  // Null counts as not locked
            const QIcon &picture = pictures.Item(level.picture, locked);
            QTreeWidgetItem *node =
                tree_->AddNode(rst.Field(1).toString(), key, rst.Field(2).toString(), picture, level.colour, locked);
            // The user opened the item in the main window since the program started.
            if (locked && mainTree)
                MirrorUnlock(node, *mainTree, OpenedPicture);
        }
    } catch (const DbError &error) {
        if (onFillError)
            onFillError(error.number, QString::fromLatin1(level.failure), error.description);
        else
            ReportError(error.number, QString::fromLatin1(level.failure));
    }
}

bool DialogTree::PassMirroredGate(QTreeWidgetItem *node)
{
    if (!PassUnlockGate(node, OpenedPicture))
        return false;
    // What the gate opened here opens in the other tree too.
    if (mirror_)
        for (const QTreeWidgetItem *way = node; way; way = way->parent())
            MirrorUnlock(mirror_->Find(TreeControl::KeyOf(way)), *tree_, OpenedPicture);
    return true;
}

bool DialogTree::PassGate(QTreeWidgetItem *node)
{
    const bool locked = TreeControl::HasLockMark(node);
    if (!PassMirroredGate(node))
        return false;
    // Opened with the password: what it holds comes into view.
    if (locked && !TreeControl::HasLockMark(node))
        node->setExpanded(true);
    return true;
}

void DialogTree::NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    try {
        if (!PassGate(node)) {
            // Refused, the node is not chosen: the selection goes back to where the press found it.
            if (tree_->SelectedNode() == node && !tree_->SelectNode(selectedBeforePress_))
                tree_->clearSelection();
            if (onVisit)
                onVisit(node, false);
            return;
        }
        tree_->SelectNode(TreeControl::KeyOf(node));
        if (onVisit)
            onVisit(node, true);
    } catch (const DbError &error) {
        if (onClickError)
            onClickError(error.number, error.description);
    }
}

void DialogTree::KeyUp(int keyCode)
{
    if (keyCode == Qt::Key_Up || keyCode == Qt::Key_Down) {
        // The tree has moved its selection already.
        QTreeWidgetItem *node = tree_->SelectedNode();
        const bool opened = !node || PassGate(node);
        if (node && onVisit)
            onVisit(node, opened);
        if (!opened)
            return;
    }
    tree_->setFocus();
}

void DialogTree::MouseMove(Qt::KeyboardModifiers shift, double xTwips, double yTwips)
{
    hover_->Track(tree_, shift, xTwips, yTwips);
}

bool DialogTree::eventFilter(QObject *watched, QEvent *event)
try {
    if (watched == tree_ && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (TreeControl::IsKeyUp(*key))
            KeyUp(key->key());
    } else if (event->type() == QEvent::MouseMove && watched == tree_->viewport()) {
        // The event's kind first: the filter also sees the events of a tree being destroyed,
        // whose viewport may no longer be asked for. Mouse events never come then.
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF at = mouse->position() * kTwipsPerPixel;
        MouseMove(mouse->modifiers(), at.x(), at.y());
    } else if (event->type() == QEvent::MouseButtonPress && watched == tree_->viewport()) {
        selectedBeforePress_ = tree_->SelectedKey();
    }
    return QObject::eventFilter(watched, event);
} catch (...) {
    EndHandlerFailure();
    return true;
}
