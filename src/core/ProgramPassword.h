#pragma once

#include <QString>

#include <optional>

// The one program password that guards locked items, kept in the settings row.
// It is stored trimmed and upper-cased, and every typed entry is read the same way, so
// the password a user set is the one accepted, in any case and with any blanks around
// it; blanks alone mean no password. The queries throw DbError and leave the report to
// their caller.

// Every password box takes at most this many characters.
constexpr int kPasswordLength = 8;

// The form in which a typed or stored password is kept and compared.
QString NormalisePassword(const QString &text);

// Two entries name the same password.
bool PasswordsMatch(const QString &typed, const QString &stored);

// The stored password, normalised; none when it is Null or blank or the row is missing.
std::optional<QString> ReadProgramPassword();

// Stores a typed entry as the password; an empty or blank entry removes it.
void StoreProgramPassword(const QString &typed);

// The typed entry is the stored password; never true while none is stored.
bool IsProgramPassword(const QString &typed);
