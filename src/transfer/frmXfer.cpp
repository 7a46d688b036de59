/*
 * Shows the hierarchy in two trees and transfers the item selected on the left into the one
 * selected on the right. Open builds the dialog, sets mbOnHold, fills the trees and runs it; the
 * flag decides whether the source tree offers stored items to move or held scans to file. The
 * transfer button goes through CheckAndTransfer, where TransferRefusal tests both selections, to
 * MoveSelected or FileSelected. These commit the database change first and only then update both
 * trees and the main window's browse tree, so a failed statement leaves the trees as they were.
 */
#include "frmXfer.h"

#include "TransferRules.h"
#include "core/Artwork.h"
#include "core/Database.h"
#include "core/DialogControls.h"
#include "core/DialogKeyboard.h"
#include "core/DialogServices.h"
#include "core/HandlerGuard.h"
#include "core/NodeKeys.h"
#include "core/ReportedError.h"
#include "core/TreeNodes.h"
#include "intake/DialogTree.h"
#include "platform/AppFolder.h"
#include "platform/Colours.h"
#include "platform/DbError.h"
#include "platform/ImageControl.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"
#include "viewer/OpenStoredFile.h"
#include "views/BrowseTree.h"
#include "views/MainArtwork.h"
#include "views/MainWindowHub.h"

#include <QLabel>

namespace {
const QColor kTreeColour(234, 244, 255);
const QColor kThumbnailColour(182, 203, 224);
// A node key is the database ID followed by the kind letter: cabinet '000001' becomes 000001C.
// FillTreeviewCabinet queries that same ID, so the two must change together.
const QString kHoldingCabinet = QStringLiteral("000001C");
const QString kHoldingFolder = QStringLiteral("000001F");

// Null when there is no main window hub. It is looked up at each use, and the callers skip the
// browse tree when it is null.
TreeControl *BrowseTree()
{
    const MainWindowHub *main = MainHub();
    return main ? main->BrowseTree() : nullptr;
}

// After the commit each tree follows on its own: one that lacks the item skips it, and
// one that lacks the new parent drops the item's node rather than keep it in the old place.
void MoveInTree(TreeControl *tree, const QString &key, const QString &parentKey)
{
    if (tree && tree->Exists(key) && !tree->MoveNode(key, parentKey))
        tree->RemoveNode(key);
}
}

