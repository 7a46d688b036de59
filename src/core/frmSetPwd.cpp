/*
 * Builds the dialog that changes the program password and checks the three entries before storing
 * anything. Form_Load reads the stored password once into msStoredPassword, and every press of OK
 * compares the previous-password box with that copy, not with the database. TryUpdatePassword
 * closes the dialog only after a successful store; a failed check or a database error leaves it
 * open with the entries in place.
 */
#include "frmSetPwd.h"

#include "DialogControls.h"
#include "DialogServices.h"
#include "ProgramPassword.h"
#include "Text.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

frmSetPwd::frmSetPwd(QWidget *parent) : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmSetPwd"));
    setWindowTitle(QStringLiteral("Vobix Security"));
    setFixedSize(TwipsToPixels(5715), TwipsToPixels(2610));
    setFont(SansSerifFont(9.75));

    lblSelScan = AddLabel(this, QStringLiteral("lblSelScan"), QStringLiteral("Vobix Security"), 270, 105, 1635, 240);
    lblSelScan->setFont(SansSerifFont(9.75, true));

    // The index is both the element of lblSettings and the number in the object name; elements 0
    // to 2 stay null.
    const struct {
        int index;
        const char *caption;
        int top;
        int width;
    } rows[] = {{3, "Prev. Password:", 690, 1455}, {4, "New Password:", 1110, 1395}, {5, "Confirm Password:", 1530, 1665}};
    for (const auto &row : rows) {
        QLabel *label = AddLabel(this, QStringLiteral("lblSettings%1").arg(row.index), QString::fromLatin1(row.caption),
                                 330, row.top, row.width, 240);
        SetWhiteCaption(label);
        lblSettings[row.index] = label;
    }
    // The boxes start at 630, 1050 and 1470 twips, each 60 above the label of its row (690, 1110,
    // 1530).
    for (int i = 0; i < 3; ++i)
        txtSetPwd[i] = AddPasswordBox(this, QStringLiteral("txtSetPwd%1").arg(i), kPasswordLength, 2160, 630 + 420 * i,
                                      3300, 360);

    cmdSetPwd = AddOkCancelClose(QStringLiteral("cmdSetPwd"), {4065, 2010}, {2730, 2010}, {5100, 30},
                                 [this](int index) { cmdSetPwd_Click(index); });

    Form_Load();
}

void frmSetPwd::Form_Load()
{
    CenterForm(this);
    SetBackgroundColour(this, QColor(182, 203, 224));
    LoadCurrentPassword();
    ShapeDialogWindow();
    // Override cursors form a stack and each restore takes off one, so the loop runs until none is
    // left and the normal pointer shows over the dialog.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void frmSetPwd::LoadCurrentPassword()
{
    try {
        // No stored password and an empty one are treated alike: both leave the previous password
        // to be given as empty.
        msStoredPassword = ReadProgramPassword().value_or(QString());
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to retrieve current password settings."));
        // The password it would replace is unknown: an empty previous password must not
        // be taken for it.
        RefuseToOpen();
    }
}

void frmSetPwd::cmdSetPwd_Click(int index)
{
    if (index == 0)
        TryUpdatePassword();
    else
        reject();
}

void frmSetPwd::TryUpdatePassword()
{
    const QString previous = txtSetPwd[0]->text();
    const QString newPassword = txtSetPwd[1]->text();
    const QString confirmation = txtSetPwd[2]->text();

    // Checked first, so nothing about the new password is judged until the previous one is right.
    if (!PasswordsMatch(previous, msStoredPassword)) {
        // Chooses the message only; the update is refused either way. A wrong previous password
        // with two spaces in both new boxes still asks for the new password, as spaces alone count
        // as blank here.
        const bool newBoxesBlank = TrimSpaces(newPassword).isEmpty() && TrimSpaces(confirmation).isEmpty();
        MsgBox(newBoxesBlank ? QStringLiteral("Enter new/confirm password.")
                             : QStringLiteral("Invalid previous password. Please try again."),
               MsgIcon::Information);
        return;
    }
    // Two empty boxes match as well, and the empty text then goes on to StoreProgramPassword,
    // which is how a password is removed.
    if (!PasswordsMatch(newPassword, confirmation)) {
        MsgBox(QStringLiteral("Passwords don't match. Please try again."), MsgIcon::Information);
        return;
    }
    try {
        StoreProgramPassword(newPassword);
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to update the password."));
        return;
    }
    ShowMessage(QStringLiteral("Successfully updated the password."));
    accept();
}
