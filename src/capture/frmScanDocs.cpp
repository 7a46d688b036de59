/*
 * Runs the scan workstation: settings on the left, a preview on the right, and pages filed either
 * as a document or in the holding area. OpenToScan builds the dialog, loads the stored settings
 * over the initial ones and shows it modally. The Scan button hands the settings to the scanner
 * and the preview, acquires, and lets FinishScan complete the run, while each page arrives through
 * imgScan1_ImageAcquired. Save asks for folder and properties in frmInternetSave, then files what
 * the preview holds. imgViewTag turns "1" once a page has arrived, and mbImageHandled tells
 * whether that image still needs the question about saving.
 */
#include "frmScanDocs.h"

#include "frmSelScan.h"
#include "ScanNodes.h"
#include "admin/frmSettings.h"
#include "core/Artwork.h"
#include "core/DialogControls.h"
#include "core/DialogKeyboard.h"
#include "core/DialogServices.h"
#include "core/Documents.h"
#include "core/Globals.h"
#include "core/HandlerGuard.h"
#include "core/NodeKeys.h"
#include "core/Text.h"
#include "core/UnlockGate.h"
#include "intake/frmInternetSave.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/ImageControl.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/Scanner.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"
#include "scanning/ScanFiling.h"
#include "scanning/ScanSettingControls.h"
#include "scanning/ScanSettings.h"
#include "views/MainWindowHub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include <cmath>

namespace {
const QColor kPanelColour(182, 203, 224);
// Relative to DataFolder(). The page handler writes multi-page scans here and FinishScan loads
// them back, so both must use this one name.
const QString &kWorkFile = kScanWorkFiles[0];
// As a list reports a position it does not hold.
constexpr int kNoFileType = 380;
constexpr int kLongestDescription = 64000;
// Stands for "no limit" in practice. The page handler also relies on it being at least 2 to
// recognise a feeder scan.
constexpr int kManyPages = 10000;
// Twips. The panel is 4080 wide, so 120 + 3840 leaves 120 free at the right; inside a frame, 120 +
// 3600 leaves the same margin.
constexpr int kFrameLeft = 120;
constexpr int kFrameWidth = 3840;
constexpr int kInFrameWidth = 3600;

// `top` and `height` are twips within the panel. The panel owns the frame, and the frame owns what
// is later put into it.
QGroupBox *AddFrame(QWidget *panel, int index, const QString &title, int top, int height)
{
    auto *frame = new QGroupBox(title, panel);
    frame->setObjectName(QStringLiteral("fraSettings%1").arg(index));
    PlaceInTwips(frame, kFrameLeft, top, kFrameWidth, height);
    return frame;
}

// `index` is the list's own number, which is not always the frame's: list 3 sits in frame 4 and
// list 2 in frame 3. The entries keep the order of ScanListEntries, because the rest of the dialog
// works with positions, not texts.
QComboBox *AddList(QGroupBox *frame, int index, ScanList list)
{
    auto *combo = new QComboBox(frame);
    combo->setObjectName(QStringLiteral("cboScanDocs%1").arg(index));
    combo->setEditable(false);
    combo->addItems(ScanListEntries(list));
    PlaceInTwips(combo, 120, 300, kInFrameWidth, 330);
    return combo;
}

// The range has to be set before the value: a new slider ends at 99, so a starting resolution of
// 100 would be cut to 99. No handler is connected yet, so the starting value triggers nothing.
QSlider *AddSlider(QGroupBox *frame, int index, int maximum, int designed)
{
    auto *slider = new QSlider(Qt::Horizontal, frame);
    slider->setObjectName(QStringLiteral("sldrScanDocs%1").arg(index));
    slider->setRange(0, maximum);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(50);
    slider->setPageStep(10);
    slider->setValue(designed);
    PlaceInTwips(slider, 120, 300, 2880, 450);
    return slider;
}
}

