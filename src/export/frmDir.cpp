/*
 * Asks for a folder name, makes that folder below the one handed in through SetParentFolder, and
 * opens it in the picker's own folder list. SetParentFolder has to run before the dialog is shown,
 * because OK joins the typed name to parent_. The list belongs to the picker and must outlive this
 * dialog. A refused name or a failed creation leaves the dialog open for another try.
 */
#include "frmDir.h"

#include "core/HandlerGuard.h"
#include "frmFile.h"
#include "core/DialogControls.h"
#include "core/DialogServices.h"
#include "core/Lookups.h"
#include "core/Text.h"
#include "platform/Colours.h"
#include "platform/DbError.h"
#include "platform/FileNameBytes.h"
#include "platform/FilesByBytes.h"
#include "platform/FolderListBox.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
const QColor kBackColour(182, 203, 224);

// The new folder's path: "/" between them unless the parent is a root already.
QString Joined(const QString &parent, const QString &name)
{
    // Parent "/" with name "scans" gives "/scans"; parent "/home/a" gives "/home/a/scans".
    return parent.endsWith(u'/') ? parent + name : parent + u'/' + name;
}
}

frmDir::frmDir(QWidget *picker, FolderListBox *pickerFolders) : QDialog(picker), pickerFolders_(pickerFolders)
{
    setObjectName(QStringLiteral("frmDir"));
    setWindowTitle(QStringLiteral("Create File Folder"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(TwipsToPixels(6090), TwipsToPixels(1695));
    setFont(SansSerifFont(8.25));

    lblDir[0] = AddLabel(this, QStringLiteral("lblDir0"), QStringLiteral("Create In:"), 120, 180, 1200, 255);
    lblDir[2] = AddLabel(this, QStringLiteral("lblDir2"), QString(), 1320, 180, 3000, 255);
    lblDir[2]->setFont(SansSerifFont(8.25, true));
    lblDir[1] = AddLabel(this, QStringLiteral("lblDir1"), QStringLiteral("Folder Name:"), 120, 660, 1200, 255);
    // The index pairs the field with its caption lblDir[1]; txtDir[0] stays null.
    txtDir[1] = new QLineEdit(this);
    txtDir[1]->setObjectName(QStringLiteral("txtDir1"));
    PlaceInTwips(txtDir[1], 1320, 600, 3000, 315);
    txtDir[1]->installEventFilter(this);

    cmdDir[0] = AddHoverButton(this, QStringLiteral("cmdDir0"), QStringLiteral("OK"), HoverKind::Confirm, 4560, 180,
                               1335, 420);
    cmdDir[1] = AddHoverButton(this, QStringLiteral("cmdDir1"), QStringLiteral("Cancel"), HoverKind::Cancel, 4560,
                               720, 1335, 420);
    for (int i = 0; i < 2; ++i)
        connect(cmdDir[i], &PictureButton::clicked, this, Guarded([this, i] { cmdDir_Click(i); }));
    cmdDir[0]->setDefault(true);

    // Centred over the picker as the picker centres over the main window.
    move(picker->x() + (picker->width() - width()) / 2, picker->y() + (picker->height() - height()) / 2);
    setAutoFillBackground(true);
    SetBackgroundColour(this, kBackColour);
}

void frmDir::SetParentFolder(const QString &folder)
{
    // parent_ keeps the folder as given, for building paths; the label gets its display form.
    parent_ = folder;
    lblDir[2]->setText(ShownFileName(folder));
}

bool frmDir::eventFilter(QObject *watched, QEvent *event)
try {
    if (watched == txtDir[1] && event->type() == QEvent::FocusIn)
        SelectAllText(txtDir[1]);
    return QDialog::eventFilter(watched, event);
} catch (...) {
    // An exception must not travel back into Qt's event loop. Returning true ends the event here,
    // so the field does not receive it.
    EndHandlerFailure();
    return true;
}

void frmDir::cmdDir_Click(int index)
{
    if (index != 0) {
        reject();
        return;
    }
    const QString name = txtDir[1]->text();
    // The trimmed copy serves this test alone: a name of nothing but spaces is refused, any other
    // goes on as typed.
    if (TrimSpaces(name).isEmpty()) {
        MsgBox(QStringLiteral("Please enter the folder name."), MsgIcon::Information);
        txtDir[1]->setFocus();
        return;
    }
    const QString folder = Joined(parent_, name);
    // One new folder right below the parent: a name that is a path would make it elsewhere.
    const bool plainName = !name.contains(u'/') && name != u"." && name != u"..";
    // Evaluated left to right up to the first failure: a name that is not plain does not reach
    // MakeNewFolder, and the picker's list moves only after the folder was made.
    if (!plainName || !MakeNewFolder(folder) || !pickerFolders_->SetPath(parent_) || !pickerFolders_->SetPath(folder)) {
        // Chosen by what stands at the path after the attempt: a name already taken gives
        // FileExists, "a/b" with nothing there gives FileIo.
        const int number = PathExists(folder) ? ErrorNumber::FileExists : ErrorNumber::FileIo;
        ReportError(number, QStringLiteral("Failed to create the folder."));
        return;
    }
    ShowMessage(QStringLiteral("Created folder: ") + name);
    accept();
}