frmXfer::frmXfer(QWidget *parent) : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmXfer"));
    setWindowTitle(QStringLiteral("Transfer operations"));
    setFixedSize(TwipsToPixels(7905), TwipsToPixels(6375));
    setFont(SansSerifFont(9.75));

    lblXfer[2] = AddLabel(this, QStringLiteral("lblXfer2"), QString(), 300, 120, 4000, 300);
    lblXfer[0] = AddLabel(this, QStringLiteral("lblXfer0"), QStringLiteral("From:"), 150, 480, 3600, 285);
    lblXfer[1] = AddLabel(this, QStringLiteral("lblXfer1"), QStringLiteral("To:"), 3990, 480, 3600, 285);
    for (int i : {0, 1})
        SetWhiteCaption(lblXfer[i]);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    PlaceInTwips(Picture1, 120, 720, 7605, 5175);
    Picture1->setPixmap(DialogPanelPicture(Picture1->size()));

    // Left, top, width and height in twips, source tree first. The source tree is the shorter one:
    // it ends at 60 + 3555 = 3615, which leaves room for the thumbnail that starts at 3660.
    const int places[2][4] = {{30, 60, 3720, 3555}, {3810, 75, 3720, 4995}};
    for (int index : {0, 1}) {
        ptrvwXfer[index] = new TreeControl(Picture1);
        ptrvwXfer[index]->setObjectName(QStringLiteral("ptrvwXfer%1").arg(index));
        ptrvwXfer[index]->setFont(SansSerifFont(8.25, true));
        PlaceInTwips(ptrvwXfer[index], places[index][0], places[index][1], places[index][2], places[index][3]);
        Trees[index] = new DialogTree(ptrvwXfer[index], this);
    }
    // One hierarchy shown twice: an unlock opens the item in both, and one node is bold.
    Trees[0]->MirrorUnlocksInto(ptrvwXfer[1]);
    Trees[1]->MirrorUnlocksInto(ptrvwXfer[0]);
    Trees[1]->ShareHover(*Trees[0]);
    // Only the source tree reports visits, so the thumbnail never follows the destination tree.
    Trees[0]->onVisit = [this](QTreeWidgetItem *node, bool opened) { SourceVisited(node, opened); };

    imgCtrlXfer = new ImageControl(Picture1);
    imgCtrlXfer->setObjectName(QStringLiteral("imgCtrlXfer"));
    imgCtrlXfer->setToolTip(QStringLiteral("Thumbnail image"));
    PlaceInTwips(imgCtrlXfer, 2310, 3660, 1420, 1420);
    connect(imgCtrlXfer, &ImageControl::DoubleClick, this, Guarded(this, &frmXfer::imgCtrlXfer_DoubleClick));

    lblXfer[3] = AddLabel(Picture1, QStringLiteral("lblXfer3"), QStringLiteral("Thumbnail View:"), 330, 4260, 1850, 285);
    for (int i : {0, 1, 2, 3})
        lblXfer[i]->setFont(SansSerifFont(9.75, true));

    // Both icons are set before any fill runs, because the held-scan mode passes them to AddNode.
    holdingCabinetPicture_ = MainArtwork::ItemIcon(MainArtwork::Item::Cabinet);
    heldPicture_ = MainArtwork::ItemIcon(MainArtwork::Item::HeldDocument);
    for (int index : {0, 3}) {
        picXfer[index] = new QLabel(this);
        picXfer[index]->setObjectName(QStringLiteral("picXfer%1").arg(index));
        picXfer[index]->setPixmap((index == 0 ? holdingCabinetPicture_ : heldPicture_).pixmap(16));
        picXfer[index]->hide();
    }

    cmdXfer[0] = AddPictureButton(QStringLiteral("&Transfer"), ButtonRole::Confirm, 6165, 5900, 1260, 420);
    cmdXfer[1] = AddPictureButton(QStringLiteral("Cancel"), ButtonRole::Cancel, 4830, 5900, 1260, 420);
    cmdXfer[2] = AddPictureButton(QString(), ButtonRole::Close, 7200, 90, 360, 360);
    // The loop index is captured by value and becomes the argument of cmdXfer_Click, so the order
    // of this array decides what each button does.
    for (int i = 0; i < 3; ++i) {
        cmdXfer[i]->setObjectName(QStringLiteral("cmdXfer%1").arg(i));
        connect(cmdXfer[i], &PictureButton::clicked, this, Guarded([this, i] { cmdXfer_Click(i); }));
    }
    EnterPressesOnlyAFocusedButton(this);
    FrameWhileFocused(imgCtrlXfer);
    // The two choices one after the other, then the thumbnail, then the button that acts on
    // them before Cancel.
    SetTabOrder({ptrvwXfer[0], ptrvwXfer[1], imgCtrlXfer, cmdXfer[0], cmdXfer[1]});

    // Comes last because it works on the trees, labels and thumbnail created above.
    Form_Load();
}

void frmXfer::Form_Load()
{
    CenterForm(this);
    for (TreeControl *tree : ptrvwXfer) {
        tree->setAutoFillBackground(true);
        SetBackgroundColour(tree, kTreeColour);
    }
    imgCtrlXfer->setAutoFillBackground(true);
    SetBackgroundColour(imgCtrlXfer, kThumbnailColour);
    lblXfer[2]->setText(QStringLiteral("Transfer Data"));
    mbOnHold = false;
    ShapeDialogWindow();
}

void frmXfer::Open(bool onHold)
{
    // Loaded anew for each opening: fresh trees, the mode set before the fills read it.
    frmXfer dialog(MainWindowWidget());
    // Has to follow construction: Form_Load, run by the constructor, sets the flag to false.
    dialog.mbOnHold = onHold;
    dialog.Fill();
    // Blocks until the dialog is closed. A finished transfer does not close it, so several items
    // can be transferred in one opening.
    dialog.exec();
}

void frmXfer::Fill()
{
    // The two guards last until Fill returns, so each spans all four steps.
    const TreeControl::BulkFill source(*ptrvwXfer[0]);
    const TreeControl::BulkFill target(*ptrvwXfer[1]);
    // Parents go in before their children: the last step hangs the held scans under 000001F, which
    // must be in the source tree by then.
    FillTreeviewCabinet();
    FillTreeviewDrawer();
    FillTreeviewFolder();
    FillTreeviewDocs();
}