// Builds every control first and calls Form_Load last, since that colours, dates and fills them.
// The key and the stored settings come afterwards, from OpenToScan.
frmScanDocs::frmScanDocs(QWidget *parent) : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmScanDocs"));
    setFixedSize(TwipsToPixels(11880), TwipsToPixels(8505));
    setFont(SansSerifFont(9.75));

    lblScan[10] = AddLabel(this, QStringLiteral("lblScan10"), QString(), 240, 135, 6000, 300);
    lblScan[10]->setFont(SansSerifFont(9.75, true));
    lblScan[8] = AddLabel(this, QStringLiteral("lblScan8"), QString(), 240, 585, 4000, 300);
    lblScan[8]->setFont(SansSerifFont(9.75, true));
    SetWhiteCaption(lblScan[8]);

    BuildPanel();

    imgView = new ImageControl(this);
    imgView->setObjectName(QStringLiteral("imgView"));
    PlaceInTwips(imgView, 4380, 900, 7350, 6930);
    // The preview zooms and scrolls, and a drag on it selects a region.
    imgView->SetDisplay(true);
    imgView->SetRectSelection(true);
    connect(imgView, &ImageControl::RegionSelected, this, Guarded(this, &frmScanDocs::imgView_RegionSelected));
    imgScan1 = new Scanner(this);
    connect(imgScan1, &Scanner::ImageAcquired, this, Guarded(this, &frmScanDocs::imgScan1_ImageAcquired));

    // The document properties the save-document step fills; never shown here.
    for (int i = 0; i < 6; ++i) {
        // These hidden boxes, the date and the lock box carry the save dialog's answer from
        // TakeSaveAnswer to ScannedProperties. Their order is that of the answer's texts.
        txtScanDocs[i] = new QLineEdit(this);
        txtScanDocs[i]->setObjectName(QStringLiteral("txtScanDocs%1").arg(i));
        // The dialog's boxes set the limits; a line edit would cut a long description at 32,767.
        txtScanDocs[i]->setMaxLength(kLongestDescription);
        txtScanDocs[i]->hide();
    }
    dtpScanDocs[0] = new QDateEdit(this);
    dtpScanDocs[0]->setObjectName(QStringLiteral("dtpScanDocs0"));
    dtpScanDocs[0]->hide();
    chkScanDocs[1] = new QCheckBox(QStringLiteral("Lock:"), this);
    chkScanDocs[1]->setObjectName(QStringLiteral("chkScanDocs1"));
    chkScanDocs[1]->hide();

    const int high = 420, wide = 1260;
    // Save ends at 10470 + 1260 = 11730, flush with the preview's right edge at 4380 + 7350. The
    // buttons to its left follow in steps of 1380, a width plus a gap of 120.
    cmdScan[0] = AddPictureButton(QStringLiteral("Save"), ButtonRole::Confirm, 10470, 7965, wide, high);
    cmdScan[1] = AddPictureButton(QStringLiteral("Cancel"), ButtonRole::Cancel, 9090, 7965, wide, high);
    cmdScan[2] = AddPictureButton(QString(), ButtonRole::Close, 11460, 60, 360, 360);
    cmdScan[3] = AddPictureButton(QStringLiteral("&Settings"), ButtonRole::Other, 7710, 7965, wide, high);
    cmdScan[4] = AddPictureButton(QStringLiteral("S&can"), ButtonRole::Other, 1530, 7965, wide, high);
    for (int i = 0; i < 5; ++i) {
        cmdScan[i]->setObjectName(QStringLiteral("cmdScan%1").arg(i));
        connect(cmdScan[i], &PictureButton::clicked, this, Guarded([this, i] { cmdScan_Click(i); }));
    }
    // The workstation carries the settings command, but never shows it.
    cmdScan[3]->hide();
    SetTabOrder({imgView, cmdScan[4], cmdScan[3], cmdScan[1], cmdScan[0]});
    // Enter in a setting or on the preview starts no scan.
    EnterPressesOnlyAFocusedButton(this);

    Form_Load();
}

