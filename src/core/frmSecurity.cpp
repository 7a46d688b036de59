/*
 * Builds the password prompt and turns the typed text into session-wide flags. OK leads through
 * cmdSecurity_Click to CheckPassword, which asks IsProgramPassword and sets gbPwdOK, and
 * gbUnlockAll too if the box is ticked. Nothing here clears either flag, so a value left from an
 * earlier prompt would survive a Cancel.
 */
#include "frmSecurity.h"

#include "DialogControls.h"
#include "DialogServices.h"
#include "Globals.h"
#include "ProgramPassword.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
const QColor kPromptBackground(102, 153, 204);
}

frmSecurity::frmSecurity(QWidget *parent) : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmSecurity"));
    setWindowTitle(QStringLiteral("Security validation"));
    setFixedSize(TwipsToPixels(5700), TwipsToPixels(2580));
    setFont(SansSerifFont(9.75));

    lblSecurity[1] = AddLabel(this, QStringLiteral("lblSecurity1"), QStringLiteral("Security Validation"), 270, 90,
                              1965, 240);
    lblSecurity[1]->setFont(SansSerifFont(9.75, true));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    PlaceInTwips(Frame1, 210, 840, 5295, 675);
    lblSecurity[0] = AddLabel(Frame1, QStringLiteral("lblSecurity0"), QStringLiteral("Enter Password:"), 180, 270,
                              1725, 240);
    SetWhiteCaption(lblSecurity[0]);
    txtSecurity = AddPasswordBox(Frame1, QStringLiteral("txtSecurity"), kPasswordLength, 2040, 210, 3135, 360);

    chkSecurity = new QCheckBox(QStringLiteral("Apply to all secured items in this session"), this);
    chkSecurity->setObjectName(QStringLiteral("chkSecurity"));
    PlaceInTwips(chkSecurity, 330, 1590, 4335, 225);
    SetWhiteCaption(chkSecurity);

    cmdSecurity = AddOkCancelClose(QStringLiteral("cmdSecurity"), {4275, 1920}, {2940, 1935}, {5070, 30},
                                   [this](int index) { cmdSecurity_Click(index); });

    // Comes after the controls are made, because it colours Frame1 and chkSecurity.
    Form_Load();
}

void frmSecurity::Form_Load()
{
    CenterForm(this);
    SetBackgroundColour(this, kPromptBackground);
    SetBackgroundColour(chkSecurity, kPromptBackground);
    SetBackgroundColour(Frame1, kPromptBackground);
    ShapeDialogWindow();
}

void frmSecurity::cmdSecurity_Click(int index)
{
    if (index == 0)
        CheckPassword();
    else
        reject();
}

// Ends in one of three ways: accepted with the flags set, refused with a message and the prompt
// closed, or a database error with the prompt still open.
void frmSecurity::CheckPassword()
{
    bool accepted = false;
    try {
        accepted = IsProgramPassword(txtSecurity->text());
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to process the request."));
        // The password was neither confirmed nor refused, so the prompt stays and OK can be
        // pressed again.
        return;
    }
    if (accepted) {
        gbPwdOK = true;
        // An unticked box leaves gbUnlockAll as it is rather than clearing it.
        if (chkSecurity->isChecked())
            gbUnlockAll = true;
        accept();
        return;
    }
    MsgBox(QStringLiteral("Invalid Password."), MsgIcon::Information);
    // One wrong password closes the prompt; another try means opening it again.
    reject();
}
