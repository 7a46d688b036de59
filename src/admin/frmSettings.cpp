/*
 * Edits the scan defaults, the folder menu option and the captions of the two user fields. A
 * stored row is read into a SystemSettings and copied into the controls; saving gathers the
 * controls into a new one and hands it over to be stored. The scan controls are passed as one
 * bundle to shared helpers that show values, apply presets and refresh the slider labels. While
 * the dialog itself changes the controls, mbFilling keeps presets from overwriting what is being
 * shown.
 */
#include "frmSettings.h"

#include "SystemSettings.h"
#include "core/DialogControls.h"
#include "core/DialogKeyboard.h"
#include "core/DialogServices.h"
#include "core/frmSetPwd.h"
#include "core/HandlerGuard.h"
#include "core/Lookups.h"
#include "core/TextBox.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/Twips.h"
#include "scanning/ScanSettingControls.h"
#include "views/DataGrid.h"
#include "views/MainWindowHub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include <limits>

namespace {
const QColor kPanelColour(182, 203, 224);
// The layout is in twips. The left column ends at 240 + 3840 = 4080, a gap of 240 leads to the
// right one at 4320, and that ends at 8160, which leaves a margin of 240 in the 8400 wide dialog.
// The full width spans both columns and the gap: 3840 + 240 + 3840 = 7920.
constexpr int kLeftColumn = 240;
constexpr int kRightColumn = 4320;
constexpr int kColumnWidth = 3840;
constexpr int kFullWidth = 7920;
constexpr int kButtonTop = 5790;

QGroupBox *AddFrame(QWidget *parent, int index, const QString &title, int left, int top, int width, int height)
{
    auto *frame = new QGroupBox(title, parent);
    frame->setObjectName(QStringLiteral("fraSettings%1").arg(index));
    PlaceInTwips(frame, left, top, width, height);
    SetWhiteCaption(frame);
    return frame;
}
}

frmSettings::frmSettings(QWidget *parent) : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("System Settings"));
    setFixedSize(TwipsToPixels(8400), TwipsToPixels(6420));
    setFont(SansSerifFont(9.75));
    // The controls must exist before Form_Load, which fills and colours them through the member
    // arrays.
    BuildControls();
    Form_Load();
}

void frmSettings::Open()
{
    frmSettings dialog(MainWindowWidget());
    dialog.exec();
}

