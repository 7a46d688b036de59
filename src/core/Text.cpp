/*
 * Trims, counts and cuts text, and groups digits. Counting and cutting both step with
 * NextCharacter, so they agree on what one character is.
 */
#include "Text.h"

#include <QLocale>

namespace {
// Where the character that starts at `index` ends.
qsizetype NextCharacter(const QString &text, qsizetype index)
{
    // An unpaired surrogate counts as one character; the size test keeps index + 1 inside the
    // text.
    const bool pair = index + 1 < text.size() && text[index].isHighSurrogate() && text[index + 1].isLowSurrogate();
    return index + (pair ? 2 : 1);
}
}

QString TrimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

qsizetype CharacterCount(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype index = 0; index < text.size(); index = NextCharacter(text, index))
        ++count;
    return count;
}

QString LeftCharacters(const QString &text, qsizetype count)
{
    qsizetype end = 0;
    // A count of zero or less gives an empty text, one beyond the end the whole text.
    for (; count > 0 && end < text.size(); --count)
        end = NextCharacter(text, end);
    return text.left(end);
}

QString GroupedDigits(qint64 value) { return QLocale(QLocale::English).toString(value); }
