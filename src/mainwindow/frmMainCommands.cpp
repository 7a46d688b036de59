// The main window's commands: the toolbar, the menu bar and the thumbnail.
#include "frmMain.h"

#include "admin/frmBackup.h"
#include "admin/frmFileTypeExt.h"
#include "admin/frmSettings.h"
#include "capture/frmScanDocs.h"
#include "capture/frmSelScan.h"
#include "containers/frmCrDr.h"
#include "containers/frmCreate.h"
#include "containers/frmCrFol.h"
#include "containers/TemplateLoader.h"
#include "core/DialogServices.h"
#include "core/frmAbout.h"
#include "core/HandlerGuard.h"
#include "core/Lookups.h"
#include "export/frmExport.h"
#include "intake/frmImport.h"
#include "intake/frmInternet.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/ImageControl.h"
#include "platform/MsgBox.h"
#include "platform/Shell.h"
#include "platform/TreeControl.h"
#include "transfer/frmXfer.h"
#include "viewer/OpenStoredFile.h"
#include "views/DataGrid.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QToolButton>

namespace {
// A text's position is also the button's index in cmdTBarBtns and the case number in
// cmdTBarBtns_Click, so the three have to be reordered together. Index 9, for example, is
// "View/Run" here and reaches ViewOrRun there.
const char *const kToolbarTexts[12] = {"System Settings", "Create Cabinet", "Create Drawer", "Create Folder",
                                       "Scan Document(s)", "Transfer", "Import", "Export",
                                       "Search", "View/Run", "Back Up", "Print"};
}

// The index must be 0 to 11, because the table is read directly; cmdTBarBtns_MouseEnter tests it
// before calling.
QString ToolbarText(int index) { return QString::fromLatin1(kToolbarTexts[index]); }

