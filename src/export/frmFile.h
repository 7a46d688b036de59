#pragma once

#include <QDialog>

#include <array>

class FolderListBox;
class PictureButton;
class QCheckBox;
class QComboBox;
class QLabel;
class frmExport;

// The destination picker of the disk export ("Save To"): a plain dialog with a title bar,
// the mounted drives over a list of folders, and the structure option. OK hands the
// highlighted folder and the option to the export dialog.
class frmFile : public QDialog {
    Q_OBJECT
public:
    explicit frmFile(frmExport *exporter);

    QCheckBox *chkFile = nullptr;
    std::array<QLabel *, 1> lblFile{};
    // The drives by their mount points.
    QComboBox *drvFile = nullptr;
    FolderListBox *dirFile = nullptr;
    // 0 OK, 1 Cancel, 2 New Folder.
    std::array<PictureButton *, 3> cmdFile{};

public slots:
    void Form_Load();
    void drvFile_Change();
    void cmdFile_Click(int index);

private:
    frmExport *exporter_;
};

// The plain dialogs' buttons, by kind: under the pointer the hover picture and the kind's
// text colour (green to confirm, red to cancel, teal for the others), black when it leaves.
enum class HoverKind { Confirm, Cancel, Other };
PictureButton *AddHoverButton(QWidget *parent, const QString &name, const QString &caption, HoverKind kind, int left,
                              int top, int width, int height);
