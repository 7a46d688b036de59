/*
 * Adapts the shared import dialog and message window to a program with no main window.
 * Constructing the import window loads it at once: the database, the target tree, then the folder
 * tree. An import validates the target, hands the selected file names to the import run and adds a
 * node for each document the run reports as filed.
 */
#include "KelpraWindows.h"

#include "KelpraDatabase.h"
#include "KelpraImport.h"
#include "KelpraTree.h"
#include "core/DialogServices.h"
#include "core/TreeNodes.h"
#include "intake/DialogTree.h"
#include "platform/Colours.h"
#include "platform/FileListBox.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"
#include "platform/WindowOwner.h"
#include "views/BrowseTree.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace Kelpra {

frmImport::frmImport(const QString &commandLine, QWidget *parent)
    : ::frmImport(parent, false), commandLine_(commandLine)
{
    Form_Load();
}

void frmImport::Form_Load()
{
    // There is no main window: the window stands in the screen's middle, and the password
    // prompt and the message window centre over it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        CentreInRect(this, screen->geometry());
    RegisterOwnerWindow(this);
    SetMessageWindowFactory([] { return std::make_unique<Kelpra::frmMsg>(OwnerOfNewWindow()); });
    PaintControls();
    // Comes before the fill, whose statements run on gcnDB. The result is not needed here, since
    // each fill reports its own failure.
    OpenDatabase();
    FillTargetTree(*Tree);
    ShapeDialogWindow();
    GetFirstNode(*this, commandLine_);
}

void frmImport::ImportSelectedFiles()
{
    if (!ValidateImportFolder(QStringLiteral("Please selecta folder to import into.")))
        return;
    const QString targetKey = ptrvwImport[0]->SelectedKey();
    const QIcon &documentPicture = DialogTree::Pictures().Tree(4);
    const ImportRun run = Kelpra::ImportFiles(fileImport->Path(), fileImport->SelectedFileNames(), targetKey,
                                      [&](const QString &documentId, const QString &name) {
                                          // Called only after the commit that holds the document's
                                          // row. The key has the form the tree's document
                                          // statement gives it: 000045 becomes 000045O.
                                          ptrvwImport[0]->AddNode(targetKey, documentId + u'O', name, documentPicture,
                                                                  KindColour::Document, false);
                                      });
    if (const QString summary = Kelpra::ImportSummary(run); !summary.isEmpty())
        ShowMessage(summary);
}

frmMsg::frmMsg(QWidget *parent) : ::frmMsg(parent) { Form_Load(); }

void frmMsg::Form_Load()
{
    setFixedWidth(TwipsToPixels(5340));
    // Needs the window's width fixed first: in a window 300 wide, a label at x 20 gets 280.
    lblMsg->setFixedWidth(width() - lblMsg->x());
    SetBackgroundColour(this, QColor(192, 192, 192));
    QFont font = lblMsg->font();
    font.setBold(false);
    font.setPointSizeF(9.75);
    lblMsg->setFont(font);
    CenterForm(this);
}

}
