#pragma once

#include <QString>

// Trims blanks (spaces only) from both ends; tabs and line breaks are part of the text.
QString TrimSpaces(const QString &text);

// Text limits count characters (Unicode code points), not the halves of a surrogate
// pair, so that an emoji at a limit is kept or left out whole and never stored as "?".
qsizetype CharacterCount(const QString &text);
// The first `count` characters.
QString LeftCharacters(const QString &text, qsizetype count);