// Stacks the frames with gaps of 60 twips, for example 120 + 750 + 60 = 930, so a changed height
// moves every top below it. The frame, list, slider and label numbers run independently;
// Controls() is where they are brought together.
void frmScanDocs::BuildPanel()
{
    picCreate = new QLabel(this);
    picCreate->setObjectName(QStringLiteral("picCreate0"));
    PlaceInTwips(picCreate, 120, 900, 4080, 6930);
    picCreate->setPixmap(DialogPanelPicture(picCreate->size()));

    fraSettings[0] = AddFrame(picCreate, 0, QStringLiteral("Object Type"), 120, 750);
    cboScanDocs[0] = AddList(fraSettings[0], 0, ScanList::ObjectType);
    fraSettings[1] = AddFrame(picCreate, 1, QStringLiteral("About Colors"), 930, 750);
    cboScanDocs[1] = AddList(fraSettings[1], 1, ScanList::Colours);
    fraSettings[4] = AddFrame(picCreate, 4, QStringLiteral("File Type"), 1740, 750);
    cboScanDocs[3] = AddList(fraSettings[4], 3, ScanList::FileType);
    fraSettings[3] = AddFrame(picCreate, 3, QStringLiteral("Compression Type"), 2550, 750);
    cboScanDocs[2] = AddList(fraSettings[3], 2, ScanList::Compression);

    fraSettings[2] = AddFrame(picCreate, 2, QStringLiteral("Scanning resolution (dpi)"), 3360, 900);
    sldrScanDocs[0] = AddSlider(fraSettings[2], 0, kMaxResolution, 100);
    lblScanDocs[0] = AddLabel(fraSettings[2], QStringLiteral("lblScanDocs0"), QStringLiteral("dpi"), 3120, 390, 600, 285);
    fraSettings[5] = AddFrame(picCreate, 5, QStringLiteral("Quality"), 4320, 900);
    sldrScanDocs[2] = AddSlider(fraSettings[5], 2, kMaxQuality, 99);
    lblScanDocs[8] = AddLabel(fraSettings[5], QStringLiteral("lblScanDocs8"), QStringLiteral("dpi"), 3120, 390, 600, 285);

    fraSettings[6] = AddFrame(picCreate, 6, QStringLiteral("Page Type"), 5280, 690);
    // Both options share the frame as parent, which is what makes them exclude each other.
    optScanDocs[6] = new QRadioButton(QStringLiteral("Single Page"), fraSettings[6]);
    optScanDocs[6]->setObjectName(QStringLiteral("optScanDocs6"));
    PlaceInTwips(optScanDocs[6], 120, 300, 1700, 300);
    optScanDocs[7] = new QRadioButton(QStringLiteral("Multi-page"), fraSettings[6]);
    optScanDocs[7]->setObjectName(QStringLiteral("optScanDocs7"));
    PlaceInTwips(optScanDocs[7], 2040, 300, 1700, 300);

    chkScanDocs[0] = new QCheckBox(QStringLiteral("Remind Me Later"), picCreate);
    chkScanDocs[0]->setObjectName(QStringLiteral("chkScanDocs0"));
    // The box stands at the right of its text.
    chkScanDocs[0]->setLayoutDirection(Qt::RightToLeft);
    PlaceInTwips(chkScanDocs[0], kFrameLeft, 6120, 2400, 330);

    // `activated` comes only from a choice by the user, whereas the sliders' `valueChanged` below
    // also fires when code moves them, so their labels follow presets and loaded settings too.
    for (int i = 0; i < 4; ++i)
        connect(cboScanDocs[i], &QComboBox::activated, this, Guarded([this, i] { cboScanDocs_Click(i); }));
    for (int i : {0, 2})
        connect(sldrScanDocs[i], &QSlider::valueChanged, this, Guarded([this, i] { sldrScanDocs_Click(i); }));
}

// Returns only when the dialog has closed. The key merely preselects a folder in the save dialog;
// the folder chosen there replaces it.
void frmScanDocs::OpenToScan(const QString &selectedKey)
{
    frmScanDocs workstation(MainWindowWidget());
    workstation.miCrType = 4;
    workstation.msKey = selectedKey;
    workstation.setWindowTitle(QStringLiteral("Scan Document(s)"));
    workstation.lblScan[10]->setText(QStringLiteral("Scan Document(s)"));
    workstation.lblScan[8]->setText(QStringLiteral("Scanner/Image Properties:"));
    workstation.SetNewItemToScan();
    workstation.exec();
}

