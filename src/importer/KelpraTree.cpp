/*
 * Fills the target tree from the database and starts the folder tree from the command line.
 */
#include "KelpraTree.h"

#include "KelpraDatabase.h"
#include "intake/DialogTree.h"
#include "intake/frmImport.h"
#include "platform/FileListBox.h"
#include "platform/FileNameBytes.h"
#include "platform/TreeControl.h"

#include <QPixmap>

namespace Kelpra {

void FillTargetTree(DialogTree &tree)
{
    tree.onFillError = ReportError;
    const TreeControl::BulkFill bulk(*tree.Tree());
    // Parents first: a drawer or folder finds its place by its parent's key, so that node must
    // exist already.
    tree.FillTreeviewCabinet();
    tree.FillTreeviewDrawer();
    tree.FillTreeviewFolder();
}

void GetFirstNode(::frmImport &window, const QString &selected)
{
    QTreeWidgetItem *node = window.AddFolderNode(QString(), ShownFileName(selected), selected, QPixmap());
    if (!node)
        return;
    // Selected by the node's own key, and only once the node exists.
    window.ptrvwFol->SelectNode(TreeControl::KeyOf(node));
    window.fileImport->SetPath(window.FolderPath(node));
}

}
