/*
 * Lets the user gather documents from a tree into the export list, then copies the listed files to
 * disk or mails them. Form_Load fills the tree and empties the list before anything can be added.
 * An add runs from the selected node through AddSelected and ListDocument into the list table, and
 * Requery then brings the table back into the grid; a removal starts from the grid's current row
 * and returns the same way. Counters is kept in step by the add and remove calls and feeds the two
 * labels. While walking_ is set, a container is being listed and button commands are ignored.
 */
#include "frmExport.h"

#include "ExportFiles.h"
#include "frmFile.h"
#include "core/Artwork.h"
#include "core/Database.h"
#include "core/DialogControls.h"
#include "core/DialogKeyboard.h"
#include "core/DialogServices.h"
#include "core/HandlerGuard.h"
#include "core/NodeKeys.h"
#include "intake/DialogTree.h"
#include "platform/Colours.h"
#include "platform/DbError.h"
#include "platform/ImageControl.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"
#include "transfer/TransferRules.h"
#include "viewer/OpenStoredFile.h"
#include "views/DataGrid.h"
#include "views/GridDataControl.h"

#include <QDate>
#include <QLabel>
#include <QScopedValueRollback>

#include <algorithm>

namespace {
const QColor kTreeColour(234, 244, 255);
const QColor kThumbnailColour(182, 203, 224);
const QColor kButtonColour(226, 233, 240);
const QString kRequestFailed = QStringLiteral("Failed to process the user request.");
// While a walk lists a large cabinet the grid is read again this often, not at every add.
constexpr qint64 kRequeryMs = 250;
}

