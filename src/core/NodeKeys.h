#pragma once

#include <QString>

// A node key is a record ID followed by its kind: "C", "D", "F", "O" for live items,
// "CR", "DR", "FR", "OR" for recycle-bin items and "OH" for held items.
namespace NodeKey {
inline const QString kRecycleBinRoot = QStringLiteral("000002C");
inline const QString kNoItem = QStringLiteral("-1");

// The kind suffix: the last two characters for recycle-bin and held keys, else the last one.
inline QString Suffix(const QString &key)
{
    const QString lastTwo = key.right(2);
    if (key.size() > 2 && (lastTwo == u"CR" || lastTwo == u"DR" || lastTwo == u"FR" || lastTwo == u"OR" ||
                           lastTwo == u"OH"))
        return lastTwo;
    return key.right(1);
}

// A live cabinet, drawer, folder or document (not a recycle-bin or held item).
inline bool IsLiveItem(const QString &key)
{
    const QString suffix = Suffix(key);
    return suffix == u"C" || suffix == u"D" || suffix == u"F" || suffix == u"O";
}

// The record ID: the key without its suffix.
inline QString Id(const QString &key) { return key.left(key.size() - Suffix(key).size()); }
}
