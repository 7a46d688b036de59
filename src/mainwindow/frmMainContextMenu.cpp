// The browse tree's context-menu commands; each acts on the selected node.
#include "frmMain.h"

#include "containers/frmCrDr.h"
#include "containers/frmCrFol.h"
#include "containers/frmCreate.h"
#include "capture/frmScan.h"
#include "core/Database.h"
#include "core/HandlerGuard.h"
#include "core/HoldingArea.h"
#include "core/NodeKeys.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"
#include "export/frmExport.h"
#include "transfer/frmXfer.h"
#include "recyclebin/RecycleBin.h"
#include "viewer/OpenStoredFile.h"

#include <QAction>
#include <QMenu>

namespace {
// Only an explicit Yes counts as consent; whatever else the box returns leaves the item untouched.
bool Confirmed(const QString &question)
{
    return MsgBox(question, MsgIcon::Question, MsgButtons::YesNo, MsgResult::No, QStringLiteral("Confirmation")) ==
           MsgResult::Yes;
}
}

// The handlers read the browse tree's selection when they run, not the node the menu was opened
// on, so that node must be selected by then. The menu's actions must have been created before this
// is called.
void frmMain::ConnectContextMenu()
{
    connect(mnuPUCreateCabinet, &QAction::triggered, this, Guarded(this, &frmMain::mnuPUCreateCabinet_Click));
    connect(mnuPUCreateDrawer, &QAction::triggered, this, Guarded(this, &frmMain::mnuPUCreateDrawer_Click));
    connect(mnuPUCreateFolder, &QAction::triggered, this, Guarded(this, &frmMain::mnuPUCreateFolder_Click));
    connect(mnuPUProp, &QAction::triggered, this, Guarded(this, &frmMain::mnuPUProp_Click));
    connect(mnuPUScan, &QAction::triggered, this, Guarded(this, &frmMain::mnuPUScan_Click));
    connect(mnuPUDel, &QAction::triggered, this, Guarded(this, &frmMain::mnuPUDel_Click));
    connect(mnuPURestore, &QAction::triggered, this, Guarded(this, &frmMain::mnuPURestore_Click));
    connect(mnuPUView, &QAction::triggered, this, Guarded(this, &frmMain::mnuPUView_Click));
    connect(mnuPUTransfer, &QAction::triggered, this, Guarded(this, &frmMain::mnuPUTransfer_Click));
    connect(mnuPUExport, &QAction::triggered, this, Guarded(this, &frmMain::mnuPUExport_Click));
    connect(mnuPURoute, &QAction::triggered, this, Guarded(this, &frmMain::mnuPURoute_Click));
}

void frmMain::mnuPUCreateCabinet_Click()
{
    // The selected cabinet only permits the command; its key is not passed on, since a new cabinet
    // has no container above it.
    if (NodeKey::Suffix(ptrvwVobix[0]->SelectedKey()) == u"C")
        ContainerDialog::OpenToCreate<frmCreate>();
}

void frmMain::mnuPUCreateDrawer_Click()
{
    const QString key = ptrvwVobix[0]->SelectedKey();
    const QString suffix = NodeKey::Suffix(key);
    // The key is passed on unchanged, so the dialog may receive either a cabinet's key or that of
    // a drawer. Folder creation works the same way one level down, with a drawer or a folder.
    if (suffix == u"C" || suffix == u"D")
        ContainerDialog::OpenToCreate<frmCrDr>(key);
}

void frmMain::mnuPUCreateFolder_Click()
{
    const QString key = ptrvwVobix[0]->SelectedKey();
    const QString suffix = NodeKey::Suffix(key);
    if (suffix == u"D" || suffix == u"F")
        ContainerDialog::OpenToCreate<frmCrFol>(key);
}

// The whole suffix is compared, so a deleted cabinet ("CR") or an unassigned scan ("OH") matches
// no branch and no dialog opens. The view-only flag reaches the three container dialogs but not
// the document's.
void frmMain::OpenItemProperties(const QString &key, bool containersViewOnly)
{
    const QString suffix = NodeKey::Suffix(key);
    if (suffix == u"C")
        ContainerDialog::OpenProperties<frmCreate>(key, containersViewOnly);
    else if (suffix == u"D")
        ContainerDialog::OpenProperties<frmCrDr>(key, containersViewOnly);
    else if (suffix == u"F")
        ContainerDialog::OpenProperties<frmCrFol>(key, containersViewOnly);
    else if (suffix == u"O")
        frmScan::OpenProperties(key);
}

void frmMain::mnuPUProp_Click() { OpenItemProperties(ptrvwVobix[0]->SelectedKey(), false); }

void frmMain::mnuPUScan_Click()
{
    const QString key = ptrvwVobix[0]->SelectedKey();
    if (NodeKey::Suffix(key) == u"F")
        frmScan::OpenToScan(key);
}