void frmXfer::FillTreeviewCabinet()
{
    if (!mbOnHold)
        Trees[0]->FillTreeviewCabinet();
    // The destination tree gets its cabinets in both modes, since a held scan is filed into an
    // ordinary folder.
    Trees[1]->FillTreeviewCabinet();
    if (!mbOnHold)
        return;
    // The holding area's own cabinet, the way to its held scans; never locked here.
    try {
        Recordset rst;
        rst.Open(QStringLiteral("SELECT Name FROM cabinet Where CabinetID='000001'"), gcnDB,
                 Recordset::CursorType::ForwardOnly);
        if (!rst.Eof())
            ptrvwXfer[0]->AddNode(QString(), kHoldingCabinet, rst.Field(0).toString(), holdingCabinetPicture_,
                                  KindColour::Cabinet, false);
    } catch (const DbError &error) {
        // Reported here rather than passed on, so the remaining fills still run and the dialog
        // still opens.
        ReportError(error.number, QStringLiteral("Failed to get the cabinets."));
    }
}

void frmXfer::FillTreeviewDrawer()
{
    for (DialogTree *tree : Trees)
        tree->FillTreeviewDrawer();
}

void frmXfer::FillTreeviewFolder()
{
    for (DialogTree *tree : Trees)
        tree->FillTreeviewFolder();
}

void frmXfer::FillTreeviewDocs()
{
    for (DialogTree *tree : Trees)
        tree->FillTreeviewDocs();
    // Without the holding folder's node there is no parent for the scans, so the query is not even
    // run.
    if (!mbOnHold || !ptrvwXfer[0]->Exists(kHoldingFolder))
        return;
    try {
        Recordset rst;
        rst.Open(HeldScansStatement(), gcnDB, Recordset::CursorType::ForwardOnly);
        // A scan with sequence number 12 gets the key 12O. The letter O makes TransferRefusal
        // treat it like a document, which needs a folder as its destination; the node data set
        // below is what tells it from a stored document.
        for (; !rst.Eof(); rst.MoveNext()) {
            // Marked as held scans: only these nodes are read as sequence numbers.
            if (QTreeWidgetItem *node =
                    ptrvwXfer[0]->AddNode(kHoldingFolder, QString::number(rst.Field(0).toLongLong()) + u'O',
                                          rst.Field(1).toString(), heldPicture_, KindColour::Document, false))
                TreeControl::SetNodeData(node, kHeldItemNode);
        }
    } catch (const DbError &error) {
        // Scans added before the failure stay in the tree.
        ReportError(error.number, QStringLiteral("Failed to get the documents list under a folder."));
    }
}

// Selects by key instead of by pointer, so the node passed in need not belong to the source tree.
// Null leaves the selection alone.
void frmXfer::pmXfer(const QTreeWidgetItem *pvNode)
{
    if (pvNode)
        ptrvwXfer[0]->SelectNode(TreeControl::KeyOf(pvNode));
}

void frmXfer::cmdXfer_Click(int index)
{
    if (index == 0)
        TransferSelected();
    else if (index == 1 || index == 2)
        reject();
}

// This handler and the next two pass an event to the DialogTree of the same index, which must be 0
// for the source or 1 for the destination.
void frmXfer::ptrvwXfer_NodeClick(int index, QTreeWidgetItem *node) { Trees[index]->NodeClick(node); }

void frmXfer::ptrvwXfer_KeyUp(int index, int keyCode) { Trees[index]->KeyUp(keyCode); }

void frmXfer::ptrvwXfer_MouseMove(int index, Qt::KeyboardModifiers shift, double xTwips, double yTwips)
{
    Trees[index]->MouseMove(shift, xTwips, yTwips);
}

// Reads mbOnHold at each visit, because the same key form, such as 12O, is looked up in OnHold in
// one mode and in Document in the other.
void frmXfer::SourceVisited(QTreeWidgetItem *node, bool opened)
{
    ShowNodeThumbnail(node, opened, mbOnHold, imgCtrlXfer);
}

void frmXfer::imgCtrlXfer_DoubleClick()
{
    OpenStoredFile(imgCtrlXfer->FileName(), true, OpenedFrom::Thumbnail);
}

