#pragma once

#include "core/Database.h"
#include "intake/DialogTree.h"
#include "intake/frmImport.h"
#include "platform/FileListBox.h"
#include "platform/TreeControl.h"

#include <QFile>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QtTest>

#include <stdexcept>

// What the tests of the two import windows write and read back.

inline void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write a test file");
}

// Every document row, the recycled ones included.
inline int DocumentCount() { return FirstValue("SELECT count(*) FROM Document").toInt(); }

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

// Selects the named files of the window's list, each listed exactly once.
inline void SelectFiles(const frmImport &window, const QStringList &names)
{
    for (const QString &name : names) {
        const QList<QListWidgetItem *> found = window.fileImport->findItems(name, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        found[0]->setSelected(true);
    }
}

// Clicks the target tree's node of `key`, through the tree's gate.
inline void SelectTarget(const frmImport &window, const QString &key)
{
    QTreeWidgetItem *node = window.ptrvwImport[0]->Find(key);
    QVERIFY(node);
    window.Tree->NodeClick(node);
}