// The array positions are fixed control numbers with gaps, and a slot without a control stays
// null, such as sldrSettings[1] or cmdSettings[4] to cmdSettings[6]. A loop over a whole array
// would meet those null pointers, so the loops here name the numbers they use.
void frmSettings::BuildControls()
{
    lblTitle = AddLabel(this, QStringLiteral("lblTitle"), QStringLiteral("System Settings"), 270, 105, 3000, 240);
    lblTitle->setFont(SansSerifFont(9.75, true));

    // The rows stand in the order the eye reads them, left before right, because Qt's default tab
    // order follows creation. That is why File Type, number 3, comes before Compression Type,
    // number 2.
    const struct {
        int frame;
        const char *title;
        int list;
        ScanList entries;
        int left;
        int top;
    } lists[] = {{0, "Object Type", 0, ScanList::ObjectType, kLeftColumn, 540},
                 {1, "About Colors", 1, ScanList::Colours, kRightColumn, 540},
                 {3, "File Type", 3, ScanList::FileType, kLeftColumn, 1350},
                 {2, "Compression Type", 2, ScanList::Compression, kRightColumn, 1350}};
    for (const auto &list : lists) {
        fraSettings[list.frame] =
            AddFrame(this, list.frame, QString::fromLatin1(list.title), list.left, list.top, kColumnWidth, 720);
        auto *combo = new QComboBox(fraSettings[list.frame]);
        combo->setObjectName(QStringLiteral("cboSettings%1").arg(list.list));
        PlaceInTwips(combo, 120, 300, 3600, 330);
        cboSettings[list.list] = combo;
        // A copy for the lambda, which outlives this pass of the loop and must not refer to the
        // table row.
        const int index = list.list;
        // Every change, the dialog's own included, reaches the handler; mbFilling keeps
        // the dialog's own from applying a preset.
        connect(combo, &QComboBox::currentIndexChanged, this, Guarded([this, index] { cboSettings_Click(index); }));
    }

    const struct {
        int slider;
        int frame;
        const char *title;
        int maximum;
        int label;
        int left;
    } sliders[] = {{0, 4, "Scanning resolution", kMaxResolution, 0, kLeftColumn},
                   {2, 5, "Quality", kMaxQuality, 8, kRightColumn}};
    for (const auto &row : sliders) {
        QGroupBox *frame = AddFrame(this, row.frame, QString::fromLatin1(row.title), row.left, 2160, kColumnWidth, 960);
        fraSettings[row.frame] = frame;
        auto *slider = new QSlider(Qt::Horizontal, frame);
        slider->setObjectName(QStringLiteral("sldrSettings%1").arg(row.slider));
        slider->setRange(0, row.maximum);
        slider->setTickPosition(QSlider::TicksBelow);
        // A long range gets wider spacing to keep the ticks apart: a maximum of 600, for instance,
        // would have 12 intervals of 50 instead of 60 of 10.
        slider->setTickInterval(row.maximum > 100 ? 50 : 10);
        slider->setPageStep(10);
        PlaceInTwips(slider, 120, 330, 2880, 450);
        sldrSettings[row.slider] = slider;
        lblSettings[row.label] =
            AddLabel(frame, QStringLiteral("lblSettings%1").arg(row.label), QString(), 3120, 420, 600, 285);
        SetWhiteCaption(lblSettings[row.label]);
        const int index = row.slider;
        connect(slider, &QSlider::valueChanged, this, Guarded([this, index] { sldrSettings_Click(index); }));
    }

    fraSettings[6] = AddFrame(this, 6, QStringLiteral("Page Type"), kLeftColumn, 3210, kColumnWidth, 690);
    const char *const pageTypes[] = {"Single Page", "Multi-page"};
    for (int i = 0; i < 2; ++i) {
        // Both buttons have the same frame as parent, which makes Qt treat them as one exclusive
        // group. They take slots 6 and 7 and stand at 120 and 120 + 1860 = 1980.
        optSettings[6 + i] = new QRadioButton(QString::fromLatin1(pageTypes[i]), fraSettings[6]);
        optSettings[6 + i]->setObjectName(QStringLiteral("optSettings%1").arg(6 + i));
        PlaceInTwips(optSettings[6 + i], 120 + 1860 * i, 300, 1700, 300);
    }
    // One page type is always chosen, also when no stored row could be shown.
    optSettings[6]->setChecked(true);

    chkSettings[0] =
        new QCheckBox(QStringLiteral("Provide import into Vobix option from desktop folders' popup menu"), this);
    chkSettings[0]->setObjectName(QStringLiteral("chkSettings0"));
    PlaceInTwips(chkSettings[0], kLeftColumn, 4020, kFullWidth, 300);

    fraSettings[7] = AddFrame(this, 7, QStringLiteral("Renaming Document Fields"), kLeftColumn, 4440, kFullWidth, 1140);
    // Label 1 belongs to box 3 and label 2 to box 4. The first box stops at its fixed length,
    // while the second has in practice no limit of its own.
    const struct {
        int label;
        const char *caption;
        int box;
        int maxLength;
        int top;
    } captions[] = {{1, "Rename 'Field1' To:", 3, kField1CaptionLength, 300},
                    {2, "Rename 'Field2' To:", 4, std::numeric_limits<int>::max(), 690}};
    for (const auto &row : captions) {
        // The extra 45 twips line up the lower edges: a label at 345 with height 285 ends at 630,
        // as does its box at 300 with height 330.
        lblSettings[row.label] = AddLabel(fraSettings[7], QStringLiteral("lblSettings%1").arg(row.label),
                                          QString::fromLatin1(row.caption), 120, row.top + 45, 2200, 285);
        SetWhiteCaption(lblSettings[row.label]);
        auto *box = new TextBox(false, row.maxLength, fraSettings[7]);
        box->setObjectName(QStringLiteral("txtSettings%1").arg(row.box));
        PlaceInTwips(box, 2400, row.top, 5400, 330);
        txtSettings[row.box] = box;
        const int index = row.box;
        connect(box, &TextBox::GotFocus, this, Guarded([this, index] { txtSettings_GotFocus(index); }));
    }

    const int wide = 1260, high = 420;
    cmdSettings[3] = AddPictureButton(QStringLiteral("P&assword"), ButtonRole::Other, kLeftColumn, kButtonTop, wide, high);
    cmdSettings[2] = AddPictureButton(QStringLiteral("S&et Default"), ButtonRole::Other, 1620, kButtonTop, wide, high);
    cmdSettings[1] = AddPictureButton(QStringLiteral("Cancel"), ButtonRole::Cancel, 5520, kButtonTop, wide, high);
    cmdSettings[0] = AddPictureButton(QStringLiteral("&Save"), ButtonRole::Confirm, 6900, kButtonTop, wide, high);
    cmdSettings[7] = AddPictureButton(QString(), ButtonRole::Close, 7980, 30, 360, 360);
    // Only these slots hold a button; the ones between are null and cannot be named or connected.
    for (int i : {0, 1, 2, 3, 7}) {
        cmdSettings[i]->setObjectName(QStringLiteral("cmdSettings%1").arg(i));
        connect(cmdSettings[i], &PictureButton::clicked, this, Guarded([this, i] { cmdSettings_Click(i); }));
    }
    // Enter in a list or a field opens no password dialog and throws no setting away.
    EnterPressesOnlyAFocusedButton(this);
}

