/*
 * Collects a new document's name, properties and target folder, checks them, and then either hands
 * them back to the opener or files the browser's page itself. The constructor builds the controls
 * from measures in twips and ends in Form_Load, which fills the folder tree; after that
 * cmdImport_Click drives the work. Both modes pass ValidateDocumentProperties first. Scan mode
 * then leaves its answer in ScanAnswer, while web mode files through Writer and shows the new node
 * in this dialog's tree and the main window's. The opener sets the mode flags and Writer before
 * Save is pressed, since they are read only then.
 */
#include "frmInternetSave.h"

#include "DialogTree.h"
#include "WebPageFiling.h"
#include "core/Artwork.h"
#include "core/Database.h"
#include "core/DialogControls.h"
#include "core/DialogKeyboard.h"
#include "core/DialogServices.h"
#include "core/Documents.h"
#include "core/EnsureProgramPassword.h"
#include "core/HandlerGuard.h"
#include "core/Lookups.h"
#include "core/NodeKeys.h"
#include "core/ReportedError.h"
#include "core/Text.h"
#include "core/TextBox.h"
#include "core/TreeNodes.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"
#include "views/MainWindowHub.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace {
const QColor kTreeColour(234, 244, 255);
const QColor kLockBoxColour(182, 203, 224);
// In twips from the panel's left edge: a full-width field ends at 1320 + 2400 = 3720, inside the
// panel's 3900.
constexpr int kFieldLeft = 1320;
constexpr int kFieldWidth = 2400;

// label and box index lblScan and txtImport, which number the same row differently: Field1 is
// label 11 but box 2.
struct PropertyRow {
    int label;
    const char *caption;
    int box;  // -1: no text box on this row
    int top;
    int height;
    // 0 sets no limit of the row's own: BuildPropertyPanel then gives the box 1 << 30, as for
    // Amount.
    int maxLength;
};

// The panel's rows, top to bottom; the box numbers are those the workstation's fields share.
const PropertyRow kRows[] = {
    {0, "Name:", 0, 150, 300, 64},       {1, "Description:", 1, 540, 900, 64000},
    {2, "Created:", -1, 1530, 300, 0},   {3, "Amount:", 3, 1920, 300, 0},
    {4, "Ref #:", 4, 2310, 300, 32},     {11, "Field1:", 2, 2700, 300, 32},
    {12, "Field2:", 5, 3090, 300, 32},
};
}

frmInternetSave::frmInternetSave(QWidget *parent) : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmInternetSave"));
    setWindowTitle(QStringLiteral("Import Documents"));
    setFixedSize(TwipsToPixels(7875), TwipsToPixels(6390));
    setFont(SansSerifFont(9.75));

    // Created without text because the opener sets the title for its mode, as frmInternet::SaveAs
    // does with "Save As Link".
    lblImport[2] = AddLabel(this, QStringLiteral("lblImport2"), QString(), 240, 135, 5000, 300);
    lblImport[2]->setFont(SansSerifFont(9.75, true));
    lblImport[0] = AddLabel(this, QStringLiteral("lblImport0"), QStringLiteral("Web Page Properties:"), 240, 585, 3600,
                            300);
    lblImport[1] = AddLabel(this, QStringLiteral("lblImport1"), QStringLiteral("Save To:"), 4200, 585, 3400, 300);
    for (int i : {0, 1}) {
        lblImport[i]->setFont(SansSerifFont(9.75, true));
        SetWhiteCaption(lblImport[i]);
    }
    BuildPropertyPanel();

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    PlaceInTwips(line, 4110, 900, 30, 4860);
    ptrvwImport[0] = new TreeControl(this);
    ptrvwImport[0]->setObjectName(QStringLiteral("ptrvwImport0"));
    ptrvwImport[0]->setFont(SansSerifFont(8.25, true));
    PlaceInTwips(ptrvwImport[0], 4200, 900, 3555, 4860);
    Tree = new DialogTree(ptrvwImport[0], this);
    Tree->onClickError = [](int number, const QString &description) {
        MsgBox(QStringLiteral("Error: %1 Failed to process the request.%2").arg(number).arg(description),
               MsgIcon::Critical);
    };

    cmdImport[0] = AddPictureButton(QStringLiteral("&Save"), ButtonRole::Confirm, 6495, 5880, 1260, 420);
    cmdImport[1] = AddPictureButton(QStringLiteral("Cancel"), ButtonRole::Cancel, 5115, 5880, 1260, 420);
    cmdImport[2] = AddPictureButton(QString(), ButtonRole::Close, 7455, 60, 360, 360);
    for (int i = 0; i < 3; ++i) {
        cmdImport[i]->setObjectName(QStringLiteral("cmdImport%1").arg(i));
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        connect(cmdImport[i], &PictureButton::clicked, this, Guarded([this, i] { cmdImport_Click(i); }));
    }
    // The fields' numbers do not follow the screen: Created stands under Description.
    SetTabOrder({txtImport[0], txtImport[1], dtpImport[0], txtImport[3], txtImport[4], txtImport[2], txtImport[5],
                 chkImport[1], ptrvwImport[0], cmdImport[1], cmdImport[0]});
    // Enter in a field or the tree neither cancels what was typed nor saves unasked.
    EnterPressesOnlyAFocusedButton(this);

    // Comes last because it colours, reads and fills the controls built above.
    Form_Load();
}