frmExport::frmExport(QWidget *parent) : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Export Documents"));
    setFixedSize(TwipsToPixels(9000), TwipsToPixels(6390));
    setFont(SansSerifFont(9.75));

    lblExport[6] = AddLabel(this, QStringLiteral("lblExport6"), QString(), 270, 150, 4000, 300);
    lblExport[0] = AddLabel(this, QStringLiteral("lblExport0"), QStringLiteral("Select file(s) to be exported:"), 150,
                            570, 3600, 285);
    lblExport[1] = AddLabel(this, QStringLiteral("lblExport1"), QStringLiteral("List of files:"), 4350, 570, 3600, 285);
    lblExport[2] = AddLabel(this, QStringLiteral("lblExport2"), QStringLiteral("Files count:"), 150, 5790, 1300, 255);
    lblExport[3] = AddLabel(this, QStringLiteral("lblExport3"), QStringLiteral("Files size:"), 150, 6060, 1300, 255);
    lblExport[4] = AddLabel(this, QStringLiteral("lblExport4"), QString(), 1500, 5790, 2500, 255);
    lblExport[5] = AddLabel(this, QStringLiteral("lblExport5"), QString(), 1500, 6060, 2500, 255);
    for (int i : {0, 1, 2, 3})
        SetWhiteCaption(lblExport[i]);
    for (QLabel *label : lblExport)
        label->setFont(SansSerifFont(9.75, true));

    // The label serves as a panel: the tree, thumbnail, grid and the four list buttons are its
    // children, so their positions count from its corner. The tree at 60 twips in a panel at 90
    // stands 150 from the dialog's edge, in line with its caption lblExport[0].
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    PlaceInTwips(Picture1, 90, 870, 8775, 4845);
    Picture1->setPixmap(DialogPanelPicture(Picture1->size()));

    ptrvwExport[0] = new TreeControl(Picture1);
    ptrvwExport[0]->setObjectName(QStringLiteral("ptrvwExport0"));
    ptrvwExport[0]->setFont(SansSerifFont(8.25, true));
    PlaceInTwips(ptrvwExport[0], 60, 60, 3555, 3225);
    Tree = new DialogTree(ptrvwExport[0], this);
    // The lambda holds `this` and reads imgCtrlExport when a node is visited, so that control,
    // made just below, has to exist before Form_Load fills the tree.
    Tree->onVisit = [this](QTreeWidgetItem *node, bool opened) {
        ShowNodeThumbnail(node, opened, false, imgCtrlExport);
    };

    lblImport7 = AddLabel(Picture1, QStringLiteral("lblImport7"), QStringLiteral("Thumbnail View:"), 90, 3420, 1850, 285);
    lblImport7->setFont(SansSerifFont(9.75, true));
    imgCtrlExport = new ImageControl(Picture1);
    imgCtrlExport->setObjectName(QStringLiteral("imgCtrlExport"));
    imgCtrlExport->setToolTip(QStringLiteral("Thumbnail image"));
    PlaceInTwips(imgCtrlExport, 2190, 3360, 1425, 1425);
    connect(imgCtrlExport, &ImageControl::DoubleClick, this, Guarded(this, &frmExport::imgCtrlExport_DoubleClick));
    FrameWhileFocused(imgCtrlExport);

    adatExport = new GridDataControl(this);
    adatExport->setObjectName(QStringLiteral("adatExport"));
    tdbgrdExport = new DataGrid(adatExport, Picture1);
    tdbgrdExport->setObjectName(QStringLiteral("tdbgrdExport"));
    PlaceInTwips(tdbgrdExport, 4230, 90, 4455, 4665);
    // The grid's fixed columns are bound to other fields here: the description column carries
    // SelectedID and the file name column FileSize. RemoveCurrentRow reads both by field name, so
    // a field renamed here must be renamed there too.
    const struct {
        int column;
        const char *field;
        double width;
    } columns[] = {{GridDataControl::NameColumn, "Name", 2800},
                   {GridDataControl::DescriptionColumn, "SelectedID", 2600},
                   {GridDataControl::FileNameColumn, "FileSize", 1000}};
    // Every column is hidden first, so that just the three bound below show.
    for (int column = 0; column < GridDataControl::kColumnCount; ++column)
        tdbgrdExport->SetColumnVisible(column, false);
    for (const auto &column : columns) {
        const QString field = QString::fromLatin1(column.field);
        adatExport->SetColumnField(column.column, field);
        adatExport->SetColumnCaption(column.column, field);
        tdbgrdExport->SetColumnVisible(column.column, true);
        tdbgrdExport->SetColumnWidthTwips(column.column, column.width);
    }

    // The position in this table is the command number that cmdExport_Click switches on;
    // reordering the rows changes what the buttons do.
    const struct {
        const char *caption;
        ButtonRole role;
        QWidget *parent;
        int left, top, width, height;
    } buttons[8] = {{">", ButtonRole::Other, Picture1, 3675, 1560, 495, 375},
                    {"<", ButtonRole::Other, Picture1, 3675, 2160, 495, 375},
                    {">>", ButtonRole::Other, Picture1, 3675, 960, 495, 375},
                    {"<<", ButtonRole::Other, Picture1, 3675, 2760, 495, 375},
                    {"&E-mail", ButtonRole::Other, this, 4590, 5820, 1260, 420},
                    {"D&isk", ButtonRole::Other, this, 5940, 5820, 1260, 420},
                    {"Cancel", ButtonRole::Cancel, this, 7290, 5820, 1260, 420},
                    {"", ButtonRole::Close, this, 8520, 90, 360, 360}};
    for (int i = 0; i < 8; ++i) {
        const auto &design = buttons[i];
        cmdExport[i] = AddPictureButton(QString::fromLatin1(design.caption), design.role, design.left, design.top,
                                        design.width, design.height);
        // Qt hides a widget that gets a new parent and moves it to the parent's corner, so
        // visibility and position are set after this call.
        cmdExport[i]->setParent(design.parent);
        cmdExport[i]->setVisible(i != 2 && i != 3);
        PlaceInTwips(cmdExport[i], design.left, design.top, design.width, design.height);
        cmdExport[i]->setObjectName(QStringLiteral("cmdExport%1").arg(i));
        // `i` is captured by value, which gives each button its own command number.
        connect(cmdExport[i], &PictureButton::clicked, this, Guarded([this, i] { cmdExport_Click(i); }));
    }
    // The list's commands stand between the tree and the list.
    SetTabOrder({imgCtrlExport, cmdExport[0], cmdExport[1], tdbgrdExport, cmdExport[4]});
    EnterPressesOnlyAFocusedButton(this);

    // Comes last because it colours and fills controls built above.
    Form_Load();
}