void frmXfer::TransferSelected()
{
    const WaitCursor wait;
    try {
        CheckAndTransfer();
    } catch (const ReportedError &) {
        // Told already.
    } catch (const DbError &error) {
        // Reached by failures of the checks, such as the duplicate-name lookup; MoveSelected and
        // FileSelected report their own database errors.
        ReportError(error.number, QStringLiteral("Failed to process the transfer request."));
    }
}

// True means the request passed the checks and was attempted, not that it succeeded.
bool frmXfer::CheckAndTransfer()
{
    QTreeWidgetItem *source = ptrvwXfer[0]->SelectedNode();
    QTreeWidgetItem *target = ptrvwXfer[1]->SelectedNode();
    // Missing selections are refused here too, so both pointers are non-null below.
    if (const QString refusal = TransferRefusal(source, target, mbOnHold); !refusal.isEmpty()) {
        MsgBox(refusal, MsgIcon::Information);
        return false;
    }
    if (mbOnHold)
        FileSelected(source, target);
    else
        MoveSelected(source, target);
    return true;
}

void frmXfer::MoveSelected(QTreeWidgetItem *source, QTreeWidgetItem *target)
{
    // All three keys are read before anything moves: MoveInTree may remove the node, and
    // afterwards the source's parent would be the new one.
    const QString key = TreeControl::KeyOf(source);
    const QString parentKey = TreeControl::KeyOf(target);
    const QString oldParentKey = TreeControl::KeyOf(source->parent());
    QString notice;
    try {
        notice = MoveItem(key, parentKey);
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to transfer user's request."));
        return;
    }
    MoveInTree(ptrvwXfer[0], key, parentKey);
    // Selecting the old parent here and the moved item on the right makes a second press harmless.
    // After document 000012O leaves folder 000003F, the pair is a folder and a document, which
    // TransferRefusal turns down; drawers and folders end the same way.
    ptrvwXfer[0]->SelectNode(oldParentKey);
    MoveInTree(ptrvwXfer[1], key, parentKey);
    ptrvwXfer[1]->SelectNode(key);
    if (TreeControl *browse = BrowseTree()) {
        MoveInTree(browse, key, parentKey);
        browse->SelectNode(key);
    }
    ShowMessage(notice);
    LetPendingMessagesRun();
}

void frmXfer::FileSelected(QTreeWidgetItem *source, QTreeWidgetItem *target)
{
    // Copied now because the source node is removed below.
    const QString heldKey = TreeControl::KeyOf(source);
    const QString folderKey = TreeControl::KeyOf(target);
    std::optional<FiledDocument> filed;
    try {
        // The key 12O gives sequence number 12. TransferRefusal has let through only nodes marked
        // as held scans, whose keys FillTreeviewDocs built from a number.
        filed = FileHeldDocument(NodeKey::Id(heldKey).toInt(), NodeKey::Id(folderKey));
    } catch (const ReportedError &) {
        return;  // no number: told already, nothing written
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to transfer user's request."), error.description,
                    MsgIcon::Critical);
        return;
    }
    // The held row had already gone, so nothing was written and the trees are left alone.
    if (!filed)
        return;
    // Committed: each tree follows on its own, skipping what it lacks. The tree would pass
    // the selection on to another held scan, which a second Transfer would then file
    // unseen; and the thumbnail's held file is gone.
    ptrvwXfer[0]->RemoveNode(heldKey);
    ptrvwXfer[0]->clearSelection();
    imgCtrlXfer->SetFileName(QString());
    // The filed document has a new number, so its key is unrelated to the held one and the node is
    // added afresh rather than moved.
    const QString key = filed->documentId + u'O';
    const QIcon &picture = DialogTree::Pictures().Tree(4);
    ptrvwXfer[1]->AddNode(folderKey, key, filed->name, picture, KindColour::Document, false);
    if (TreeControl *browse = BrowseTree()) {
        browse->AddNode(folderKey, key, filed->name, picture, KindColour::Document, false);
        // The browse tree keys held scans with the suffix OH: the source tree's 12O is 12OH there.
        browse->RemoveNode(NodeKey::Id(heldKey) + QStringLiteral("OH"));
    }
    ShowMessage(QStringLiteral("Successfully transferred a document to a folder."));
    LetPendingMessagesRun();
}
