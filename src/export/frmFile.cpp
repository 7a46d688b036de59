/*
 * Lets the user choose the folder for a disk export and builds the hover buttons that this picker
 * and the folder-creation dialog share. Form_Load lists the drives and opens the current folder;
 * after that, a change of drive moves the folder list. The result goes straight into the export
 * dialog, and only on OK, so that dialog must clear its path and structure flag before showing the
 * picker. New Folder passes the picker's own list to the second dialog, which moves it to the
 * folder it made.
 */
#include "frmFile.h"

#include "core/HandlerGuard.h"
#include "frmDir.h"
#include "frmExport.h"
#include "core/Artwork.h"
#include "core/DialogControls.h"
#include "core/DialogServices.h"
#include "platform/Colours.h"
#include "platform/Drives.h"
#include "platform/FilesByBytes.h"
#include "platform/FolderListBox.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {
const QColor kBackColour(182, 203, 224);
const QColor kConfirm(0, 153, 0);
const QColor kCancel(255, 51, 51);
const QColor kOther(0, 153, 153);

// The drive a folder lies on: the longest mount point that holds it.
int DriveOf(const QComboBox *drives, const QString &folder)
{
    // Index 0 is the answer when no mount point holds the folder.
    int best = 0;
    qsizetype bestLength = -1;
    for (int i = 0; i < drives->count(); ++i) {
        const QString root = drives->itemData(i).toString();
        // The closing slash keeps "/media/usb" from claiming "/media/usb2". The root "/" already
        // has one; a second would match no ordinary path.
        const QString prefix = root.endsWith(u'/') ? root : root + u'/';
        // The equality covers a folder that is the mount point itself. With "/" and "/media/usb"
        // mounted, "/media/usb/a" matches both, and the length of 10 beats 1.
        if ((folder == root || folder.startsWith(prefix)) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}
}

PictureButton *AddHoverButton(QWidget *parent, const QString &name, const QString &caption, HoverKind kind, int left,
                              int top, int width, int height)
{
    auto *button = new PictureButton(caption, parent);
    button->setObjectName(name);
    PlaceInTwips(button, left, top, width, height);
    // The pictures are made for the button's size, so it has to be placed first.
    const PictureList pictures = WideButtonPictures(button->size());
    // Normal and hover pictures of the kind: 1-2 confirm, 4-5 cancel, 7-8 other.
    const int first = kind == HoverKind::Confirm ? 1 : kind == HoverKind::Cancel ? 4 : 7;
    const QColor colour = kind == HoverKind::Confirm ? kConfirm : kind == HoverKind::Cancel ? kCancel : kOther;
    const QPixmap normal = Picture(pictures, first), hover = Picture(pictures, first + 1);
    button->SetPicture(normal);
    // The pixmaps are captured by value, because the locals are gone when the pointer arrives.
    // With the button as context object, the connection ends when the button is destroyed.
    QObject::connect(button, &PictureButton::MouseEnter, button, Guarded([button, hover, colour] {
        button->SetPicture(hover);
        button->SetTextColor(colour);
    }));
    QObject::connect(button, &PictureButton::MouseLeave, button, Guarded([button, normal] {
        button->SetPicture(normal);
        button->SetTextColor(Qt::black);
    }));
    return button;
}

// The export dialog is both the parent and the receiver of the result, so it has to outlive the
// picker.
frmFile::frmFile(frmExport *exporter) : QDialog(exporter), exporter_(exporter)
{
    setObjectName(QStringLiteral("frmFile"));
    setWindowTitle(QStringLiteral("Save To"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(TwipsToPixels(6255), TwipsToPixels(4725));
    setFont(SansSerifFont(8.25));

    lblFile[0] = AddLabel(this, QStringLiteral("lblFile0"), QStringLiteral("Location: "), 120, 120, 1200, 255);
    drvFile = new QComboBox(this);
    drvFile->setObjectName(QStringLiteral("drvFile"));
    PlaceInTwips(drvFile, 120, 420, 4335, 315);
    dirFile = new FolderListBox(this);
    dirFile->setObjectName(QStringLiteral("dirFile"));
    PlaceInTwips(dirFile, 120, 840, 4335, 3270);
    chkFile = new QCheckBox(QStringLiteral("Use structure path"), this);
    chkFile->setObjectName(QStringLiteral("chkFile"));
    PlaceInTwips(chkFile, 120, 4230, 3000, 315);

    cmdFile[0] = AddHoverButton(this, QStringLiteral("cmdFile0"), QStringLiteral("OK"), HoverKind::Confirm, 4680, 420, 1335, 420);
    cmdFile[1] = AddHoverButton(this, QStringLiteral("cmdFile1"), QStringLiteral("Cancel"), HoverKind::Cancel, 4680, 960, 1335,
                                420);
    cmdFile[2] = AddHoverButton(this, QStringLiteral("cmdFile2"), QStringLiteral("&New Folder"), HoverKind::Other, 4680, 1500,
                                1335, 420);
    for (int i = 0; i < 3; ++i)
        connect(cmdFile[i], &PictureButton::clicked, this, Guarded([this, i] { cmdFile_Click(i); }));
    cmdFile[0]->setDefault(true);
    // The check box stands under the folder list and the commands beside both.
    SetTabOrder({cmdFile[2], chkFile});

    Form_Load();
    // Connected after Form_Load, because adding the first drive and selecting the current one both
    // change the index. Each change would otherwise run drvFile_Change and open a drive's root.
    connect(drvFile, &QComboBox::currentIndexChanged, this, Guarded(this, &frmFile::drvFile_Change));
}

void frmFile::Form_Load()
{
    CentreOnMainWindow(this);
    setAutoFillBackground(true);
    SetBackgroundColour(this, kBackColour);
    SetBackgroundColour(chkFile, kBackColour);
    // Each entry shows the caption and carries the mount point as its data, which DriveOf and
    // drvFile_Change read back.
    for (const Drive &drive : MountedDrives())
        drvFile->addItem(DriveCaption(drive), drive.rootPath);
    const QString current = CurrentFolder();
    drvFile->setCurrentIndex(DriveOf(drvFile, current));
    dirFile->SetPath(current);
}

void frmFile::drvFile_Change()
{
    bool opened = false;
    {
        // The braces end the wait cursor before the message box can open.
        const WaitCursor wait;
        opened = dirFile->SetPath(drvFile->currentData().toString());
    }
    // The folder list stays where it was; the drive list goes on showing the drive that failed.
    if (!opened)
        MsgBox(QStringLiteral("Failed to get the directory listings"), MsgIcon::None);
}

void frmFile::cmdFile_Click(int index)
{
    switch (index) {
    case 0:
        // Takes the highlighted entry of the folder list, the same one New Folder uses as its
        // parent.
        exporter_->SetDiskPath(dirFile->HighlightedPath());
        // An unchecked box writes nothing; the flag is then false because the export dialog reset
        // it before opening the picker.
        if (chkFile->isChecked())
            exporter_->mbSaveStructure = true;
        accept();
        break;
    case 1:
        reject();
        break;
    case 2: {
        frmDir dialog(this, dirFile);
        dialog.SetParentFolder(dirFile->HighlightedPath());
        // The result is not needed: on success the dialog has already moved dirFile to the new
        // folder, and the picker stays open for OK.
        dialog.exec();
        break;
    }
    default:
        break;
    }
}
