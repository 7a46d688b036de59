#pragma once

#include <QString>

// Trims blanks (spaces only) from both ends; tabs and line breaks are part of the text.
QString TrimSpaces(const QString &text);
