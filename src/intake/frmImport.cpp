/*
 * Builds and runs the import dialog: a folder tree filled level by level picks the directory whose
 * files are listed, a clicked file is previewed, and the selected files go into the folder chosen
 * in the target tree. Each folder-tree node has a numbered key, and folderPaths_ maps that key to
 * a path, so the way from a node to the disk runs through FolderPath. The constructor creates and
 * wires the controls; Form_Load then colours them, fills the target tree and lists the drives. A
 * subclass that passes false for load has to do that loading itself before the trees hold
 * anything.
 */
#include "frmImport.h"

#include "DialogTree.h"
#include "ImportFiling.h"
#include "core/Artwork.h"
#include "core/DialogControls.h"
#include "core/DialogKeyboard.h"
#include "core/DialogServices.h"
#include "core/HandlerGuard.h"
#include "core/TreeNodes.h"
#include "core/UnlockGate.h"
#include "platform/Drives.h"
#include "platform/FileListBox.h"
#include "platform/FileNameBytes.h"
#include "platform/FolderListing.h"
#include "platform/ImageControl.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"
#include "viewer/OpenStoredFile.h"
#include "views/MainWindowHub.h"

#include <QLabel>
#include <QMouseEvent>

namespace {
const QColor kTreeColour(234, 244, 255);
const QColor kThumbnailColour(182, 203, 224);
constexpr int kNotLoaded = -99;
}

// Appended to the parent's key to form the placeholder's own key, such as "7|Child|" under node
// "7". Real keys are plain numbers, so the two kinds cannot collide.
const QString frmImport::kPlaceholder = QStringLiteral("|Child|");

frmImport::frmImport(QWidget *parent) : frmImport(parent, true) {}

frmImport::frmImport(QWidget *parent, bool load) : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import Documents"));
    setFixedSize(TwipsToPixels(7875), TwipsToPixels(6390));
    setFont(SansSerifFont(9.75));
    DriveIcons = DrivePictures(16);

    lblImport[2] = AddLabel(this, QStringLiteral("lblImport2"), QString(), 270, 150, 4000, 300);
    lblImport[0] = AddLabel(this, QStringLiteral("lblImport0"), QStringLiteral("Import From:"), 150, 510, 3600, 285);
    lblImport[1] = AddLabel(this, QStringLiteral("lblImport1"), QStringLiteral("Import To:"), 4050, 510, 3600, 285);
    for (int i : {0, 1})
        SetWhiteCaption(lblImport[i]);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    PlaceInTwips(Picture1, 90, 780, 7665, 5025);
    Picture1->setPixmap(DialogPanelPicture(Picture1->size()));

    ptrvwFol = new TreeControl(Picture1);
    ptrvwFol->setObjectName(QStringLiteral("ptrvwFol"));
    PlaceInTwips(ptrvwFol, 60, 60, 3795, 2535);
    // Without tracking, Qt reports mouse moves only while a button is held. Moves arrive at the
    // viewport but key events at the tree itself, so both get the event filter.
    ptrvwFol->viewport()->setMouseTracking(true);
    ptrvwFol->viewport()->installEventFilter(this);
    ptrvwFol->installEventFilter(this);
    connect(ptrvwFol, &QTreeWidget::itemClicked, this, Guarded(this, &frmImport::ptrvwFol_NodeClick));
    connect(ptrvwFol, &QTreeWidget::itemExpanded, this, Guarded(this, &frmImport::ptrvwFol_Expand));

    fileImport = new FileListBox(Picture1);
    fileImport->setObjectName(QStringLiteral("fileImport"));
    fileImport->setFont(SansSerifFont(9.75));
    PlaceInTwips(fileImport, 60, 2610, 3810, 2250);
    // The file under the last click, also one reached with the keys.
    connect(fileImport, &QListWidget::currentRowChanged, this, Guarded(this, &frmImport::fileImport_Click));

    ptrvwImport[0] = new TreeControl(Picture1);
    ptrvwImport[0]->setObjectName(QStringLiteral("ptrvwImport0"));
    ptrvwImport[0]->setFont(SansSerifFont(8.25, true));
    PlaceInTwips(ptrvwImport[0], 3900, 60, 3675, 3375);
    Tree = new DialogTree(ptrvwImport[0], this);

    imgCtrlImport = new ImageControl(Picture1);
    imgCtrlImport->setObjectName(QStringLiteral("imgCtrlImport"));
    imgCtrlImport->setToolTip(QStringLiteral("Thumbnail image"));
    PlaceInTwips(imgCtrlImport, 6150, 3480, 1425, 1425);
    connect(imgCtrlImport, &ImageControl::DoubleClick, this, Guarded(this, &frmImport::imgCtrlImport_DoubleClick));

    lblImport[7] = AddLabel(Picture1, QStringLiteral("lblImport7"), QStringLiteral("Thumbnail View:"), 4260, 4110, 1850,
                            285);
    // Only slots 0, 1, 2 and 7 of the array are filled and the others stay null, so loops over the
    // labels have to name their indexes.
    for (int i : {0, 1, 2, 7})
        lblImport[i]->setFont(SansSerifFont(9.75, true));

    cmdImport[0] = AddPictureButton(QStringLiteral("Import"), ButtonRole::Confirm, 6255, 5850, 1260, 420);
    cmdImport[1] = AddPictureButton(QStringLiteral("Cancel"), ButtonRole::Cancel, 4920, 5865, 1260, 420);
    cmdImport[2] = AddPictureButton(QString(), ButtonRole::Close, 7140, 60, 360, 360);
    for (int i = 0; i < 3; ++i) {
        cmdImport[i]->setObjectName(QStringLiteral("cmdImport%1").arg(i));
        connect(cmdImport[i], &PictureButton::clicked, this, Guarded([this, i] { cmdImport_Click(i); }));
    }
    EnterPressesOnlyAFocusedButton(this);
    // The list shows no focus of its own while it is empty.
    for (QWidget *control : {static_cast<QWidget *>(fileImport), static_cast<QWidget *>(imgCtrlImport)})
        FrameWhileFocused(control);
    // The choices, then the button that acts on them, then Cancel.
    SetTabOrder({ptrvwFol, fileImport, ptrvwImport[0], imgCtrlImport, cmdImport[0], cmdImport[1]});

    if (load)
        Form_Load();
}

