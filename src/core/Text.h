#pragma once

#include <QString>

// Trims blanks (spaces only) from both ends; tabs and line breaks are part of the text.
QString TrimSpaces(const QString &text);

// Text limits count characters (Unicode code points), not the halves of a surrogate
// pair, so that an emoji at a limit is kept or left out whole and never stored as "?".
qsizetype CharacterCount(const QString &text);
// The first `count` characters.
QString LeftCharacters(const QString &text, qsizetype count);

// A whole number with its digits grouped in thousands ("1,234,567"), as the program's
// size and count labels show them.
QString GroupedDigits(qint64 value);
