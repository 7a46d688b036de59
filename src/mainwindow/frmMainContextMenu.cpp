// The browse tree's context-menu commands; each acts on the selected node.
#include "frmMain.h"

#include "containers/frmCrDr.h"
#include "containers/frmCrFol.h"
#include "containers/frmCreate.h"
#include "capture/frmScan.h"
#include "core/Database.h"
#include "core/HoldingArea.h"
#include "core/OpenStoredFile.h"
#include "core/NodeKeys.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"
#include "transfer/frmXfer.h"

#include <QAction>
#include <QMenu>

namespace {
bool Confirmed(const QString &question)
{
    return MsgBox(question, MsgIcon::Question, MsgButtons::YesNo, MsgResult::No, QStringLiteral("Confirmation")) ==
           MsgResult::Yes;
}
}

void frmMain::ConnectContextMenu()
{
    connect(mnuPUCreateCabinet, &QAction::triggered, this, &frmMain::mnuPUCreateCabinet_Click);
    connect(mnuPUCreateDrawer, &QAction::triggered, this, &frmMain::mnuPUCreateDrawer_Click);
    connect(mnuPUCreateFolder, &QAction::triggered, this, &frmMain::mnuPUCreateFolder_Click);
    connect(mnuPUProp, &QAction::triggered, this, &frmMain::mnuPUProp_Click);
    connect(mnuPUScan, &QAction::triggered, this, &frmMain::mnuPUScan_Click);
    connect(mnuPUDel, &QAction::triggered, this, &frmMain::mnuPUDel_Click);
    connect(mnuPUView, &QAction::triggered, this, &frmMain::mnuPUView_Click);
    connect(mnuPUTransfer, &QAction::triggered, this, &frmMain::mnuPUTransfer_Click);
    connect(mnuPURoute, &QAction::triggered, this, &frmMain::mnuPURoute_Click);
}

void frmMain::mnuPUCreateCabinet_Click()
{
    if (NodeKey::Suffix(ptrvwVobix[0]->SelectedKey()) == u"C")
        ContainerDialog::OpenToCreate<frmCreate>();
}

void frmMain::mnuPUCreateDrawer_Click()
{
    const QString key = ptrvwVobix[0]->SelectedKey();
    const QString suffix = NodeKey::Suffix(key);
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

void frmMain::mnuPUProp_Click()
{
    const QString key = ptrvwVobix[0]->SelectedKey();
    const QString suffix = NodeKey::Suffix(key);
    if (suffix == u"C")
        ContainerDialog::OpenProperties<frmCreate>(key);
    else if (suffix == u"D")
        ContainerDialog::OpenProperties<frmCrDr>(key);
    else if (suffix == u"F")
        ContainerDialog::OpenProperties<frmCrFol>(key);
    else if (suffix == u"O")
        frmScan::OpenProperties(key);
}

void frmMain::mnuPUScan_Click()
{
    const QString key = ptrvwVobix[0]->SelectedKey();
    if (NodeKey::Suffix(key) == u"F")
        frmScan::OpenToScan(key);
}

void frmMain::mnuPUDel_Click()
{
    const QString key = ptrvwVobix[0]->SelectedKey();
    // Live and recycle-bin items go through the recycle bin's own commands; held scans are
    // deleted here.
    if (NodeKey::Suffix(key) != u"OH")
        return;
    if (Confirmed(QStringLiteral("You are about to delete permanently the unassigned scanned document. "
                                 "Do you want to continue?")))
        DeleteOnHoldDocument(key, *ptrvwVobix[0]);
}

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
        const qlonglong seqNum = NodeKey::Id(key).toLongLong(&isNumber);
        if (!isNumber)
            return;
        Recordset held;
        held.Open(QStringLiteral("Select FileType,FileName From OnHold Where SeqNum=") + QString::number(seqNum), gcnDB);
        if (held.Eof())
            return;
        OpenStoredFile(held.Field(QStringLiteral("FileName")).toString(), false, OpenedFrom::Command);
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to process the user request."));
    }
}

void frmMain::mnuPUTransfer_Click()
{
    const QString suffix = NodeKey::Suffix(ptrvwVobix[0]->SelectedKey());
    if (suffix == u"C" || suffix == u"D" || suffix == u"F" || suffix == u"O")
        mnuToolsTransfer_Click();
}

void frmMain::mnuPURoute_Click()
{
    // The scan right-clicked is not handed over: the user picks it in the dialog.
    if (NodeKey::Suffix(ptrvwVobix[0]->SelectedKey()) == u"OH")
        frmXfer::Open(true);
}