void frmExport::Form_Load()
{
    const WaitCursor wait;
    CenterForm(this);
    lblExport[6]->setText(QStringLiteral("Export Data"));
    ptrvwExport[0]->setAutoFillBackground(true);
    SetBackgroundColour(ptrvwExport[0], kTreeColour);
    imgCtrlExport->setAutoFillBackground(true);
    SetBackgroundColour(imgCtrlExport, kThumbnailColour);
    for (int i : {0, 1, 2, 3})
        SetBackgroundColour(cmdExport[i], kButtonColour);
    // The order matters: the list is emptied before it is read, so the grid does not start with
    // rows from an earlier dialog. A DbError in one step skips those after it.
    try {
        {
            // The inner braces end the bulk fill before the list is touched.
            const TreeControl::BulkFill fill(*ptrvwExport[0]);
            Tree->Fill();
        }
        ClearExportList();
        Requery();
    } catch (const DbError &error) {
        // The dialog opens all the same, with what the load reached.
        ReportError(error.number, kRequestFailed);
    }
    // Reached after a failed load as well, so the counters and the path start out empty either
    // way.
    Counters = {};
    msDiskPath.clear();
    ShapeDialogWindow();
}

void frmExport::Open(const QTreeWidgetItem *browseNode)
{
    frmExport dialog(MainWindowWidget());
    // The node's documents are listed before the dialog is shown; exec then blocks until it
    // closes, and the dialog is destroyed on return.
    if (browseNode)
        dialog.pmExport(browseNode);
    dialog.exec();
}

void frmExport::cmdExport_Click(int index)
{
    // A walk lets repaints run between its documents; no command may start inside it (a
    // Cancel would destroy the dialog under the walk).
    if (walking_)
        return;
    switch (index) {
    case 0:
        AddSelected();
        break;
    case 1:
        // A negative row means there is no current row; the button then does nothing. E-mail and
        // Disk use the same test to leave the dialog open.
        if (tdbgrdExport->Row() >= 0)
            RemoveCurrentRow();
        break;
    case 4:
        if (tdbgrdExport->Row() >= 0) {
            MailExportList();
            // MailExportList reports a DbError itself and returns normally, so the dialog closes
            // in that case too.
            accept();
        }
        break;
    case 5:
        if (tdbgrdExport->Row() >= 0) {
            // The picker writes these two only on OK, and the flag only to true, so both are reset
            // first. A path still empty after exec means no folder was chosen, and the export
            // dialog stays open.
            msDiskPath.clear();
            mbSaveStructure = false;
            frmFile picker(this);
            picker.exec();
            if (msDiskPath.isEmpty())
                return;
            ExportToDisk();
            accept();
        }
        break;
    case 6:
    case 7:
        // Nothing is cleared on the way out; the next dialog empties the list as it loads.
        reject();
        break;
    default:
        break;  // ">>" and "<<" have no action
    }
}

void frmExport::AddSelected()
{
    QTreeWidgetItem *node = ptrvwExport[0]->SelectedNode();
    // DocumentsToExport leaves the container's own lock mark to its callers, so the check here
    // covers containers as well as single documents.
    if (!node || TreeControl::HasLockMark(node))
        return;
    // The suffix of the key tells the node's level: C, D and F are walked as containers, O is one
    // document. Another suffix adds nothing.
    const QString suffix = NodeKey::Suffix(TreeControl::KeyOf(node));
    if (suffix == u"C")
        AddCabinetDocuments();
    else if (suffix == u"D")
        AddDrawerDocuments();
    else if (suffix == u"F")
        AddFolderDocuments();
    else if (suffix == u"O")
        ListDocument(node);
}

void frmExport::AddContainerDocuments()
{
    try {
        {
            // Ends with the walk, whatever ends it.
            const QScopedValueRollback walking(walking_, true);
            // The whole list of documents is gathered before the first add. It holds pointers into
            // the tree, so nothing may delete tree nodes while the loop runs.
            for (const QTreeWidgetItem *document : DocumentsToExport(ptrvwExport[0]->SelectedNode()))
                ListDocument(document);
        }
        // ListDocument may have skipped the grid for the last documents, so one more read shows
        // them. Documents added before a DbError stay listed.
        Requery();
    } catch (const DbError &error) {
        ReportError(error.number, kRequestFailed);
    }
    LetPendingMessagesRun();
}