namespace {
// The recycle bin's commands by the selected node's kind: the kind's word for the
// confirmation and the operation.
template <typename Operation>
struct KindCommand {
    // Compared with the key's whole suffix, so "D" does not match a deleted drawer's "DR".
    const char16_t *suffix;
    const char16_t *word;
    // A plain function pointer. The live form also takes the tree pictures, which the purge form
    // does without; the bool result decides in mnuPUDel_Click whether the grid is listed again.
    Operation operation;
};
using LiveCommand = KindCommand<bool (*)(const QString &, TreeControl &, const TreePictures &)>;
using PurgeCommand = KindCommand<bool (*)(const QString &, TreeControl &)>;
const LiveCommand kDeletes[] = {{u"C", u"cabinet", DeleteCabinet},
                                {u"D", u"drawer", DeleteDrawer},
                                {u"F", u"folder", DeleteFolder},
                                {u"O", u"document", DeleteDocument}};
// The suffixes are those of kDeletes with an R added, which marks an item in the recycle bin.
// kPurges uses the same four, so one deleted node can be either restored or purged, depending on
// the command.
const LiveCommand kRestores[] = {{u"CR", u"cabinet", RestoreCabinet},
                                 {u"DR", u"drawer", RestoreDrawer},
                                 {u"FR", u"folder", RestoreFolder},
                                 {u"OR", u"document", RestoreDocument}};
const PurgeCommand kPurges[] = {{u"CR", u"cabinet", PurgeCabinet},
                                {u"DR", u"drawer", PurgeDrawer},
                                {u"FR", u"folder", PurgeFolder},
                                {u"OR", u"document", PurgeDocument}};

// Works for both kinds of table, as the operation type and the length are deduced from the array.
// The result points into the static table and needs no freeing; nullptr means the command does not
// apply to this node. Suffix "DR" in kRestores, for example, gives the entry with the word
// "drawer".
template <typename Operation, std::size_t Count>
const KindCommand<Operation> *CommandFor(const KindCommand<Operation> (&table)[Count], const QString &key)
{
    const QString suffix = NodeKey::Suffix(key);
    for (const KindCommand<Operation> &command : table)
        if (suffix == QStringView(command.suffix))
            return &command;
    return nullptr;
}

// Both markers are filled in a single arg call. "delete" and "folder" give "You are about to
// delete the selected folder. Do you want to continue?"
QString Question(const char *action, const char16_t *word)
{
    return QStringLiteral("You are about to %1 the selected %2. Do you want to continue?")
        .arg(QLatin1String(action), QStringView(word));
}
}

// One menu entry covers three cases, told apart by the key's suffix: an unassigned scan, a live
// item, and an item already in the recycle bin. The suffix sets do not overlap, so at most one
// branch applies. In the live case the grid is listed again only after a Yes and a successful
// operation.
void frmMain::mnuPUDel_Click()
{
    const QString key = ptrvwVobix[0]->SelectedKey();
    TreeControl &tree = *ptrvwVobix[0];
    if (NodeKey::Suffix(key) == u"OH") {
        if (Confirmed(QStringLiteral("You are about to delete permanently the unassigned scanned document. "
                                     "Do you want to continue?")))
            DeleteOnHoldDocument(key, tree);
    } else if (const auto *command = CommandFor(kDeletes, key)) {
        // The grid listed the deleted item or what held it; it follows the new selection.
        if (Confirmed(Question("delete", command->word)) && command->operation(key, tree, Pictures))
            ListSelectedWithoutAsking(tdbgrdVobix);
    } else if (const auto *purge = CommandFor(kPurges, key)) {
        if (Confirmed(Question("delete permanently", purge->word)))
            purge->operation(key, tree);
    }
}

// Only the suffixes in kRestores lead to a question; with a live item or an unassigned scan
// selected, nothing happens.
void frmMain::mnuPURestore_Click()
{
    const QString key = ptrvwVobix[0]->SelectedKey();
    if (const auto *command = CommandFor(kRestores, key))
        if (Confirmed(Question("restore", command->word)))
            command->operation(key, *ptrvwVobix[0], Pictures);
}

// A document goes through toolbar command 9, which opens the grid's current row and does not see
// this key, so the grid has to stand on the selected document. An unassigned scan is looked up in
// the OnHold table by its own number instead.
void frmMain::mnuPUView_Click()
{
    const QString key = ptrvwVobix[0]->SelectedKey();
    const QString suffix = NodeKey::Suffix(key);
    if (suffix == u"O") {
        cmdTBarBtns_Click(9);
        return;
    }
    if (suffix != u"OH")
        return;
    try {
        bool isNumber = false;
        // An id that is not a whole number ends the command before any SQL is built, so the query
        // only ever receives a plain integer.
        const qlonglong seqNum = NodeKey::Id(key).toLongLong(&isNumber);
        if (!isNumber)
            return;
        Recordset held;
        held.Open(QStringLiteral("Select FileType,FileName From OnHold Where SeqNum=") + QString::number(seqNum), gcnDB);
        // No row means the scan is no longer on hold, and the command ends without a message.
        if (held.Eof())
            return;
        OpenStoredFile(held.Field(QStringLiteral("FileName")).toString(), false, OpenedFrom::Command);
    } catch (const DbError &error) {
        // Only database errors are reported here; other exceptions leave the method and reach the
        // Guarded wrapper that ConnectContextMenu put around it.
        ReportError(error.number, QStringLiteral("Failed to process the user request."));
    }
}

void frmMain::mnuPUTransfer_Click()
{
    // The selection is only tested here, not handed over: the dialog opens exactly as it does from
    // the toolbar.
    if (NodeKey::IsLiveItem(ptrvwVobix[0]->SelectedKey()))
        mnuToolsTransfer_Click();
}

void frmMain::mnuPUExport_Click()
{
    // The dialog opens with the item's unlocked documents listed.
    frmExport::Open(ptrvwVobix[0]->SelectedNode());
}

void frmMain::mnuPURoute_Click()
{
    // The scan right-clicked is not handed over: the user picks it in the dialog.
    if (NodeKey::Suffix(ptrvwVobix[0]->SelectedKey()) == u"OH")
        frmXfer::Open(true);
}