// Runs once the constructor has made the controls, since each step here uses them. GetDrives also
// lists the first fixed drive's files, so the dialog opens with a folder already chosen.
void frmImport::Form_Load()
{
    CenterForm(this);
    PaintControls();
    Tree->Fill();
    GetDrives();
    ShapeDialogWindow();
}

void frmImport::PaintControls()
{
    for (QWidget *control : {static_cast<QWidget *>(ptrvwImport[0]), static_cast<QWidget *>(ptrvwFol),
                             static_cast<QWidget *>(fileImport)}) {
        control->setAutoFillBackground(true);
        SetBackgroundColour(control, kTreeColour);
    }
    imgCtrlImport->setAutoFillBackground(true);
    SetBackgroundColour(imgCtrlImport, kThumbnailColour);
    lblImport[2]->setText(QStringLiteral("Import Data"));
}

void frmImport::cmdImport_Click(int index)
{
    if (index == 0)
        ImportSelectedFiles();
    else if (index == 1 || index == 2)
        reject();
}

// The first node gets key "1" and its placeholder "1|Child|". The counter only goes up, so a key
// is not used twice while the dialog lives, even after a node could not be added. Returns null in
// that case, with no path recorded.
QTreeWidgetItem *frmImport::AddFolderNode(const QString &parentKey, const QString &caption, const QString &path,
                                          const QPixmap &picture)
{
    const QString key = QString::number(++nextFolderKey_);
    QTreeWidgetItem *node = ptrvwFol->AddNode(parentKey, key, caption, picture.isNull() ? QIcon() : QIcon(picture));
    if (!node)
        return nullptr;
    // Stored with a closing slash: "/home" becomes "/home/" while "/" stays as it is.
    // GetSubFolders relies on this when it appends a name directly to the folder.
    folderPaths_.insert(key, path.endsWith(u'/') ? path : path + u'/');
    TreeControl::SetNodeData(node, kNotLoaded);
    // Offers the node for expansion before its folder is read.
    ptrvwFol->AddNode(key, key + kPlaceholder, kPlaceholder, QIcon());
    return node;
}

