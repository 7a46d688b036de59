/*
 * Runs SQLite's quick check on a database file through a local connection and throws unless the
 * answer is "ok".
 */
#include "DatabaseCheck.h"

#include "core/Database.h"
#include "platform/DbError.h"

void CheckDatabaseFile(const QString &path)
{
    // Declared before the recordset, so it outlives it.
    Connection connection;
    ConnectDatabase(connection, path);
    Recordset check;
    check.Open(QStringLiteral("PRAGMA quick_check"), connection);
    // No row at all counts as damage too.
    if (check.Eof() || check.Field(0).toString() != u"ok")
        throw DbError(ErrorNumber::FileIo, QStringLiteral("The database is damaged."));
}
