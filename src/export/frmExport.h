#pragma once

#include "ExportList.h"
#include "core/SkinnedDialog.h"

#include <QElapsedTimer>

#include <array>

class DataGrid;
class DialogTree;
class GridDataControl;
class ImageControl;
class QTreeWidgetItem;
class TreeControl;

// The export dialog: the tree of cabinets, drawers, folders and documents with a thumbnail
// on the left, the export list on the right. ">" lists the selected document, or every
// unlocked document of the selected folder, drawer or cabinet; "<" removes the current row.
// Disk copies the listed files into a chosen folder, E-mail hands them to the mail client.
class frmExport : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmExport(QWidget *parent = nullptr);

    // Keep the cabinet/drawer/folder structure on disk; set by the destination picker.
    bool mbSaveStructure = false;
    // Written by the destination picker.
    void SetDiskPath(const QString &sPath) { msDiskPath = sPath; }
    QString DiskPath() const { return msDiskPath; }
    // Rows added minus rows removed since the dialog loaded, and their bytes.
    ExportCounters Counters;

    QLabel *Picture1 = nullptr;
    std::array<TreeControl *, 1> ptrvwExport{};
    DialogTree *Tree = nullptr;
    ImageControl *imgCtrlExport = nullptr;
    GridDataControl *adatExport = nullptr;
    DataGrid *tdbgrdExport = nullptr;
    // 0 tree caption, 1 list caption, 2 "Files count:", 3 "Files size:", 4 the count,
    // 5 the size, 6 the title.
    std::array<QLabel *, 7> lblExport{};
    QLabel *lblImport7 = nullptr;
    // 0 ">", 1 "<", 2 ">>" and 3 "<<" (hidden), 4 E-mail, 5 Disk, 6 Cancel, 7 close.
    std::array<PictureButton *, 8> cmdExport{};

    // Lists the documents of the browse tree's node `pvNode` (its key looked up here).
    void pmExport(const QTreeWidgetItem *pvNode);

    // Opens the dialog from the menu or the toolbar (no node) or from the tree's context menu.
    static void Open(const QTreeWidgetItem *browseNode = nullptr);

public slots:
    void Form_Load();
    void cmdExport_Click(int index);
    void imgCtrlExport_DoubleClick();

protected:
    int HelpContextId() const override { return 1015; }

private:
    void AddSelected();
    void AddFolderDocuments() { AddContainerDocuments(); }
    void AddDrawerDocuments() { AddContainerDocuments(); }
    void AddCabinetDocuments() { AddContainerDocuments(); }
    // The walk below the tree's selected node.
    void AddContainerDocuments();
    void ListDocument(const QTreeWidgetItem *node);
    void RemoveCurrentRow();
    void ExportToDisk();
    void MailExportList();
    // Reads the list again; the current row stays where it was, on the first row at least.
    void Requery();
    void ShowCounters(bool afterRemoval);

    QString msDiskPath;
    bool walking_ = false;
    QElapsedTimer sinceRequery_;
};
