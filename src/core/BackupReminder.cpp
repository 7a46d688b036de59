/*
 * Keeps a count of its calls in the database and, when the count is full, resets it and asks
 * whether to back up, returning true only for Yes.
 */
#include "BackupReminder.h"

#include "Database.h"
#include "platform/MsgBox.h"

namespace {
constexpr int kExitsBetweenReminders = 15;
}

bool CheckBackupReminder()
{
    Recordset counter;
    counter.Open(QStringLiteral("SELECT UsedCount FROM SelectedKey"), gcnDB);
    if (counter.Eof() || counter.Field(0).isNull())
        return false;
    // From 0, fifteen calls raise the count to 15 without asking, and the sixteenth asks. A
    // missing row or a null count has already returned false, uncounted.
    if (counter.Field(0).toLongLong() < kExitsBetweenReminders) {
        gcnDB.Execute(QStringLiteral("UPDATE SelectedKey SET UsedCount=UsedCount+1"));
        return false;
    }
    // Set back before asking, so the answer does not change when the next reminder comes.
    gcnDB.Execute(QStringLiteral("UPDATE SelectedKey SET UsedCount=0"));
    return MsgBox(QStringLiteral("Do you want to backup now?"), MsgIcon::Question, MsgButtons::YesNo, MsgResult::Yes,
                  QStringLiteral("Confirmation")) == MsgResult::Yes;
}