void frmScanDocs::Form_Load()
{
    CenterForm(this);
    for (QWidget *control : std::initializer_list<QWidget *>{optScanDocs[6], optScanDocs[7], chkScanDocs[0],
                                                             chkScanDocs[1], imgView}) {
        SetBackgroundColour(control, kPanelColour);
    }
    dtpScanDocs[0]->setDate(QDate::currentDate());
    FillScanSettingLists();
    // "0" means no page has arrived yet; both Save and the question before a new scan test for
    // "1".
    imgViewTag = QStringLiteral("0");
    mbImageHandled = false;
    ShapeDialogWindow();
}

// Gives the lists their first choices, which stay in force when no settings are stored. The flag
// keeps cboScanDocs_Click from applying a preset meanwhile.
void frmScanDocs::FillScanSettingLists()
{
    mbLoadingSettings = true;
    ShowInitialListChoices(Controls());
    mbLoadingSettings = false;
}

// Shows the stored settings over the initial choices. A database error is reported and the dialog
// refuses to open; an empty result is no error and leaves the initial choices standing.
void frmScanDocs::SetNewItemToScan()
{
    std::optional<ScanSettings> settings;
    try {
        settings = ReadCurrentScanSettings();
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to retrieve the properties."));
        RefuseToOpen();
        return;
    }
    if (!settings)
        return;
    mbLoadingSettings = true;
    ShowScanSettings(Controls(), *settings);
    mbLoadingSettings = false;
}

// Hands the shared setting functions this dialog's controls by role. Sliders 0 and 2 become
// positions 0 and 1, and each must stand at the same position as its label and frame: resolution
// first, quality second.
ScanSettingControls frmScanDocs::Controls() const
{
    return {{cboScanDocs[0], cboScanDocs[1], cboScanDocs[2], cboScanDocs[3]},
            {sldrScanDocs[0], sldrScanDocs[2]},
            {lblScanDocs[0], lblScanDocs[8]},
            {fraSettings[2], fraSettings[5]},
            {optScanDocs[6], optScanDocs[7]}};
}

void frmScanDocs::cboScanDocs_Click(int index)
{
    // Only the object type sets the others, so presets never cascade.
    if (mbLoadingSettings || index != 0 || cboScanDocs[0]->currentIndex() < 0)
        return;
    ApplyObjectTypePreset(Controls());
}

void frmScanDocs::sldrScanDocs_Click(int index)
{
    // Halving turns the slider's number into its position in Controls(): 0 stays 0, and 2, the
    // quality slider, becomes 1.
    if (index == 0 || index == 2)
        RefreshSliderLabel(Controls(), index / 2);
}

// True lets the scan go on. The answer depends on file type, page type and Remind Me Later
// together, so it is asked at the moment of scanning and not when one of them changes.
bool frmScanDocs::CheckMultiPageFileType()
{
    if (!RefusesMultiPageJpeg(cboScanDocs[3]->currentIndex(), optScanDocs[7]->isChecked(),
                              chkScanDocs[0]->isChecked()))
        return true;
    MsgBox(QStringLiteral("Cannot scan multiple pages in to JPEG file. Select TIFF file format."),
           MsgIcon::Information);
    return false;
}

void frmScanDocs::cmdScan_Click(int index)
{
    switch (index) {
    case 1:
    case 2:
        // Cancel and the close box leave at once, without asking about an unsaved image.
        reject();
        break;
    case 0:
        SaveButton();
        break;
    case 4:
        ScanButton();
        break;
    case 3:
        frmSettings::Open();
        break;
    default:
        break;
    }
}