QString frmImport::FolderPath(const QTreeWidgetItem *node) const
{
    return node ? folderPaths_.value(TreeControl::KeyOf(node)) : QString();
}

// Gives each mounted drive a root node, but selects and lists only the first fixed one. With a
// removable drive followed by two fixed ones, three nodes appear and the second is selected.
void frmImport::GetDrives()
{
    bool fixedListed = false;
    for (const Drive &drive : MountedDrives()) {
        // The drive type doubles as the index into DriveIcons; zero or less means a node without a
        // picture.
        const int picture = int(drive.type);
        QTreeWidgetItem *node = AddFolderNode(QString(), DriveCaption(drive), drive.rootPath,
                                              picture > 0 ? Picture(DriveIcons, picture) : QPixmap());
        if (!node || drive.type != DriveType::Fixed || fixedListed)
            continue;
        fixedListed = true;
        // Selecting a node in code emits no itemClicked, so the file list has to be set here as
        // well.
        ptrvwFol->SelectNode(TreeControl::KeyOf(node));
        fileImport->SetPath(FolderPath(node));
    }
}

// Nodes are added for whatever names came back before the result of the read is looked at, so the
// message about a failed read comes after them.
void frmImport::GetSubFolders(QTreeWidgetItem *node)
{
    const QString folder = FolderPath(node);
    QStringList names;
    const bool read = ReadFolder(folder, nullptr, &names);
    const QString key = TreeControl::KeyOf(node);
    // Captions are the names as they are: this tree shows "&" once, as every tree here does.
    for (const QString &name : names)
        AddFolderNode(key, ShownFileName(name), folder + name, QPixmap());
    if (!read) {
        MsgBox(QStringLiteral("Device not ready"), MsgIcon::None, MsgButtons::Ok, MsgResult::Ok,
               QStringLiteral("Drive Error"));
        return;
    }
    if (names.isEmpty())
        ptrvwFol->viewport()->update();  // the node is drawn without its expansion mark
}

// The placeholder has no entry in folderPaths_, so its path is empty and clicking it changes
// nothing.
void frmImport::ptrvwFol_NodeClick(QTreeWidgetItem *node)
{
    const QString folder = FolderPath(node);
    if (!folder.isEmpty())
        fileImport->SetPath(folder);  // a folder that cannot be read leaves the list as it was
}

// Called for every key released in the tree, so the folder is listed again only when the current
// node's path differs from the one the list shows.
void frmImport::ptrvwFol_KeyUp()
{
    QTreeWidgetItem *node = ptrvwFol->currentItem();
    if (node && FolderPath(node) != fileImport->Path())
        ptrvwFol_NodeClick(node);
}

// Reads a folder's children the first time its node is opened. Later expansions find the data
// value 0 instead of kNotLoaded and return at once, so sub-folders created meanwhile do not
// appear.
void frmImport::ptrvwFol_Expand(QTreeWidgetItem *node)
{
    if (!node || TreeControl::NodeData(node).toInt() != kNotLoaded)
        return;
    // Holds back painting while the placeholder is exchanged for the real children, so the tree is
    // not drawn half changed.
    ptrvwFol->setUpdatesEnabled(false);
    // Marked loaded first: a folder that cannot be read is not tried again while the dialog is open.
    TreeControl::SetNodeData(node, 0);
    const QString key = TreeControl::KeyOf(node);
    if (ptrvwFol->Exists(key + kPlaceholder))
        ptrvwFol->RemoveNode(key + kPlaceholder);
    GetSubFolders(node);
    ptrvwFol->setUpdatesEnabled(true);
}

void frmImport::ptrvwFol_MouseMove(Qt::KeyboardModifiers shift, double xTwips, double yTwips)
{
    // One highlight for both trees.
    Tree->Hover().Track(ptrvwFol, shift, xTwips, yTwips);
}

