/*
 * Turns database errors into message boxes: a failed opening ends as a report and false instead of
 * an exception, so the caller can go on without a connection.
 */
#include "KelpraDatabase.h"

#include "core/Database.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"

namespace Kelpra {

void ReportError(int number, const QString &sentence, const QString &description)
{
    ::ReportError(number, sentence, description, MsgIcon::Exclamation);
}

bool OpenDatabase()
{
    try {
        ConnectDatabase(gcnDB);
        return true;
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to connect to the database."), error.description);
        return false;
    }
}

}