// Files the previewed image once the save dialog has given an answer; closing that dialog without
// one files nothing. Remind Me Later decides between the holding area and a document.
void frmScanDocs::SaveButton()
{
    // Nothing was scanned since the workstation opened, or a Remind Me Later scan has
    // filed its pages into the holding area already and emptied the preview.
    if (imgViewTag != u"1" || !imgView->HasImage())
        return;
    frmInternetSave saveDialog(this);
    saveDialog.bFromScanDocs = true;
    saveDialog.lblImport[2]->setText(QStringLiteral("Save Scanned Document(s)"));
    saveDialog.lblImport[0]->setText(QStringLiteral("Document Properties"));
    saveDialog.ptrvwImport[0]->SelectNode(msKey);
    saveDialog.exec();
    if (saveDialog.ScanAnswer) {
        TakeSaveAnswer(*saveDialog.ScanAnswer);
        // Checked here because both save methods return silently without an extension; this is
        // where the user gets to know.
        if (ScanFileExtension(cboScanDocs[3]->currentIndex(), PreviewIsWorkFile()).isEmpty())
            // No file type gives no name to file under: nothing is written.
            ReportError(kNoFileType, kScanFailed);
        else if (chkScanDocs[0]->isChecked())
            SaveImageToOnHold();
        else
            SaveImageAsDocument();
    }
    // Set with or without an answer, so the next scan does not ask about this image again. The
    // next page to arrive clears it.
    mbImageHandled = true;
}

// Must run before either save method: it replaces msKey with the chosen folder and fills the
// hidden controls they read. The answer must not hold more texts than there are boxes.
void frmScanDocs::TakeSaveAnswer(const ScanSaveAnswer &answer)
{
    msKey = answer.folderKey;
    for (std::size_t box = 0; box < answer.texts.size(); ++box)
        txtScanDocs[box]->setText(answer.texts[box]);
    dtpScanDocs[0]->setDate(answer.date);
    chkScanDocs[1]->setChecked(answer.locked);
}

// The question comes first, because the first page of a new scan replaces the preview. It is asked
// only for an image that arrived and has not been through Save or a Remind Me Later scan.
void frmScanDocs::ScanButton()
{
    if (imgViewTag == u"1" && !mbImageHandled &&
        MsgBox(QStringLiteral("Do you want to save the scanned image?"), MsgIcon::Exclamation, MsgButtons::YesNo,
               MsgResult::Yes, QStringLiteral("Confirmation")) == MsgResult::Yes)
        cmdScan_Click(0);
    if (!CheckMultiPageFileType())
        return;
    if (ScannerFound(*imgScan1))
        ScanDocuments();
}

// Needs a chosen source before anything is handed over; without one it leaves quietly. A scanner
// error is reported and skips FinishScan, so the preview keeps the last page that arrived.
void frmScanDocs::ScanDocuments()
{
    const WaitCursor hourglass;
    mbScanDocs = false;
    if (!ChooseScannerIfNone(this, mbScanDocs))
        return;
    try {
        imgScan1->SelectSource(gsDeviceName);
        LetPendingMessagesRun();
        HandOverSettings();
        // Reset before Acquire, since the page handler counts upwards while it runs and FinishScan
        // judges by the count whether this scan brought anything.
        miPagesAcquired = 0;
        imgScan1->Acquire(false);
        LetPendingMessagesRun();
    } catch (const ScannerError &error) {
        ReportError(error.number, kScanFailed);
        return;
    }
    FinishScan();
}

// Resolution, colours and page limits go to the scanner; compression and quality go to the
// preview, whose SaveSettings are used when the image is written or filed. Has to run before
// Acquire.
void frmScanDocs::HandOverSettings()
{
    imgScan1->SetResolution(sldrScanDocs[0]->value());
    // A list without a selection leaves its setting as it was.
    if (cboScanDocs[1]->currentIndex() >= 0)
        imgScan1->SetPixelType(cboScanDocs[1]->currentIndex());
    if (cboScanDocs[2]->currentIndex() >= 0)
        imgView->SaveSettings.compression = CompressionOfPosition(cboScanDocs[2]->currentIndex());
    imgView->SaveSettings.quality = sldrScanDocs[2]->value();
    if (optScanDocs[6]->isChecked()) {
        imgScan1->SetMaxPages(1);
        imgScan1->SetMultiPage(false);
        imgView->MultiPageSave = false;
    } else {
        imgScan1->SetMaxPages(kManyPages);
        imgScan1->SetMultiPage(true);
        imgView->MultiPageSave = true;
        // Each multi-page scan starts its work file afresh.
        RemoveScanWorkFiles();
    }
    // Remind Me Later takes whatever the feeder holds.
    if (chkScanDocs[0]->isChecked()) {
        // Lifts the limit of one page set above for Single Page, but leaves MultiPageSave false,
        // so each page becomes a held image of its own. With Multi-page chosen it changes nothing.
        imgScan1->SetMaxPages(kManyPages);
        imgScan1->SetMultiPage(true);
    }
}

