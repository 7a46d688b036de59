/*
 * Shows the list of scanners and makes the user's pick the program's scanner, and gives scan
 * dialogs two checks to run before scanning. The constructor builds the controls and fills the
 * list; OK stores the selected name and then updates gsDeviceName. Closing passes through done,
 * which writes the result into the opener's flag, and ChooseScannerIfNone reads that flag once
 * exec returns.
 */
#include "frmSelScan.h"

#include "ScanNodes.h"
#include "core/DialogControls.h"
#include "core/DialogServices.h"
#include "core/Globals.h"
#include "core/HandlerGuard.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/Scanner.h"
#include "platform/Twips.h"
#include "scanning/ScanSettings.h"

#include <QLabel>
#include <QListWidget>

frmSelScan::frmSelScan(QWidget *parent) : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmSelScan"));
    setWindowTitle(QStringLiteral("Select scanner"));
    setFixedSize(TwipsToPixels(4680), TwipsToPixels(3780));
    setFont(SansSerifFont(9.75));

    lblSelScan = AddLabel(this, QStringLiteral("lblSelScan"), QStringLiteral("Select a TWAIN device"), 270, 150,
                          3600, 285);
    lblSelScan->setFont(SansSerifFont(9.75, true));
    lstSelScan = new QListWidget(this);
    lstSelScan->setObjectName(QStringLiteral("lstSelScan"));
    PlaceInTwips(lstSelScan, 270, 555, 4140, 2430);
    // Enter or a double click on an entry chooses it, selected or only focused; Enter then
    // goes on to OK.
    connect(lstSelScan, &QListWidget::itemActivated, this,
            Guarded([](QListWidgetItem *entry) { entry->setSelected(true); }));
    // The scanner object must exist before Form_Load runs, because the list is filled from its
    // source names.
    Twain1 = new Scanner(this);
    cmdSelScan = AddOkCancelClose(QStringLiteral("cmdSelScan"), {3150, 3180}, {1800, 3180}, {4230, 60},
                                  [this](int index) { cmdSelScan_Click(index); });

    Form_Load();
}

void frmSelScan::Form_Load()
{
    CenterForm(this);
    SetBackgroundColour(this, QColor(182, 203, 224));
    FillDeviceList();
    ShapeDialogWindow();
}

void frmSelScan::FillDeviceList()
{
    try {
        lstSelScan->addItems(Twain1->SourceNames());
    } catch (const ScannerError &error) {
        ReportError(error.number, QStringLiteral("Failed to retrive TWAIN devices."));
        RefuseToOpen();
    }
    // With no current row, pressing OK without a pick brings the message in StoreChosenDevice
    // instead of taking the first device.
    lstSelScan->setCurrentRow(-1);
}

void frmSelScan::cmdSelScan_Click(int index)
{
    switch (index) {
    case 0:
        StoreChosenDevice();
        break;
    case 1:
    case 2:
        reject();
        break;
    default:
        break;
    }
}

void frmSelScan::StoreChosenDevice()
{
    const QListWidgetItem *chosen = lstSelScan->currentItem();
    // An entry can be current without being selected, so having a current item is not enough.
    if (!chosen || !chosen->isSelected()) {
        MsgBox(QStringLiteral("Please select a TWAIN device."), MsgIcon::Information);
        lstSelScan->setFocus();
        return;
    }
    try {
        StoreDeviceName(chosen->text());
    } catch (const DbError &error) {
        // The program keeps the scanner it had; the user may try again or cancel.
        ReportError(error.number, QStringLiteral("Failed to store the selected TWAIN device."));
        return;
    }
    // Reached only once storing has succeeded; on a DbError the method has already returned with
    // the dialog still open.
    gsDeviceName = chosen->text();
    accept();
}

// Both accept and reject end here, so Cancel writes false just as OK writes true. The flag is set
// before the base class ends the dialog.
void frmSelScan::done(int result)
{
    // Opened from the File menu, the dialog answers nobody.
    if (mbFromDocScreen && mbScanDocs)
        *mbScanDocs = result == QDialog::Accepted;
    SkinnedDialog::done(result);
}

bool ChooseScannerIfNone(QWidget *opener, bool &mbScanDocs)
{
    if (!gsDeviceName.trimmed().isEmpty())
        return true;
    frmSelScan selectScanner(opener);
    selectScanner.mbFromDocScreen = true;
    selectScanner.mbScanDocs = &mbScanDocs;
    selectScanner.exec();
    if (!mbScanDocs)
        return false;
    // The flag has served as the dialog's answer and is cleared for the opener. The name is then
    // tested again, since a blank one still counts as no scanner.
    mbScanDocs = false;
    return !gsDeviceName.trimmed().isEmpty();
}

bool ScannerFound(Scanner &scanner)
{
    try {
        if (scanner.SourceCount() > 0)
            return true;
        MsgBox(QStringLiteral("Cannot scan since a twain compliant scanner was not found."), MsgIcon::Information);
    } catch (const ScannerError &error) {
        ReportError(error.number, kScanFailed);
    }
    // Reached both when there is no source and after a ScannerError has been reported.
    return false;
}
