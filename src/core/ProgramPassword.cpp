/*
 * Reads, stores and checks the program password in the ScannerSetting row whose idxfld is 2. Each
 * check reads the row afresh, so a newly stored password counts from the next call.
 */
#include "ProgramPassword.h"

#include "Database.h"
#include "Text.h"

// Blanks inside the text stay: " ab c " becomes "AB C".
QString NormalisePassword(const QString &text) { return TrimSpaces(text).toUpper(); }

bool PasswordsMatch(const QString &typed, const QString &stored)
{
    return NormalisePassword(typed) == NormalisePassword(stored);
}

std::optional<QString> ReadProgramPassword()
{
    Recordset rst;
    rst.Open(QStringLiteral("select VobixPassword from ScannerSetting where idxfld=2"), gcnDB);
    if (rst.Eof() || rst.Field(0).isNull())
        return std::nullopt;
    // Stored and typed passwords are compared in the same trimmed form, so blanks alone
    // mean no password.
    const QString stored = NormalisePassword(rst.Field(0).toString());
    if (stored.isEmpty())
        return std::nullopt;
    return stored;
}

void StoreProgramPassword(const QString &typed)
{
    gcnDB.Execute(QStringLiteral("UPDATE ScannerSetting SET VobixPassword=") +
                  SqlValue(NormalisePassword(typed), SqlKind::Text) + QStringLiteral(" WHERE idxFld=2"));
}

bool IsProgramPassword(const QString &typed)
{
    const std::optional<QString> stored = ReadProgramPassword();
    // The test of stored must come first, since dereferencing an empty optional is undefined.
    return stored && PasswordsMatch(typed, *stored);
}