// Completes a scan after the last page. Multi-page scans are held here as one item; single pages
// under Remind Me Later were already held one by one as they arrived.
void frmScanDocs::FinishScan()
{
    const bool remindMeLater = chkScanDocs[0]->isChecked();
    if (optScanDocs[7]->isChecked()) {
        const QString workFile = DataFolder() + kWorkFile;
        if (miPagesAcquired > 0 && QFileInfo::exists(workFile)) {
            // Until now the preview held just the last page. Loading the work file gives it a name
            // and all pages, which PreviewIsWorkFile and PreviewPages go by.
            imgView->SetFileName(workFile);
            FitPreviewToWidth(std::nearbyint(PreviewWidth()));
        }
        // Only this acquisition's pages are held: a scan that brought none files nothing.
        if (remindMeLater && miPagesAcquired > 0)
            SaveImageToOnHold();
    }
    if (remindMeLater) {
        mbImageHandled = true;
        EmptyPreview();
    }
}

// Only the codes 1 and 0 with a real page count; anything else is ignored. The page is shown
// first, because both saving and holding take it from the preview.
void frmScanDocs::imgScan1_ImageAcquired(int first, int second, const QImage &page)
{
    if (first != 1 || second != 0 || page.isNull())
        return;
    ++miPagesAcquired;
    const double previewWidth = std::nearbyint(PreviewWidth());
    ImageFileContent scanned;
    scanned.pages.push_back(page);
    // The empty name marks a page straight from the scanner, so PreviewIsWorkFile stays false and
    // only this page is filed.
    imgView->SetDocument(QString(), std::move(scanned));
    FitPreviewToWidth(previewWidth);
    imgView->Refresh();
    LetPendingMessagesRun();
    // Single Page with Remind Me Later arrives here with a limit of 10000 and is held at once;
    // Multi-page goes to the work file. A plain single page has a limit of 1, takes neither way
    // and waits in the preview for Save.
    if (imgScan1->MultiPage() && imgScan1->MaxPages() >= 2) {
        if (optScanDocs[6]->isChecked())
            SaveImageToOnHold();
        else if (const ImageWriteResult written = imgView->Save(DataFolder() + kWorkFile); !written.ok())
            ReportError(written.error, kScanFailed, written.reason, MsgIcon::Critical);
    } else if (chkScanDocs[0]->isChecked() && imgScan1->MultiPage()) {
        imgView->Refresh();
        SaveImageToOnHold();
    }
    // A new page makes the question about saving due again; after a Remind Me Later scan
    // FinishScan settles it.
    imgViewTag = QStringLiteral("1");
    mbImageHandled = false;
}

// Offers to cut the preview down to the dragged region. A drag of 1 or less in either direction
// counts as a click and only repaints.
void frmScanDocs::imgView_RegionSelected(double left, double top, double right, double bottom)
{
    if (right - left > 1 && bottom - top > 1) {
        if (MsgBox(QStringLiteral("Do you want to extract selected region?"), MsgIcon::Exclamation, MsgButtons::YesNo,
                   MsgResult::Yes, QStringLiteral("Confirmation")) != MsgResult::Yes)
            return;
        // QRect includes its second corner, hence the -1. A drag from 10.4 to 50.6 rounds to 10
        // and 51, giving columns 10 to 50, 41 wide. The intersection drops whatever was dragged
        // beyond the image.
        const QRect region(QPoint(int(std::nearbyint(left)), int(std::nearbyint(top))),
                           QPoint(int(std::nearbyint(right)) - 1, int(std::nearbyint(bottom)) - 1));
        imgView->SetSourceRect(region.intersected(imgView->Image().rect()));
        imgView->SetPageImage(imgView->PageImage());
        FitPreviewToWidth(PreviewWidth());
    }
    imgView->Refresh();
}

// In units of 15 twips, which is one pixel at 96 dpi, so the result does not depend on the
// screen's scaling: the designed 7350 twips give about 490.
double frmScanDocs::PreviewWidth() const { return PixelsToTwips(imgView->width()) / 15.0; }

