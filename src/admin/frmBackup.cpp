/*
 * The same dialog either packs the data folder into an archive or restores it from one, and the
 * caption of the first button decides which at each click. Construction leaves it in backup mode
 * with a suggested path, and an opener that wants a restore calls SetRestoreMode before showing
 * it. Browsing fills the path box, and the backup or restore then takes its path from there. A
 * backup that was not stopped closes the dialog, while a restore that returns leaves it open.
 */
#include "frmBackup.h"

#include "Backup.h"
#include "Restore.h"
#include "core/DialogControls.h"
#include "core/DialogServices.h"
#include "core/HandlerGuard.h"
#include "platform/AppFolder.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/Twips.h"
#include "views/MainWindowHub.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {
// This caption doubles as the mode flag: SetRestoreMode writes it and IsRestoreMode compares
// against it. Giving the button another text in restore mode would turn its next click into a
// backup.
const QString kRestoreCaption = QStringLiteral("&Restore");
}

frmBackup::frmBackup(QWidget *parent) : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup Database"));
    setFixedSize(TwipsToPixels(6285), TwipsToPixels(2700));
    setFont(SansSerifFont(8.25));

    lblBackup[2] = AddLabel(this, QStringLiteral("lblBackup2"), QStringLiteral("Backup Database"), 270, 120, 3000, 285);
    lblBackup[2]->setFont(SansSerifFont(9.75, true));
    lblBackup[1] = AddLabel(this, QStringLiteral("lblBackup1"), QStringLiteral("Backup Current Database:"), 330, 630,
                            3500, 255);
    lblBackup[0] = AddLabel(this, QStringLiteral("lblBackup0"), QStringLiteral("Destination File:"), 330, 1050, 1800,
                            255);
    txtBackup = AddUntypeableBox(this, QStringLiteral("txtBackup"), 330, 1335, 4350, 330);

    cmdBackup[0] = AddPictureButton(QStringLiteral("Backup"), ButtonRole::Confirm, 4815, 2040, 1260, 420);
    cmdBackup[1] = AddPictureButton(QStringLiteral("Cancel"), ButtonRole::Cancel, 3450, 2040, 1260, 420);
    cmdBackup[2] = AddPictureButton(QString(), ButtonRole::Close, 5760, 90, 360, 360);
    cmdBackup[3] = AddPictureButton(QStringLiteral("C&hange"), ButtonRole::Other, 4815, 1290, 1260, 420);
    for (int i = 0; i < 4; ++i) {
        cmdBackup[i]->setObjectName(QStringLiteral("cmdBackup%1").arg(i));
        // The index is captured by value, so each button keeps its own number after the loop has
        // ended.
        connect(cmdBackup[i], &PictureButton::clicked, this, Guarded([this, i] { cmdBackup_Click(i); }));
    }
    SetTabOrder({txtBackup, cmdBackup[3], cmdBackup[1], cmdBackup[0]});
    // Enter runs the backup or restore; without a default, Change, the first button Tab
    // meets, would take it.
    cmdBackup[0]->setDefault(true);

    Form_Load();
}

// Runs from the constructor, so the suggested backup path is in place before SetRestoreMode can
// clear it. Calling it again in restore mode would put that backup path back into the box.
void frmBackup::Form_Load()
{
    CenterForm(this);
    txtBackup->setText(DefaultBackupPath());
    ShapeDialogWindow();
}

void frmBackup::SetRestoreMode()
{
    setWindowTitle(QStringLiteral("Restore database"));
    lblBackup[2]->setText(QStringLiteral("Restore database"));
    lblBackup[1]->setText(QStringLiteral("Restore database from a file"));
    lblBackup[0]->setText(QStringLiteral("Filename:"));
    cmdBackup[0]->setText(kRestoreCaption);
    cmdBackup[3]->setText(QStringLiteral("&Open"));
    txtBackup->clear();
    // Comes last because it has to work on the new texts, whose lengths differ from those the
    // labels were created with.
    FitCaptionsToText();
}

bool frmBackup::IsRestoreMode() const { return cmdBackup[0]->text() == kRestoreCaption; }

void frmBackup::cmdBackup_Click(int index)
{
    switch (index) {
    case 0: {
        // The object lives to the end of this case block and so spans the whole backup or restore.
        const WaitCursor hourglass;
        if (IsRestoreMode())
            RestoreDatabase();
        else
            BackupDatabase();
        break;
    }
    case 1:
    case 2:
        reject();
        break;
    case 3:
        Browse();
        break;
    default:
        break;
    }
}

void frmBackup::Browse()
{
    QFileDialog chooser(this);
    chooser.setObjectName(QStringLiteral("cdlgFile"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    if (IsRestoreMode()) {
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        // A missing name is answered below, in the program's own words.
        chooser.setFileMode(QFileDialog::AnyFile);
        chooser.setNameFilter(QStringLiteral("Vobix backup (*.vxb)"));
    } else {
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        // The backup asks its own overwrite question.
        chooser.setOption(QFileDialog::DontConfirmOverwrite);
        const QFileInfo suggested(DefaultBackupPath());
        chooser.setDirectory(suggested.absolutePath());
        chooser.selectFile(suggested.fileName());
    }
    // A cancelled browse leaves the path box as it was.
    if (chooser.exec() != QDialog::Accepted)
        return;
    // An empty selection yields an empty string here instead of an out-of-range access, so the
    // next test covers both cases.
    QString chosen = chooser.selectedFiles().value(0);
    if (chosen.isEmpty())
        return;
    // A bare name is placed in the program folder: "a.vxb" becomes AppFolder() followed by
    // "/a.vxb". Qt writes its paths with forward slashes, so testing for that one character is
    // enough.
    if (!chosen.contains(u'/'))
        chosen = AppFolder() + u'/' + chosen;
    // A backup target need not exist yet and is shown with the archive extension applied. A
    // restore source goes into the box only if it exists; otherwise the box keeps its earlier
    // text.
    if (!IsRestoreMode()) {
        txtBackup->setText(WithArchiveExtension(chosen));
    } else if (QFileInfo::exists(chosen)) {
        txtBackup->setText(chosen);
    } else {
        MsgBox(MissingArchiveText(chosen), MsgIcon::Information);
    }
}

void frmBackup::BackupDatabase()
{
    QString path = txtBackup->text();
    // The leading :: selects the free function; without it the name would find this member. The
    // main window is looked up when the callback runs, and without one the relisting is skipped.
    const BackupOutcome outcome = ::BackupDatabase(path, [] {
        if (MainWindowHub *main = MainHub())
            main->RelistGrids();
    });
    txtBackup->setText(path);
    // A stopped backup keeps the dialog open with its path, ready for another try.
    if (outcome != BackupOutcome::Stopped)
        accept();
}

void frmBackup::RestoreDatabase()
{
    // Only a refusal, a No or a failed swap comes back: the dialog stays open for another try.
    RestoreDatabaseWhenAgreed(txtBackup->text());
}