void frmSettings::Form_Load()
{
    CenterForm(this);
    // The lists come first because a combo box can select a stored position only once it has the
    // entries.
    FillSettingLists();
    LoadScanSettings(2);
    for (QWidget *control : std::initializer_list<QWidget *>{optSettings[6], optSettings[7], chkSettings[0]}) {
        SetBackgroundColour(control, kPanelColour);
        // Dark text on the light panel colour, whatever the frame's caption colour.
        SetTextColour(control, Qt::black);
    }
    ShapeDialogWindow();
}

// Can be called again, since each list is emptied before it is filled. It also sets initial
// choices, so the lists do not depend on the load that follows.
void frmSettings::FillSettingLists()
{
    // Adding entries to an empty combo box selects the first one and raises its change signal.
    // Without the flag, filling the object type list would apply a preset in the middle of the
    // setup.
    mbFilling = true;
    // This order is that of the cboSettings slots, with compression at 2 and file type at 3,
    // unlike the order in which the boxes were created.
    const ScanList lists[] = {ScanList::ObjectType, ScanList::Colours, ScanList::Compression, ScanList::FileType};
    for (int i = 0; i < 4; ++i) {
        cboSettings[i]->clear();
        cboSettings[i]->addItems(ScanListEntries(lists[i]));
    }
    ShowInitialListChoices(Controls());
    mbFilling = false;
}

// Row 2 is loaded at the start and row 1 by the Set Default button. Either way only the controls
// change; nothing is stored until the user saves.
void frmSettings::LoadScanSettings(int idx)
{
    try {
        // Read completely before a control is touched, so a failed read leaves the dialog showing
        // what it showed before.
        const SystemSettings settings = ReadSystemSettings(idx);
        mbFilling = true;
        ShowSettings(settings);
        mbFilling = false;
    } catch (const DbError &error) {
        // The presets work again after a load that failed.
        mbFilling = false;
        ReportError(error.number, QStringLiteral("Failed to retrieve current scan settings."));
    }
}

// Must run with mbFilling set. Otherwise showing the object type would apply its preset, and
// stored values could be mixed with preset ones.
void frmSettings::ShowSettings(const SystemSettings &settings)
{
    ShowScanSettings(Controls(), settings.scan);
    chkSettings[0]->setChecked(settings.showOnRightClick);
    txtSettings[3]->setText(settings.field1Caption);
    txtSettings[4]->setText(settings.field2Caption);
}