// Only ever shrinks: an image no wider than the preview keeps its zoom, and a width of 0 is caught
// before the division. At 490 for an image 1700 wide, 28.8 less 1 gives about 27.8 percent; the
// point taken off keeps the page just inside the preview.
void frmScanDocs::FitPreviewToWidth(double previewWidth)
{
    const int imageWidth = imgView->ImageWidth();
    if (imageWidth <= 0 || previewWidth >= imageWidth)
        return;
    imgView->SetZoomMode(ImageControl::ZoomByPercent);
    imgView->SetZoom(previewWidth / imageWidth * 100 - 1);
    imgView->Refresh();
}

// imgViewTag stays "1" after this; it is the missing image that then stops SaveButton.
void frmScanDocs::EmptyPreview()
{
    imgView->SetFileName(QString());
    imgView->Refresh();
}

// Both conditions matter: a fresh page has no name, and a work file of one page is treated as a
// plain image. The answer also goes into the choice of file extension.
bool frmScanDocs::PreviewIsWorkFile() const { return !imgView->FileName().isEmpty() && imgView->PageCount() > 1; }

// Image() gives the current page only, so a work file is paged through from start to end.
// Afterwards the first page is shown again and refitted, as the user had it.
std::vector<QImage> frmScanDocs::PreviewPages()
{
    if (!PreviewIsWorkFile())
        return {imgView->Image()};
    std::vector<QImage> pages;
    for (int page = 0; page < imgView->PageCount(); ++page) {
        imgView->SetCurrentPage(page);
        pages.push_back(imgView->Image());
    }
    imgView->SetCurrentPage(0);
    FitPreviewToWidth(std::nearbyint(PreviewWidth()));
    return pages;
}

DocumentProperties frmScanDocs::ScannedProperties() const
{
    return PropertiesOf(txtScanDocs, dtpScanDocs[0]->date(), chkScanDocs[1]->isChecked());
}

// Files the preview under msKey with the properties from the save dialog, then shows the new
// document in the main window. Without an id nothing was filed, so no node is shown and no success
// reported.
void frmScanDocs::SaveImageAsDocument()
{
    const QString extension = ScanFileExtension(cboScanDocs[3]->currentIndex(), PreviewIsWorkFile());
    if (extension.isEmpty() || !imgView->HasImage())
        return;
    const std::optional<QString> documentId = FileScannedDocumentReported(
        PreviewPages(), extension, imgView->SaveSettings, NodeKey::Id(msKey), ScannedProperties());
    if (!documentId)
        return;
    // Filed: from here on a failure costs the document neither its row nor its file.
    const MainWindowHub *main = MainHub();
    // The folder was picked behind the save dialog's own password gate, so the locks on its
    // way are open for this session in the main window too; the listing asks no second time.
    ShowScannedDocumentNode(msKey, *documentId, txtScanDocs[0]->text(), chkScanDocs[1]->isChecked(),
                            [main](QTreeWidgetItem *node) {
                                UnlockWay(node, [main](const QString &key) {
                                    return main->NodePictures().Unlocked(key);
                                });
                            });
    ShowMessage(QStringLiteral("Successfully saved the image."));
}

// Reached from Save, from the page handler for each single page, and from FinishScan once for a
// whole multi-page item. It uses neither msKey nor the document properties: a held image has no
// folder yet.
void frmScanDocs::SaveImageToOnHold()
{
    const QString extension = ScanFileExtension(cboScanDocs[3]->currentIndex(), PreviewIsWorkFile());
    // Without a file type there is no name to file under (only a damaged settings row
    // leaves the list so); nothing is written.
    if (extension.isEmpty() || !imgView->HasImage())
        return;
    const std::optional<HeldImage> held = FileHeldImageReported(PreviewPages(), extension, imgView->SaveSettings);
    if (!held)
        return;
    // The sequence number from the filing identifies the new item, so this can only follow a
    // successful one.
    ShowHeldScanNode(held->seqNum);
    ShowMessage(QStringLiteral("Successfully saved the image into the holding folder."));
}