void frmExport::ListDocument(const QTreeWidgetItem *node)
{
    // The test is for below 0, because an empty file returns 0 and is listed. A document already
    // in the list returns -1 and is passed over silently, so a walk goes on with the next.
    if (AddDocumentToExport(DocumentOfNode(node), Counters) < 0)
        return;
    // A single document is shown at once; in a walk the time since the last read decides. After a
    // read at 0 ms, adds at 100 and 200 ms leave the grid alone and one at 260 ms reads it again.
    if (!walking_ || sinceRequery_.elapsed() >= kRequeryMs)
        Requery();
    ShowCounters(false);
    // Repaints only: no click can reach the dialog's buttons while a walk runs.
    LetPendingMessagesRun();
}

void frmExport::RemoveCurrentRow()
{
    const int row = tdbgrdExport->Row();
    try {
        // The size comes from the same row as the ID, so the counters drop by what that row
        // showed: 3 files of 5000 bytes less a row of 1200 leave 2 and 3800. It is read as 64-bit,
        // as sizes may pass 2 GiB.
        RemoveExportRow(adatExport->Value(row, QStringLiteral("SelectedID")).toString(),
                        adatExport->Value(row, QStringLiteral("FileSize")).toLongLong(), Counters);
        Requery();
    } catch (const DbError &error) {
        ReportError(error.number, kRequestFailed);
    }
    ShowCounters(true);
}

void frmExport::Requery()
{
    // Taken before the new recordset replaces the one this row belongs to.
    const int row = tdbgrdExport->Row();
    auto list = std::make_unique<Recordset>();
    // Opened before it is handed over: if the statement throws, the grid keeps its old rows. The
    // grid's data control then owns the recordset.
    list->Open(ExportListStatement(), gcnDB);
    adatExport->SetRecordset(std::move(list));
    // With no rows the bounds would be 0 and -1, which std::clamp does not allow. Otherwise -1
    // becomes 0, and row 4 of a list cut to 4 rows becomes 3.
    if (adatExport->RecordCount() > 0)
        tdbgrdExport->SetRow(std::clamp(row, 0, adatExport->RecordCount() - 1));
    sinceRequery_.start();
}

void frmExport::ShowCounters(bool afterRemoval)
{
    lblExport[4]->setText(ExportCountText(Counters.mlFileCount, afterRemoval));
    lblExport[5]->setText(ExportSizeText(Counters.mlFileSize, afterRemoval));
}

void frmExport::pmExport(const QTreeWidgetItem *pvNode)
{
    if (!pvNode)
        return;
    const QString key = TreeControl::KeyOf(pvNode);
    // The node belongs to another tree, so only its key is carried over. If this tree cannot
    // select that key, nothing is listed; otherwise the add goes on as if ">" had been pressed.
    if (!NodeKey::IsLiveItem(key) || !ptrvwExport[0]->SelectNode(key))
        return;
    AddSelected();
}

void frmExport::ExportToDisk()
{
    const WaitCursor wait;
    try {
        // Gets no rows from the grid, just the folder, the structure option and today's date. The
        // caller has made sure that the folder is not empty.
        CopyExportListToDisk(msDiskPath, mbSaveStructure, QDate::currentDate());
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to export the files."));
        // Leaves before the success message.
        return;
    }
    ShowMessage(QStringLiteral("Successfully exported all the selected files."));
}

void frmExport::MailExportList()
{
    try {
        MailExportListFiles(Counters.mlFileCount, Counters.mlFileSize);
        // Success leaves here, so the two boxes below appear, one after the other, only after a
        // DbError.
        return;
    } catch (const DbError &) {
        // Told below. A mail client that refuses the message is told when it does.
    }
    MsgBox(QStringLiteral("Failed to email."), MsgIcon::Critical);
    MsgBox(QStringLiteral("Failed to send the mail."), MsgIcon::Critical);
}

void frmExport::imgCtrlExport_DoubleClick()
{
    // The file is the one the thumbnail control holds, which follows the node visited in the tree
    // and not the grid's current row.
    OpenStoredFile(imgCtrlExport->FileName(), true, OpenedFrom::Thumbnail);
}
