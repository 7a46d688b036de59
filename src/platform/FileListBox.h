#pragma once

#include <QListWidget>
#include <QStringList>

// The file list box: the plain files of one folder by name, hidden (dot) files and
// anything that is no regular file left out, with extended selection (click, Shift+click
// for a range, Ctrl+click to add or remove one). A name that is no UTF-8 is shown as well
// as it can be; the names it gives keep their bytes (FileNameBytes.h).
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget *parent = nullptr);

    // Lists the folder. False, with the list as it was, when the folder cannot be read.
    bool SetPath(const QString &folder);
    // The folder listed, as it was given; empty before the first.
    QString Path() const { return path_; }
    // The full path of a listed file: the folder, a "/" where it has none at its end, the name.
    QString FullPath(const QString &name) const;
    // The file under the last click (the current entry); empty when there is none.
    QString CurrentFileName() const;
    // The selected entries, first to last.
    QStringList SelectedFileNames() const;

private:
    QString path_;
};