// Builds the four menus, then wires their entries along with the toolbar buttons and the
// thumbnail. The buttons and imgCtrlMain must therefore exist before this runs, as
// installEventFilter is called through each button pointer.
void frmMain::CreateMenuBar()
{
    // The menu owns the action it creates, so the mnu members are plain pointers that need no
    // deleting. The object name repeats the member's name, which lets an entry be looked up by
    // name.
    auto entry = [this](QMenu *menu, const char *name, const char *caption) {
        QAction *action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    QMenuBar *bar = menuBar();
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFileSettings = entry(mnuFile, "mnuFileSettings", "System &Settings...");
    mnuFileSelScanner = entry(mnuFile, "mnuFileSelScanner", "S&elect Scanner...");
    mnuFile->addSeparator();
    mnuFileBackUp = entry(mnuFile, "mnuFileBackUp", "Back &Up...");
    mnuFileRestore = entry(mnuFile, "mnuFileRestore", "&Restore Database...");
    mnuFile->addSeparator();
    mnuFileExit = entry(mnuFile, "mnuFileExit", "E&xit");

    mnuOper = bar->addMenu(QStringLiteral("&Operations"));
    mnuOperCabinet = entry(mnuOper, "mnuOperCabinet", "Create &Cabinet...");
    mnuOperDrawer = entry(mnuOper, "mnuOperDrawer", "Create &Drawer...");
    mnuOperFolder = entry(mnuOper, "mnuOperFolder", "Create &Folder...");
    mnuOperDocument = entry(mnuOper, "mnuOperDocument", "&Scan Document(s)");

    mnuTools = bar->addMenu(QStringLiteral("&Tools"));
    mnuToolsTransfer = entry(mnuTools, "mnuToolsTransfer", "&Transfer...");
    mnuToolsImport = entry(mnuTools, "mnuToolsImport", "&Import");
    mnuToolsExport = entry(mnuTools, "mnuToolsExport", "&Export");
    mnuToolsSearch = entry(mnuTools, "mnuToolsSearch", "&Search");
    mnuToolsView = entry(mnuTools, "mnuToolsView", "Vie&w");
    mnuToolsInternet = entry(mnuTools, "mnuToolsInternet", "I&nternet");
    mnuToolsOpenWith = entry(mnuTools, "mnuToolsOpenWith", "&Open With...");
    mnuToolsLoadTemplate = entry(mnuTools, "mnuToolsLoadTemplate", "&Load Template...");

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelpVobix = entry(mnuHelp, "mnuHelpVobix", "Vobix &Help");
    mnuHelpVobix->setShortcut(QKeySequence(Qt::Key_F1));
    mnuHelp->addSeparator();
    mnuHelpAbout = entry(mnuHelp, "mnuHelpAbout", "&About Vobix");

    // The create entries and View share one implementation with the toolbar.
    connect(mnuOperCabinet, &QAction::triggered, this, Guarded([this] { cmdTBarBtns_Click(1); }));
    connect(mnuOperDrawer, &QAction::triggered, this, Guarded([this] { cmdTBarBtns_Click(2); }));
    connect(mnuOperFolder, &QAction::triggered, this, Guarded([this] { cmdTBarBtns_Click(3); }));
    connect(mnuOperDocument, &QAction::triggered, this, Guarded(this, &frmMain::mnuOperDocument_Click));
    connect(mnuToolsView, &QAction::triggered, this, Guarded([this] { cmdTBarBtns_Click(9); }));
    connect(mnuToolsSearch, &QAction::triggered, this, Guarded(this, &frmMain::mnuToolsSearch_Click));
    connect(mnuToolsImport, &QAction::triggered, this, Guarded(this, &frmMain::mnuToolsImport_Click));
    connect(mnuToolsTransfer, &QAction::triggered, this, Guarded(this, &frmMain::mnuToolsTransfer_Click));
    connect(mnuToolsExport, &QAction::triggered, this, Guarded(this, &frmMain::mnuToolsExport_Click));
    connect(mnuToolsLoadTemplate, &QAction::triggered, this, Guarded(this, &frmMain::mnuToolsLoadTemplate_Click));
    connect(mnuToolsInternet, &QAction::triggered, this, Guarded(this, &frmMain::mnuToolsInternet_Click));
    connect(mnuHelpVobix, &QAction::triggered, this, Guarded(this, &frmMain::mnuHelpVobix_Click));
    connect(mnuHelpAbout, &QAction::triggered, this, Guarded(this, &frmMain::mnuHelpAbout_Click));
    connect(mnuFileExit, &QAction::triggered, this, Guarded(this, &frmMain::mnuFileExit_Click));
    connect(mnuFileSelScanner, &QAction::triggered, this, Guarded(this, &frmMain::mnuFileSelScanner_Click));
    connect(mnuFileBackUp, &QAction::triggered, this, Guarded(this, &frmMain::mnuFileBackUp_Click));
    connect(mnuFileRestore, &QAction::triggered, this, Guarded(this, &frmMain::mnuFileRestore_Click));
    connect(mnuFileSettings, &QAction::triggered, this, Guarded(this, &frmMain::mnuFileSettings_Click));
    connect(mnuToolsOpenWith, &QAction::triggered, this, Guarded(this, &frmMain::mnuToolsOpenWith_Click));

    // The lambda copies index, because the loop variable is gone by the time a click arrives. The
    // event filter lets this window's eventFilter see a button's events before the button does.
    for (int index = 0; index < 12; ++index) {
        connect(cmdTBarBtns[index], &QToolButton::clicked, this, Guarded([this, index] { cmdTBarBtns_Click(index); }));
        cmdTBarBtns[index]->installEventFilter(this);
    }
    connect(imgCtrlMain, &ImageControl::DoubleClick, this, Guarded(this, &frmMain::imgCtrlMain_DoubleClick));
}

// The shared entry point for the toolbar, for the menu entries that have no handler of their own
// and for the context menu's View, which calls it with 9. A changed case number must be changed in
// those callers too.
void frmMain::cmdTBarBtns_Click(int index)
{
    switch (index) {
    case 0:
        mnuFileSettings_Click();
        break;
    case 1:
        ContainerDialog::OpenToCreate<frmCreate>();
        break;
    case 2:
        // A drawer or folder dialog gets the key selected in the browse tree, while a new cabinet
        // needs none. The key goes over whatever its kind; the context-menu versions of these
        // commands test the kind first.
        ContainerDialog::OpenToCreate<frmCrDr>(ptrvwVobix[0]->SelectedKey());
        break;
    case 3:
        ContainerDialog::OpenToCreate<frmCrFol>(ptrvwVobix[0]->SelectedKey());
        break;
    case 4:
        mnuOperDocument_Click();
        break;
    case 5:
        mnuToolsTransfer_Click();
        break;
    case 6:
        mnuToolsImport_Click();
        break;
    case 7:
        mnuToolsExport_Click();
        break;
    case 8:
        mnuToolsSearch_Click();
        break;
    case 9:
        ViewOrRun();
        break;
    case 10:
        mnuFileBackUp_Click();
        break;
    case 11:
        PrintCurrentDocument();
        break;
    default:
        // The other commands open dialogs of their own subsystems.
        break;
    }
}

void frmMain::cmdTBarBtns_MouseEnter(int index)
{
    // The text is set on the bar that holds the buttons, so entering another button replaces it.
    // An index outside the table leaves the previous text standing.
    if (index >= 0 && index < 12)
        cbarVobix->setToolTip(ToolbarText(index));
}

// A grid counts only when it is visible and has a current row, which a row number of 0 or more
// shows. The visibility test keeps a row left in the hidden view from being acted on. The browse
// grid is asked first, and nullptr means there is nothing to act on.
DataGrid *frmMain::GridWithCurrentRow() const
{
    if (tdbgrdVobix->Row() >= 0 && tdbgrdVobix->isVisible())
        return tdbgrdVobix;
    if (tdbgrdSearch->Row() >= 0 && tdbgrdSearch->isVisible())
        return tdbgrdSearch;
    return nullptr;
}

// Opens the current row's file, or tells the user why a container cannot be viewed. Without a
// current row in a visible grid it does nothing.
void frmMain::ViewOrRun()
{
    DataGrid *grid = GridWithCurrentRow();
    if (!grid)
        return;
    const int row = grid->Row();
    // Documents and containers share this field: codes below 21 are opened as files, while 21, 22
    // and 23 stand for cabinet, drawer and folder.
    const int kind = grid->DataControl()->Value(row, QStringLiteral("FileType")).toInt();
    const QString fileName = grid->DataControl()->Value(row, QStringLiteral("FileName")).toString();
    if (kind < 21) {
        OpenStoredFile(fileName, false, OpenedFrom::Command);
        return;
    }
    // Code 22 gives "Cannot view a drawer."; a code of 24 or more leaves the pointer null, and the
    // command ends without a message.
    const char *refusal = kind == 21 ? "Cannot view a cabinet." : kind == 22 ? "Cannot view a drawer."
                                                              : kind == 23 ? "Cannot view a folder"
                                                                           : nullptr;
    if (refusal)
        MsgBox(QString::fromLatin1(refusal), MsgIcon::Information);
}

// Chooses the grid by visibility alone, unlike GridWithCurrentRow: a visible browse grid without a
// current row ends the command, and the search grid is not tried instead.
void frmMain::PrintCurrentDocument()
{
    DataGrid *grid = tdbgrdVobix->isVisible() ? tdbgrdVobix : tdbgrdSearch;
    const int row = grid->Row();
    if (row < 0)
        return;
    const QString path = ExistingDataFile(grid->DataControl()->Value(row, QStringLiteral("FileName")).toString());
    // An empty path means there is no file to print, so nothing is started. lp gets the file and
    // no printer option, which leaves the choice to the system's default destination.
    if (!path.isEmpty())
        TheShell().StartProgram(QStringLiteral("lp"), {path}, {});
}

// Opens the file the thumbnail itself holds, not the grid's current row, so it needs no grid
// lookup as ViewOrRun does.
void frmMain::imgCtrlMain_DoubleClick()
{
    const QString path = imgCtrlMain->FileName();
    OpenStoredFile(path, true, OpenedFrom::Thumbnail);
}

void frmMain::mnuToolsSearch_Click()
{
    // Image2_Click picks the view from the last stored pointer position, so the position has to be
    // written before the call. Hiding the browse tree and grid afterwards also makes ViewOrRun and
    // PrintCurrentDocument pass over the browse grid.
    gsngTabY = 500;
    Image2_Click();
    ptrvwVobix[0]->hide();
    tdbgrdVobix->hide();
}

void frmMain::mnuToolsImport_Click()
{
    // Loaded anew for each showing, so both trees and the file list start afresh.
    frmImport import(this);
    import.exec();
}

// The flag is false for an ordinary transfer; mnuPURoute_Click passes true for an unassigned scan.
void frmMain::mnuToolsTransfer_Click() { frmXfer::Open(false); }

void frmMain::mnuFileBackUp_Click()
{
    frmBackup dialog(this);
    dialog.exec();
}

// Uses the same dialog as the backup command. The mode has to be set before exec, which returns
// only once the dialog is closed.
void frmMain::mnuFileRestore_Click()
{
    frmBackup dialog(this);
    dialog.SetRestoreMode();
    dialog.exec();
}
void frmMain::mnuToolsExport_Click() { frmExport::Open(); }

void frmMain::mnuToolsLoadTemplate_Click()
{
    QFileDialog chooser(this, QString(), AppFolder(), QStringLiteral("Vobix Template (*.tpl)"));
    chooser.setObjectName(QStringLiteral("cdlgMain"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    // value(0) yields an empty string for an empty list, so a cancelled dialog and an accepted one
    // without a file both end here.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().value(0).isEmpty())
        return;
    QList<QPixmap> pictures;
    // The pictures are numbered from 1 but the list counts from 0, so picture 1 lands at position
    // 0 and picture 3 at position 2. The loader receives them in this order, each requested at 32
    // pixels.
    for (int number = 1; number <= 3; ++number)
        pictures << Pictures.Tree(number).pixmap(32);
    LoadTemplate(chooser.selectedFiles().value(0), *ptrvwVobix[0], pictures);
}

void frmMain::mnuToolsInternet_Click()
{
    // Every opening starts a new browser; the main window waits until it closes.
    frmInternet browser(this);
    browser.exec();
}

void frmMain::mnuHelpVobix_Click() { OpenHelpPage(HelpFilePath()); }

void frmMain::mnuHelpAbout_Click()
{
    frmAbout about(this);
    about.exec();
}

// close() goes through closeEvent, just as the window's own close button does, so both ways out
// run the same code.
void frmMain::mnuFileExit_Click() { close(); }

// Serves both the menu entry and toolbar button 4, and hands over the selected key whatever its
// kind. The context menu's scan command opens frmScan instead, and only for a folder.
void frmMain::mnuOperDocument_Click() { frmScanDocs::OpenToScan(ptrvwVobix[0]->SelectedKey()); }

void frmMain::mnuFileSelScanner_Click()
{
    // Plain mode: the choice is only stored, no scan dialog is told.
    frmSelScan selectScanner(this);
    selectScanner.exec();
}

void frmMain::mnuFileSettings_Click() { frmSettings::Open(); }

void frmMain::mnuToolsOpenWith_Click() { frmFileTypeExt::Open(); }
