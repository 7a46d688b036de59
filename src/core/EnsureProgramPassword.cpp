/*
 * Checks for a program password and lets the user create a missing one.
 */
#include "EnsureProgramPassword.h"

#include "DialogServices.h"
#include "ProgramPassword.h"
#include "frmSetPwd.h"
#include "platform/MsgBox.h"

bool EnsureProgramPassword()
{
    if (ReadProgramPassword())
        return true;
    if (MsgBox(QStringLiteral("Vobix password is not created. Do you want to create now?"), MsgIcon::Exclamation,
               MsgButtons::YesNo, MsgResult::Yes) != MsgResult::Yes)
        return false;
    frmSetPwd dialog(MainWindowWidget());
    dialog.exec();
    // Read again, because the dialog may close without a password being set.
    return ReadProgramPassword().has_value();
}
