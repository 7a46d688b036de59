/*
 * Lists a tree's sources in sorted order, which keeps reports the same from run to run, and writes
 * small trees for the tests to scan.
 */
#include "SourceTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

QStringList SourceFiles(const QString &root)
{
    const QDir dir(root);
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << dir.relativeFilePath(it.next());
    files.sort();
    return files;
}

bool WriteTree(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QString path = root + u'/' + entry.section(u'=', 0, 0);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Takes everything after the first =, so later ones stay in the text: "a.h=int x = 1;"
        // yields "int x = 1;".
        const QByteArray text = entry.section(u'=', 1).toUtf8();
        if (file.write(text) != text.size())
            return false;
    }
    return true;
}