// Packs the sparse slots into the dense order the helpers use: slider 2 and label 8, both for
// quality, become position 1 of their groups. The bundle holds plain pointers to the dialog's own
// controls, so it is valid only after BuildControls.
ScanSettingControls frmSettings::Controls() const
{
    return {{cboSettings[0], cboSettings[1], cboSettings[2], cboSettings[3]},
            {sldrSettings[0], sldrSettings[2]},
            {lblSettings[0], lblSettings[8]},
            {fraSettings[4], fraSettings[5]},
            {optSettings[6], optSettings[7]}};
}

// The counterpart of ShowSettings; a setting added to one needs its line in the other. The list
// positions themselves are the stored values, so reordering the entries of a list would change the
// meaning of rows already saved.
SystemSettings frmSettings::ShownSettings() const
{
    SystemSettings settings;
    settings.scan.objectType = cboSettings[0]->currentIndex();
    settings.scan.colours = cboSettings[1]->currentIndex();
    settings.scan.compression = cboSettings[2]->currentIndex();
    settings.scan.fileType = cboSettings[3]->currentIndex();
    settings.scan.resolution = sldrSettings[0]->value();
    settings.scan.quality = sldrSettings[2]->value();
    // Stored as 1 for single page and 2 for multi-page. Testing one button is enough because the
    // two exclude each other and one was checked at creation.
    settings.scan.pages = optSettings[6]->isChecked() ? 1 : 2;
    settings.showOnRightClick = chkSettings[0]->isChecked();
    settings.field1Caption = txtSettings[3]->text();
    settings.field2Caption = txtSettings[4]->text();
    return settings;
}

// True only when everything was stored, which lets the caller close the dialog. A false from the
// store adds no message here, since the user has already been given one; a database error is
// reported in the catch.
bool frmSettings::SaveScanSettings()
{
    try {
        if (!SaveSystemSettings(ShownSettings()))
            return false;
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to save the scanner settings."));
        return false;
    }
    // Done only after the store succeeded, so the grids do not take on captions that were
    // rejected.
    RetitleFieldColumns();
    ShowMessage(QStringLiteral("Successfully changed the scanner settings."));
    return true;
}

void frmSettings::RetitleFieldColumns()
{
    // Without a main window there are no grids to retitle, and the save still counts as
    // successful.
    const MainWindowHub *main = MainHub();
    if (!main)
        return;
    // The headings take the boxes' texts as typed; the stored captions are trimmed.
    for (DataGrid *grid : {main->BrowseGrid(), main->SearchGrid()}) {
        grid->DataControl()->SetColumnCaption(GridDataControl::Field1Column, txtSettings[3]->text());
        grid->DataControl()->SetColumnCaption(GridDataControl::Field2Column, txtSettings[4]->text());
    }
}

void frmSettings::cboSettings_Click(int index)
{
    // Just the object type list carries presets. A change in the other three, or one made while
    // the dialog fills itself, ends here.
    if (index != 0 || mbFilling)
        return;
    ApplyObjectTypePreset(Controls());
}

void frmSettings::sldrSettings_Click(int index)
{
    // Halving turns the slider number into its position in the bundle from Controls: 0 stays 0 for
    // resolution and 2 becomes 1 for quality.
    if (index == 0 || index == 2)
        RefreshSliderLabel(Controls(), index / 2);
}

void frmSettings::cmdSettings_Click(int index)
{
    switch (index) {
    case 0:
        // A failed save leaves the dialog open with the entered values, so they can be corrected
        // or saved again.
        if (SaveScanSettings())
            accept();
        break;
    case 1:
    case 7:
        // Dropping the edits needs no undo, because the controls are written to the store only by
        // a save.
        reject();
        break;
    case 2:
        LoadScanSettings(1);
        break;
    case 3: {
        // Runs on top of this dialog and its result is not used, so settings changed here but not
        // yet saved stay as they are.
        frmSetPwd password(this);
        password.exec();
        break;
    }
    default:
        break;
    }
}

void frmSettings::txtSettings_GotFocus(int index) { SelectAllText(txtSettings[index]); }