// Builds the left half from kRows. The controls are children of the panel, so their positions
// count from its corner: the Name box at top 150 stands at 900 + 150 = 1050 in the dialog.
void frmInternetSave::BuildPropertyPanel()
{
    auto *panel = new QLabel(this);
    panel->setObjectName(QStringLiteral("picCreate0"));
    PlaceInTwips(panel, 120, 900, 3900, 4860);
    panel->setPixmap(DialogPanelPicture(panel->size()));
    for (const PropertyRow &row : kRows) {
        lblScan[row.label] = AddLabel(panel, QStringLiteral("lblScan%1").arg(row.label),
                                      QString::fromLatin1(row.caption), 120, row.top + 30, 1150, 285);
        if (row.box < 0)
            continue;
        const bool description = row.box == 1;
        auto *box = new TextBox(description, row.maxLength > 0 ? row.maxLength : 1 << 30, panel);
        box->setObjectName(QStringLiteral("txtImport%1").arg(row.box));
        PlaceInTwips(box, kFieldLeft, row.top, row.box == 3 ? 1500 : kFieldWidth, row.height);
        connect(box, &TextBox::GotFocus, box, Guarded([box] { SelectAllText(box); }));
        txtImport[std::size_t(row.box)] = box;
    }
    // The top, 1530, repeats the Created row's in kRows, which has a label but no text box; move
    // both together.
    dtpImport[0] = AddDatePicker(panel, QStringLiteral("dtpImport0"), kFieldLeft, 1530, 1500, 300);
    // Stands below the last row, which ends at 3090 + 300 = 3390.
    chkImport[1] = AddLockBox(panel, QStringLiteral("chkImport1"), 120, 3480, 1500, 300);
}

void frmInternetSave::Form_Load()
{
    CenterForm(this);
    ptrvwImport[0]->setAutoFillBackground(true);
    SetBackgroundColour(ptrvwImport[0], kTreeColour);
    chkImport[1]->setAutoFillBackground(true);
    SetBackgroundColour(chkImport[1], kLockBoxColour);
    dtpImport[0]->setDate(QDate::currentDate());
    try {
        SetFieldCaptions(CaptionOf(lblScan[11]), CaptionOf(lblScan[12]));
    } catch (const DbError &) {
        // The fields keep their plain captions.
    }
    Tree->Fill();
    ShapeDialogWindow();
}

void frmInternetSave::cmdImport_Click(int index)
{
    if (index == 1 || index == 2) {
        reject();
        return;
    }
    if (index != 0)
        return;
    if (bFromScanDocs) {
        {
            // The inner block ends the wait cursor's life before accept() closes the dialog.
            const WaitCursor hourglass;
            try {
                if (!ValidateDocumentProperties())
                    return;
            } catch (const DbError &) {
                // The dialog stays open with what was typed; Save may be pressed again.
                return;
            }
            // The answer must be in place before accept(), as the opener reads it once the dialog
            // has closed.
            AnswerScanDocs();
        }
        accept();
        return;
    }
    SaveWebPage();
}

// Returns false in every case, so that a check can show its message and fail in one statement.
// Without a focus widget the focus is not moved.
bool frmInternetSave::Refuse(const QString &message, QWidget *focus)
{
    MsgBox(message, MsgIcon::Information);
    if (focus)
        focus->setFocus();
    return false;
}

