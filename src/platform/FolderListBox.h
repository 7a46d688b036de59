#pragma once

#include <QListWidget>

// The folder list box: the opened folder with the folders it lies in above it, and its
// sub-folders (hidden ones left out) below it, by name. Activating an entry opens it.
class FolderListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FolderListBox(QWidget *parent = nullptr);

    // Opens a folder. False, with the list as it was, when it cannot be read.
    bool SetPath(const QString &folder);
    // The opened folder.
    QString Path() const { return path_; }
    // The folder of the highlighted entry; the opened folder when none is highlighted.
    QString HighlightedPath() const;

private:
    QString path_;
};
