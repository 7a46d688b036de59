#pragma once

#include <QDialog>

#include <array>

class FolderListBox;
class PictureButton;
class QLabel;
class QLineEdit;

// Makes a new folder for the destination picker ("Create File Folder") and opens it in
// the picker's folder list.
class frmDir : public QDialog {
    Q_OBJECT
public:
    explicit frmDir(QWidget *picker, FolderListBox *pickerFolders);

    // 0 "Create In:", 1 "Folder Name:", 2 the folder the new one goes in.
    std::array<QLabel *, 3> lblDir{};
    std::array<QLineEdit *, 2> txtDir{};
    // 0 OK, 1 Cancel.
    std::array<PictureButton *, 2> cmdDir{};

    // The folder the new one goes in, shown in lblDir(2).
    void SetParentFolder(const QString &folder);

public slots:
    void cmdDir_Click(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FolderListBox *pickerFolders_;
    QString parent_;
};
