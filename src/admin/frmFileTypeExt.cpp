/*
 * Lists the file types with their descriptions and open-with rules, and opens the editor for the
 * current one. LoadFileTypes fills the row vector and the grid's model from the same read, so one
 * row number is valid in both, and editing relies on that. After a save the editor calls
 * LoadFileTypes again with the row it came from.
 */
#include "frmFileTypeExt.h"

#include "frmFileTypeEdit.h"
#include "core/DialogControls.h"
#include "core/DialogServices.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/Twips.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

frmFileTypeExt::frmFileTypeExt(QWidget *parent) : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmFileTypeExt"));
    setWindowTitle(QStringLiteral("File Type Associations"));
    setFixedSize(TwipsToPixels(7800), TwipsToPixels(5340));
    setFont(SansSerifFont(9.75));

    lblTitle = AddLabel(this, QStringLiteral("lblTitle"), QStringLiteral("File Type Associations"), 270, 105, 3000, 240);
    lblTitle->setFont(SansSerifFont(9.75, true));

    // The three columns follow the order in which LoadFileTypes builds its cells; a change to one
    // needs the same change in the other.
    adatFileTypeExt = new QStandardItemModel(0, 3, this);
    adatFileTypeExt->setObjectName(QStringLiteral("adatFileTypeExt"));
    adatFileTypeExt->setHorizontalHeaderLabels(
        {QStringLiteral("File Type"), QStringLiteral("Description"), QStringLiteral("Open With")});
    tdbgrdFileTypeExt = new QTableView(this);
    tdbgrdFileTypeExt->setObjectName(QStringLiteral("tdbgrdFileTypeExt"));
    tdbgrdFileTypeExt->setModel(adatFileTypeExt);
    // Standard items are editable by default, and typing into a cell would change the grid without
    // changing the table behind it.
    tdbgrdFileTypeExt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tdbgrdFileTypeExt->setSelectionBehavior(QAbstractItemView::SelectRows);
    tdbgrdFileTypeExt->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab goes on to the buttons, not from cell to cell.
    tdbgrdFileTypeExt->setTabKeyNavigation(false);
    tdbgrdFileTypeExt->verticalHeader()->hide();
    // The last column takes what the two fixed widths leave: of 7320 twips, 1300 and 2700 are set
    // below, so about 3320 remain, less the frame and any scroll bar.
    tdbgrdFileTypeExt->horizontalHeader()->setStretchLastSection(true);
    PlaceInTwips(tdbgrdFileTypeExt, 240, 600, 7320, 3900);
    tdbgrdFileTypeExt->verticalHeader()->setDefaultSectionSize(TwipsToPixels(300));
    tdbgrdFileTypeExt->setColumnWidth(0, TwipsToPixels(1300));
    tdbgrdFileTypeExt->setColumnWidth(1, TwipsToPixels(2700));

    cmdFileTypeExt = AddOkCancelClose(QStringLiteral("cmdFileTypeExt"), {6300, 4710}, {4920, 4710}, {7380, 30},
                                      [this](int index) { cmdFileTypeExt_Click(index); });
    cmdFileTypeExt[0]->setText(QStringLiteral("Edit"));

    Form_Load();
}

void frmFileTypeExt::Open()
{
    frmFileTypeExt dialog(MainWindowWidget());
    dialog.exec();
}

void frmFileTypeExt::Form_Load()
{
    CenterForm(this);
    LoadFileTypes();
    ShapeDialogWindow();
}

void frmFileTypeExt::LoadFileTypes(int row)
{
    try {
        // A read that throws leaves the vector unassigned, so it still matches the rows in the
        // grid.
        rows_ = ReadFileTypes();
    } catch (const DbError &error) {
        // The grid keeps what it showed; the dialog stays open.
        ReportError(error.number, QStringLiteral("Failed to retrieve the file type associations."));
        return;
    }
    // Removing the rows keeps the column headings, which clearing the model would drop as well.
    adatFileTypeExt->removeRows(0, adatFileTypeExt->rowCount());
    for (const FileTypeRow &fileType : rows_) {
        QList<QStandardItem *> cells;
        for (const QString &text : {fileType.fileType, fileType.description, fileType.openWith})
            cells << new QStandardItem(text);
        adatFileTypeExt->appendRow(cells);
    }
    // The table may have shrunk since the row was noted: with 5 rows left, 4 is the last one
    // accepted and 5 selects nothing. The default of -1 also selects nothing here.
    if (row >= 0 && row < adatFileTypeExt->rowCount())
        tdbgrdFileTypeExt->setCurrentIndex(adatFileTypeExt->index(row, 0));
    tdbgrdFileTypeExt->repaint();
}

int frmFileTypeExt::CurrentRow() const
{
    const QModelIndex current = tdbgrdFileTypeExt->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void frmFileTypeExt::cmdFileTypeExt_Click(int index)
{
    if (index == 0)
        EditCurrentRow();
    else
        reject();
}

void frmFileTypeExt::EditCurrentRow()
{
    const int row = CurrentRow();
    // Covers the -1 of a grid without a current row as well as a number beyond the vector.
    if (row < 0 || row >= int(rows_.size()))
        return;
    if (!IsEditableFileType(rows_[row].fileType)) {
        MsgBox(QStringLiteral("Cannot edit this file type extension."), MsgIcon::Information);
        return;
    }
    frmFileTypeEdit edit(this);
    // ShowRow copies the texts into its controls and keeps no reference to the row. The vector can
    // therefore be replaced when a save reloads this list while the editor is still running. After
    // a false, ShowRow has already reported the reason.
    if (edit.ShowRow(rows_[row]))
        edit.exec();
}