// Stops at the first refusal: the folder, then the properties, then a name already used in that
// folder. A DbError passes through to the caller; scan mode stays open silently, web mode reports
// it.
bool frmInternetSave::ValidateDocumentProperties()
{
    const QTreeWidgetItem *node = ptrvwImport[0]->SelectedNode();
    if (const QString refusal = FolderTargetRefusal(node, QStringLiteral("Please select a folder.")); !refusal.isEmpty())
        return Refuse(refusal);
    const QString key = TreeControl::KeyOf(node);
    const QString name = txtImport[0]->text();
    // The password check is handed over as a function, so CheckDocumentProperties decides whether
    // and when to call it.
    if (const auto refusal = CheckDocumentProperties(Properties(), false, EnsureProgramPassword)) {
        QWidget *focus = refusal->focus == PropertyFocus::Name     ? txtImport[0]
                         : refusal->focus == PropertyFocus::Amount ? txtImport[3]
                                                                   : nullptr;
        return Refuse(refusal->message, focus);
    }
    // The name is compared without its outer spaces, so padding a used name with blanks does not
    // get it past this check.
    if (DocumentNameTaken(TrimSpaces(name), NodeKey::Id(key)))
        return Refuse(QStringLiteral("Cannot duplicate a document. Please try again."));
    return true;
}

DocumentProperties frmInternetSave::Properties() const
{
    return PropertiesOf(txtImport, dtpImport[0]->date(), chkImport[1]->isChecked());
}

void frmInternetSave::AnswerScanDocs()
{
    ScanSaveAnswer answer{ptrvwImport[0]->SelectedKey(), {}, dtpImport[0]->date(), chkImport[1]->isChecked()};
    // Each index from 0 to 5 has a row in kRows, so no box is null here. Dropping a row from that
    // table would leave this loop a null pointer.
    for (std::size_t box = 0; box < answer.texts.size(); ++box)
        answer.texts[box] = txtImport[box]->text();
    ScanAnswer = answer;
}

// Ends in one of three ways: a refusal, an exception or the user's cancel leaves the dialog open;
// a failed write closes it as rejected; success shows the nodes and closes it as accepted.
void frmInternetSave::SaveWebPage()
{
    {
        const WaitCursor hourglass;
        try {
            if (!ValidateDocumentProperties())
                return;
        } catch (const DbError &error) {
            ReportError(error.number, QStringLiteral("Failed to import the files."));
            return;
        }
    }
    if (!Writer)
        return;
    // Read once before the filing, so the nodes added afterwards go under the same folder, with
    // the same lock state, as the filed document.
    const QString folderKey = ptrvwImport[0]->SelectedKey();
    const DocumentProperties properties = Properties();
    QString documentId;
    try {
        documentId = FileWebPage(*Writer, bSaveAsLink, NodeKey::Id(folderKey), properties);
    } catch (const ReportedError &) {
        // No message is added here, unlike for a DbError below; the dialog stays open either way.
        return;
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to import the files."));
        return;
    }
    // A save the user gave up returns to the dialog as it was, to save again or leave.
    if (documentId.isEmpty() && Writer->GivenUpByUser())
        return;
    if (documentId.isEmpty()) {
        MsgBox(bSaveAsLink ? QStringLiteral("Failed to save the web page as a link.")
                           : QStringLiteral("Failed to save the web page."),
               MsgIcon::Critical);
        reject();
        return;
    }
    ShowWebNode(ptrvwImport[0], folderKey, documentId, properties.locked);
    if (MainWindowHub *main = MainHub()) {
        // The main window lists the document it selects, as after a scan.
        QTreeWidgetItem *node = ShowWebNode(main->BrowseTree(), folderKey, documentId, properties.locked);
        // A locked document is added to the main tree but neither selected nor clicked. The node
        // is null when that tree lacks the folder.
        if (node && !properties.locked)
            main->TreeViewClick(0, node);
    }
    ShowMessage(QStringLiteral("Successfully saved the html page."));
    accept();
}

QTreeWidgetItem *frmInternetSave::ShowWebNode(TreeControl *tree, const QString &folderKey, const QString &documentId,
                                              bool locked)
{
    // The pictures come from the main window for both trees, so without one even the dialog's own
    // tree gets no node.
    const MainWindowHub *main = MainHub();
    if (!main || !tree->Exists(folderKey))
        return nullptr;
    const TreePictures &pictures = main->NodePictures();
    // The document's id and its kind letter: id 000123 becomes "000123O". The letter is the one
    // BrowseTree.cpp gives live documents.
    const QString key = documentId + u'O';
    QTreeWidgetItem *node =
        tree->AddNode(folderKey, key, txtImport[0]->text(), pictures.Item(4, locked));
    if (!node)
        return nullptr;
    // Returns before SelectNode, so the selection stays where it was.
    if (locked) {
        MarkNodeLocked(node, true, pictures.TreeLock(4));
        return node;
    }
    TreeControl::SetTextColor(node, KindColour::Document);
    tree->SelectNode(key);
    return node;
}