// Watches the folder tree without consuming its events: both cases fall through to the base class,
// so the tree still handles them. The tree moves its current item on key press, so by the release
// currentItem is already the new node. An exception must not travel through Qt's event delivery;
// it ends in the catch block, which reports the event as handled.
bool frmImport::eventFilter(QObject *watched, QEvent *event)
try {
    if (ptrvwFol && watched == ptrvwFol->viewport() && event->type() == QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The event gives pixels, while the hover tracking takes twips.
        const QPointF at = mouse->position() * kTwipsPerPixel;
        ptrvwFol_MouseMove(mouse->modifiers(), at.x(), at.y());
    }
    if (ptrvwFol && watched == ptrvwFol && event->type() == QEvent::KeyRelease)
        ptrvwFol_KeyUp();
    return SkinnedDialog::eventFilter(watched, event);
} catch (...) {
    EndHandlerFailure();
    return true;
}

// Runs whenever the list's current row changes, also when no file is current; the name is then
// empty and the thumbnail stays as it was.
void frmImport::fileImport_Click()
{
    const QString name = fileImport->CurrentFileName();
    if (name.isEmpty())
        return;
    // A file that is no picture leaves the thumbnail empty, the previous picture gone too.
    if (!LoadImageFile(fileImport->FullPath(name), imgCtrlImport, true))
        imgCtrlImport->SetFileName(QString());
}

void frmImport::imgCtrlImport_DoubleClick()
{
    // The file is not filed yet: the viewer shows it without its commands.
    OpenStoredFile(imgCtrlImport->FileName(), true, OpenedFrom::Thumbnail, false);
}

// The refusal text is also the verdict: empty means the selected node can take documents, anything
// else is shown as it stands and stops the import.
bool frmImport::ValidateImportFolder(const QString &noFolder)
{
    const QString refusal = FolderTargetRefusal(ptrvwImport[0]->SelectedNode(), noFolder);
    if (refusal.isEmpty())
        return true;
    MsgBox(refusal, MsgIcon::Information);
    return false;
}

// Checks the target, files the selection, then brings both trees up to date. The dialog stays open
// afterwards, ready for another import.
void frmImport::ImportSelectedFiles()
{
    if (!ValidateImportFolder(QStringLiteral("Please select a folder to import into.")))
        return;
    // Read once before the run, so the files and their new nodes go to the same folder whatever is
    // selected later.
    const QString targetKey = ptrvwImport[0]->SelectedKey();
    MainWindowHub *main = MainHub();
    // Stays null without a main window; the run then adds nodes to this dialog's tree only.
    TreeControl *mainTree = main ? main->BrowseTree() : nullptr;
    QTreeWidgetItem *lastMainNode = nullptr;
    const QIcon &documentPicture = DialogTree::Pictures().Tree(4);
    // The callback captures locals by reference, so it may run only while ImportFiles is still
    // running and must not be kept for later.
    const ImportRun run =
        ImportFiles(fileImport->Path(), fileImport->SelectedFileNames(), targetKey,
                    [&](const QString &documentId, const QString &name) {
                        // Document 57 gets the key "57O", the same in both trees.
                        const QString key = documentId + u'O';
                        ptrvwImport[0]->AddNode(targetKey, key, name, documentPicture,
                                                KindColour::Document, false);
                        if (!mainTree)
                            return;
                        // A node that could not be added leaves lastMainNode at the document
                        // before it, so the selection below still has a valid target.
                        if (QTreeWidgetItem *node = mainTree->AddNode(targetKey, key, name, documentPicture,
                                                                      KindColour::Document, false))
                            lastMainNode = node;
                    });
    // Null without a main window or when no node was added there. A run that stopped early still
    // gets here with the documents committed before the failure.
    if (lastMainNode) {
        // The last new document, selected and listed, so that the browse tree and grid agree.
        // The folder was opened behind this dialog's password gate: so is its way there.
        UnlockWay(lastMainNode, [main](const QString &key) { return main->NodePictures().Unlocked(key); });
        main->TreeViewClick(0, lastMainNode);
    }
    // Shown last, so the message appears over trees that already hold the new documents.
    if (const QString summary = ImportSummary(run); !summary.isEmpty())
        ShowMessage(summary);
}
