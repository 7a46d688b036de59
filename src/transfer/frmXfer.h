#pragma once

#include "core/SkinnedDialog.h"

#include <QIcon>

#include <array>

class DialogTree;
class ImageControl;
class QTreeWidgetItem;
class TreeControl;

// The transfer dialog: the hierarchy twice, "From:" and "To:". Transfer moves the drawer,
// folder or document selected on the left into the cabinet, drawer or folder selected on
// the right; in the routing (mbOnHold) the left tree holds the holding area and a held scan
// is filed into a folder as a new document. Both trees and the main window's browse tree
// follow each change; the dialog stays open for the next one.
class frmXfer : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmXfer(QWidget *parent = nullptr);

    // True for the routing of held scans; set by the opener after the load, before the fills.
    bool mbOnHold = false;

    // The panel holding the trees and the thumbnail.
    QLabel *Picture1 = nullptr;
    // 0 the source tree "From:", 1 the destination tree "To:".
    std::array<TreeControl *, 2> ptrvwXfer{};
    std::array<DialogTree *, 2> Trees{};
    ImageControl *imgCtrlXfer = nullptr;
    // 0 "From:", 1 "To:", 2 the heading, 3 "Thumbnail View:".
    std::array<QLabel *, 4> lblXfer{};
    // 0 Transfer, 1 Cancel, 2 close.
    std::array<PictureButton *, 3> cmdXfer{};
    // Hidden: 0 the holding cabinet's picture, 3 a held scan's.
    std::array<QLabel *, 4> picXfer{};

    // The fills, called by the opener in this order. Each reports its own failure.
    void FillTreeviewCabinet();
    void FillTreeviewDrawer();
    void FillTreeviewFolder();
    void FillTreeviewDocs();
    // The four fills in their order, the trees joining the view when all are done.
    void Fill();
    // Selects the source tree's node with that node's key, when there is one.
    void pmXfer(const QTreeWidgetItem *pvNode);

    // Opens the dialog as the main window's commands do: moving items, or routing held scans.
    static void Open(bool onHold);

public slots:
    void Form_Load();
    void cmdXfer_Click(int index);
    void cmdXfer_MouseEnter(int index) { Buttons_MouseEnter(index); }
    void cmdXfer_MouseLeave(int index) { Buttons_MouseLeave(index); }
    void ptrvwXfer_NodeClick(int index, QTreeWidgetItem *node);
    void ptrvwXfer_KeyUp(int index, int keyCode);
    void ptrvwXfer_MouseMove(int index, Qt::KeyboardModifiers shift, double xTwips, double yTwips);
    void imgCtrlXfer_DoubleClick();
    void TransferSelected();

protected:
    int HelpContextId() const override { return 1013; }

private:
    bool CheckAndTransfer();
    void MoveSelected(QTreeWidgetItem *source, QTreeWidgetItem *target);
    void FileSelected(QTreeWidgetItem *source, QTreeWidgetItem *target);
    void SourceVisited(QTreeWidgetItem *node, bool opened);

    QIcon holdingCabinetPicture_;
    QIcon heldPicture_;
};
