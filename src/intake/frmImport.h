#pragma once

#include "core/SkinnedDialog.h"

#include <QHash>

#include <array>

class DialogTree;
class FileListBox;
class ImageControl;
class QTreeWidgetItem;
class TreeControl;

// The import dialog: the machine's drives and folders over a list of the chosen folder's
// files on the left, the tree of cabinets, drawers, folders and documents with a thumbnail
// of the clicked file on the right. Import files every selected file into the selected
// folder. It works without a main window too (the folder importer shows it on its own).
class frmImport : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmImport(QWidget *parent = nullptr);

    // The panel holding the trees, the file list and the thumbnail.
    QLabel *Picture1 = nullptr;
    // The drives and their folders; a node's data value is -99 until its sub-folders are read.
    TreeControl *ptrvwFol = nullptr;
    FileListBox *fileImport = nullptr;
    // The target tree.
    std::array<TreeControl *, 1> ptrvwImport{};
    DialogTree *Tree = nullptr;
    ImageControl *imgCtrlImport = nullptr;
    // 0 "Import From:", 1 "Import To:", 2 the title, 7 "Thumbnail View:".
    std::array<QLabel *, 8> lblImport{};
    // 0 Import, 1 Cancel, 2 close.
    std::array<PictureButton *, 3> cmdImport{};
    // 1 removable, 2 fixed, 3 CD-ROM, 4 network.
    PictureList DriveIcons;

    // The caption of the placeholder child that offers a folder for expansion unread.
    static const QString kPlaceholder;

    // The root level of the folder tree: one node per drive; the first fixed drive ("/")
    // is selected and its files listed.
    void GetDrives();
    // Adds one child node for each sub-folder of the folder-tree node `node`.
    void GetSubFolders(QTreeWidgetItem *node);
    // The folder of a folder-tree node, ending in "/"; empty for the placeholder.
    QString FolderPath(const QTreeWidgetItem *node) const;
    // Adds a folder-tree node for `path` under the node of `parentKey` (a root for an empty
    // key), its sub-folders not read yet: data value -99 and the placeholder child.
    QTreeWidgetItem *AddFolderNode(const QString &parentKey, const QString &caption, const QString &path,
                                   const QPixmap &picture);

public slots:
    void Form_Load();
    void cmdImport_Click(int index);
    void ptrvwFol_NodeClick(QTreeWidgetItem *node);
    void ptrvwFol_Expand(QTreeWidgetItem *node);
    // Keys that move to another folder list its files, as a click does.
    void ptrvwFol_KeyUp();
    void ptrvwFol_MouseMove(Qt::KeyboardModifiers shift, double xTwips, double yTwips);
    void fileImport_Click();
    virtual void imgCtrlImport_DoubleClick();

protected:
    // For a program that loads the dialog its own way: builds the controls and does not load.
    frmImport(QWidget *parent, bool load);
    int HelpContextId() const override { return 1014; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The trees', list's and thumbnail's colours and the title.
    void PaintControls();
    virtual void ImportSelectedFiles();
    // Reports why the selected target takes no files (`noFolder` when none is selected).
    bool ValidateImportFolder(const QString &noFolder);

private:

    // The folder-tree nodes' folders by node key. A folder can be reached from more than
    // one drive (a mount point is a folder of the drive it lies on), so keys are numbered.
    QHash<QString, QString> folderPaths_;
    int nextFolderKey_ = 0;
};
