#pragma once

#include "ImageBombs.h"

#include "core/Database.h"
#include "intake/DialogTree.h"
#include "intake/frmImport.h"
#include "platform/FileListBox.h"
#include "platform/FileNameBytes.h"
#include "platform/TreeControl.h"

#include <QFile>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QtTest>

#include <functional>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

// What the tests of the two import windows write and read back.

inline void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write a test file");
}

// Writes a file whose path is given as bytes, as a name that is no UTF-8 needs: Qt's own
// file functions would replace those bytes.
inline void WriteFileAtBytes(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    const bool written = fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size();
    if (fd < 0 || ::close(fd) != 0 || !written)
        throw std::runtime_error("cannot write a test file");
}

// A source file whose name holds bytes that are no UTF-8: its name's bytes, the name as it
// is shown and stored, and the extension its data file keeps.
struct ByteNamedFile {
    QByteArray bytes;
    QString shown;
    QString extension;
};

// A Latin-1 name as another system wrote it, bytes that no text has, and a plain name
// beside them.
inline QList<ByteNamedFile> NamesThatAreNoUtf8()
{
    return {{"caf\xE9 menu.doc", QString::fromUtf8("caf\uFFFD menu.doc"), ".doc"},
            {"scan\xFF\xFE.txt", QString::fromUtf8("scan\uFFFD\uFFFD.txt"), ".txt"},
            {"Letter.doc", "Letter.doc", ".doc"}};
}

// The files of NamesThatAreNoUtf8 written into `folder` (ending in "/") while it lives,
// removed by their bytes when it goes, since Qt's own removal cannot name them.
struct FilesNamedInBytes {
    explicit FilesNamedInBytes(const QByteArray &folder) : folder(folder)
    {
        for (const ByteNamedFile &file : NamesThatAreNoUtf8()) {
            WriteFileAtBytes(folder + file.bytes, file.bytes);
            shown << file.shown;
        }
    }
    ~FilesNamedInBytes()
    {
        for (const ByteNamedFile &file : NamesThatAreNoUtf8())
            ::unlink((folder + file.bytes).constData());
    }
    FilesNamedInBytes(const FilesNamedInBytes &) = delete;
    FilesNamedInBytes &operator=(const FilesNamedInBytes &) = delete;

    QByteArray folder;
    QStringList shown;
};

// A folder as a user may bring it: a name that is no UTF-8, a name of the 255 bytes a file
// system takes for one, and two pictures of a few bytes whose headers claim gigabytes of
// pixels, one of them named in bytes too. Written into `folder` (ending in "/") while it
// lives, removed by their bytes when it goes.
struct FolderWithHugePictures {
    struct File {
        QByteArray bytes;
        QByteArray content;
        bool huge;
    };

    explicit FolderWithHugePictures(const QByteArray &folder) : folder(folder)
    {
        for (const File &file : files) {
            WriteFileAtBytes(folder + file.bytes, file.content);
            (file.huge ? hugePictures : others) << ShownFileName(FileNameFromBytes(file.bytes));
        }
    }
    ~FolderWithHugePictures()
    {
        for (const File &file : files)
            ::unlink((folder + file.bytes).constData());
    }
    FolderWithHugePictures(const FolderWithHugePictures &) = delete;
    FolderWithHugePictures &operator=(const FolderWithHugePictures &) = delete;

    QStringList All() const { return others + hugePictures; }

    // Each file is filed in the folder of `folderId` with its bytes, huge pictures too.
    void CheckFiled(const QString &folderId, const std::function<QString(const QString &)> &dataFile) const
    {
        for (const File &file : files) {
            const QString name = ShownFileName(FileNameFromBytes(file.bytes));
            QFile copy(dataFile(StoredName(folderId, name)));
            QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(name));
            QCOMPARE(copy.readAll(), file.content);
        }
    }

    static QString StoredName(const QString &folderId, const QString &name)
    {
        return FirstValue("SELECT FileName FROM Document WHERE FolderID=" + SqlValue(folderId, SqlKind::Text) +
                          " AND Name=" + SqlValue(name, SqlKind::Text) + " COLLATE BINARY");
    }

    QByteArray folder;
    const QList<File> files{{"caf\xE9 menu.doc", "menu", false},
                            {QByteArray(251, 'n') + ".txt", "a long name", false},
                            {"huge.tif", TiffClaiming(1, 100000, 100000, false), true},
                            {"huge \xFF.png", PngClaiming(100000, 100000), true}};
    QStringList others;
    QStringList hugePictures;
};

// Each file of NamesThatAreNoUtf8 is one document of its shown name in the folder of
// `folderId`, its data file a copy of the source's bytes.
inline void CheckFiledByTheirBytes(const QString &folderId, const std::function<QString(const QString &)> &dataFile)
{
    for (const ByteNamedFile &file : NamesThatAreNoUtf8()) {
        const QString stored = FirstValue("SELECT FileName FROM Document WHERE FolderID=" +
                                          SqlValue(folderId, SqlKind::Text) + " AND Name=" +
                                          SqlValue(file.shown, SqlKind::Text) + " COLLATE BINARY");
        QVERIFY2(stored.endsWith(file.extension), qPrintable(file.shown));
        QFile copy(dataFile(stored));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), file.bytes);
    }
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
