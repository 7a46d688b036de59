#pragma once

#include "platform/FileListBox.h"

#include <QFile>
#include <QStringList>
#include <QTreeWidgetItem>

#include <stdexcept>

// What the tests of the two import windows write and read back.

inline void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write a test file");
}

// The captions of a node's children in the tree's order.
inline QStringList Captions(const QTreeWidgetItem *node)
{
    QStringList captions;
    for (int i = 0; node && i < node->childCount(); ++i)
        captions << node->child(i)->text(0);
    return captions;
}

// The file names a file list shows, in its order.
inline QStringList Listed(const FileListBox *list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}
