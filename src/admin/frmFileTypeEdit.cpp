/*
 * Shows one file type with its description, both read-only, and lets the user choose another
 * open-with rule for it. The list dialog constructs it, calls ShowRow and runs it only when that
 * returns true. Saving stores the chosen rule under the file type in the first box, has the list
 * reload itself and closes the dialog.
 */
#include "frmFileTypeEdit.h"

#include "OpenWithTable.h"
#include "core/HandlerGuard.h"
#include "frmFileTypeExt.h"
#include "core/DialogControls.h"
#include "core/DialogServices.h"
#include "core/Lookups.h"
#include "core/TextBox.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/Twips.h"

#include <QComboBox>
#include <QLabel>

namespace {
constexpr int kFileTypeLength = 64;
constexpr int kDescriptionLength = 64000;
// As a list reports a value it does not hold.
constexpr int kInvalidPropertyValue = 380;
}

// The list serves as the parent and is also kept for the save, which uses it without a test. It
// must therefore not be null and must outlive this dialog.
frmFileTypeEdit::frmFileTypeEdit(frmFileTypeExt *list) : SkinnedDialog(list), list_(list)
{
    setObjectName(QStringLiteral("frmFileTypeEdit"));
    setWindowTitle(QStringLiteral("Edit File Type Association"));
    setFixedSize(TwipsToPixels(6600), TwipsToPixels(3420));
    setFont(SansSerifFont(9.75));

    lblTitle =
        AddLabel(this, QStringLiteral("lblTitle"), QStringLiteral("Edit File Type Association"), 270, 105, 3600, 240);
    lblTitle->setFont(SansSerifFont(9.75, true));

    const struct {
        const char *caption;
        int top;
    } labels[] = {{"File Type:", 630}, {"Description:", 1080}, {"Open With:", 2100}};
    for (int i = 0; i < 3; ++i)
        SetWhiteCaption(AddLabel(this, QStringLiteral("lblFileTypeEdit%1").arg(i),
                                 QString::fromLatin1(labels[i].caption), 270, labels[i].top, 1400, 285));

    txtFileTypeEdit[0] = new TextBox(false, kFileTypeLength, this);
    PlaceInTwips(txtFileTypeEdit[0], 1800, 600, 1800, 330);
    txtFileTypeEdit[1] = new TextBox(true, kDescriptionLength, this);
    PlaceInTwips(txtFileTypeEdit[1], 1800, 1050, 4500, 900);
    for (int i = 0; i < 2; ++i) {
        txtFileTypeEdit[i]->setObjectName(QStringLiteral("txtFileTypeEdit%1").arg(i));
        txtFileTypeEdit[i]->setReadOnly(true);
        LookUntypeable(txtFileTypeEdit[i]);
        connect(txtFileTypeEdit[i], &TextBox::GotFocus, this, Guarded([this, i] { txtFileTypeEdit_GotFocus(i); }));
    }
    cboFileTypeEdit = new QComboBox(this);
    cboFileTypeEdit->setObjectName(QStringLiteral("cboFileTypeEdit"));
    PlaceInTwips(cboFileTypeEdit, 1800, 2070, 4500, 330);

    cmdFileTypeExt = AddOkCancelClose(QStringLiteral("cmdFileTypeExt"), {5100, 2790}, {3720, 2790}, {6180, 30},
                                      [this](int index) { cmdFileTypeExt_Click(index); });
    cmdFileTypeExt[0]->setText(QStringLiteral("Save"));

    Form_Load();
}

void frmFileTypeEdit::Form_Load()
{
    CenterForm(this);
    // The choices have to be in the list before ShowRow searches it, which calling this from the
    // constructor ensures.
    cboFileTypeEdit->addItems(OpenWithChoices());
    ShapeDialogWindow();
}

bool frmFileTypeEdit::ShowRow(const FileTypeRow &row)
{
    txtFileTypeEdit[0]->setText(row.fileType);
    txtFileTypeEdit[1]->setText(row.description);
    // The match covers the whole text but ignores case, so a stored "abc" finds an entry "ABC",
    // and a later save writes the entry's spelling. No match gives -1.
    const int choice = cboFileTypeEdit->findText(row.openWith, Qt::MatchFixedString);
    if (choice < 0) {
        // Saving would put a rule in its place that the user never chose.
        ReportError(kInvalidPropertyValue, QStringLiteral("Failed to retrieve the file type association."));
        return false;
    }
    cboFileTypeEdit->setCurrentIndex(choice);
    return true;
}

void frmFileTypeEdit::cmdFileTypeExt_Click(int index)
{
    if (index == 0)
        Save();
    else
        reject();
}

void frmFileTypeEdit::Save()
{
    // Noted before the reload, which empties the grid and with it the current row.
    const int row = list_->CurrentRow();
    try {
        SetOpenWith(txtFileTypeEdit[0]->text(), cboFileTypeEdit->currentText());
    } catch (const DbError &error) {
        // The dialog stays open with the user's choice still selected, so the save can be tried
        // again.
        ReportError(error.number, QStringLiteral("Failed to update the file type association."));
        return;
    }
    LetPendingMessagesRun();
    // Reached only after the rule was stored, so the grid reads the new value and goes back to the
    // same row position.
    list_->LoadFileTypes(row);
    accept();
}

void frmFileTypeEdit::txtFileTypeEdit_GotFocus(int index) { SelectAllText(txtFileTypeEdit[index]); }
