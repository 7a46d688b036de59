/*
 * Runs one dialog in two modes: scanning new pages into a folder or the holding area, and editing
 * the properties of a stored document. OpenToScan and OpenProperties create the dialog, prepare
 * its mode and then run it modally. A scan goes from cmdScan_Click through ScanButton and
 * ScanDocument to the Scanner, whose signal brings each page to imgScan1_ImageAcquired; there it
 * becomes a new item or joins the one remembered in mPageItem. An edit is loaded by GetItemInfo
 * and stored by UpdateDocument. While code fills the lists, Tag is kQuery, which keeps
 * cboScan_Click from reacting to those changes.
 */
#include "frmScan.h"

#include "DocumentFields.h"
#include "frmSelScan.h"
#include "ScanNodes.h"
#include "admin/frmSettings.h"
#include "core/Artwork.h"
#include "core/Database.h"
#include "core/DialogControls.h"
#include "core/DialogKeyboard.h"
#include "core/DialogServices.h"
#include "core/Documents.h"
#include "core/EnsureProgramPassword.h"
#include "core/Globals.h"
#include "core/HandlerGuard.h"
#include "core/Lookups.h"
#include "core/NodeKeys.h"
#include "core/TextBox.h"
#include "core/TreeNodes.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/PictureButton.h"
#include "platform/Scanner.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"
#include "views/MainWindowHub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

namespace {
const QString kQuery = QStringLiteral("QUERY");
const QString kEdit = QStringLiteral("EDIT");
const QColor kOptionColour(182, 203, 224);
// The two values given to miCrType. The code only compares with kEditing, so any other value is
// treated as a scan.
constexpr short kNewScan = 4;
constexpr short kEditing = 14;
// The page limit given to the scanner whenever more than one page may come.
constexpr int kManyPages = 10000;
// Horizontal positions and widths on the property panel, in twips like the tops in kTextRows.
constexpr int kCaptionLeft = 120;
constexpr int kFieldLeft = 1320;
constexpr int kFieldWidth = 5400;
constexpr int kHalfWidth = 1800;
constexpr int kRightCaptionLeft = 3480;
constexpr int kRightFieldLeft = 4920;

// `box` indexes txtScan and `label` indexes lblScan. The two part ways for Field1 (box 2, label
// 11) and Field2 (box 5, label 12), because label 2 is Created and labels 5 to 7 belong to the
// lists.
struct TextRow {
    int box;
    int label;
    const char *caption;
    int top;
    // Also picks the column of the box: kCaptionLeft puts it at kFieldLeft, any other value at
    // kRightFieldLeft.
    int left;  // of the caption; the box follows it
    int width;
    int height;
    int maxLength;
};

// Top to bottom; the box numbers are the dialog's, which do not follow the screen.
const TextRow kTextRows[] = {
    {0, 0, "Name:", 1275, kCaptionLeft, kFieldWidth, 330, 64},
    {1, 1, "Description:", 1665, kCaptionLeft, kFieldWidth, 735, 64000},
    {3, 3, "Amount:", 2475, kRightCaptionLeft, kHalfWidth, 330, 1 << 30},
    {4, 4, "Ref #:", 2865, kCaptionLeft, kHalfWidth, 330, 32},
    {2, 11, "Field1:", 3255, kCaptionLeft, kHalfWidth, 330, 32},
    {5, 12, "Field2:", 3255, kRightCaptionLeft, kHalfWidth, 330, 32},
};

// Returns null for Stay, and ValidateDocumentFields then leaves the focus where it is.
QWidget *FocusOf(const frmScan &dialog, PropertyFocus focus)
{
    switch (focus) {
    case PropertyFocus::CabinetList: return dialog.cboScan[0];
    case PropertyFocus::DrawerList: return dialog.cboScan[1];
    case PropertyFocus::FolderList: return dialog.cboScan[2];
    case PropertyFocus::Name: return dialog.txtScan[0];
    case PropertyFocus::Amount: return dialog.txtScan[3];
    case PropertyFocus::Stay: break;
    }
    return nullptr;
}

// Goes by the index and not the text, so that no choice stays distinct from a chosen entry whose
// text is empty.
std::optional<QString> ChosenText(const QComboBox *list)
{
    if (list->currentIndex() < 0)
        return std::nullopt;
    return list->currentText();
}
}

frmScan::frmScan(QWidget *parent) : SkinnedDialog(parent)
{
    setObjectName(QStringLiteral("frmScan"));
    setWindowTitle(QStringLiteral("Scanning document(s)"));
    setFixedSize(TwipsToPixels(7140), TwipsToPixels(5640));
    setFont(SansSerifFont(9.75));

    lblScan[10] = AddLabel(this, QStringLiteral("lblScan10"), QString(), 240, 135, 5000, 300);
    lblScan[10]->setFont(SansSerifFont(9.75, true));
    imgCreate[0] = new QLabel(this);
    imgCreate[0]->setObjectName(QStringLiteral("imgCreate0"));
    imgCreate[0]->setScaledContents(true);
    PlaceInTwips(imgCreate[0], 120, 540, 2400, 420);
    // The picture is made for the label's size, so the label has to be placed first.
    imgCreate[0]->setPixmap(DialogTabPicture(imgCreate[0]->size()));
    lblScan[8] = AddLabel(this, QStringLiteral("lblScan8"), QString(), 255, 615, 0, 0);
    lblScan[8]->setFont(SansSerifFont(9.75, true));
    SetWhiteCaption(lblScan[8]);

    BuildPropertyPanel();
    BuildScanPanels();

    imgScan1 = new Scanner(this);
    connect(imgScan1, &Scanner::ImageAcquired, this, Guarded(this, &frmScan::imgScan1_ImageAcquired));

    // Fills indexes 0 to 2, with Settings added as 3 below. cmdScan_Click switches on the same
    // numbers, so the order must hold.
    const auto buttons = AddOkCancelClose(QStringLiteral("cmdScan"), {5760, 5130}, {4380, 5130}, {6720, 60},
                                          [this](int index) { cmdScan_Click(index); });
    std::copy(buttons.begin(), buttons.end(), cmdScan.begin());
    // Only the edit mode makes OK the default button.
    cmdScan[0]->setDefault(false);
    cmdScan[3] = AddPictureButton(QStringLiteral("&Settings"), ButtonRole::Other, 120, 5130, 1260, 420);
    cmdScan[3]->setObjectName(QStringLiteral("cmdScan3"));
    connect(cmdScan[3], &PictureButton::clicked, this, Guarded([this] { cmdScan_Click(3); }));
    // The fields' numbers do not follow the screen: Created stands under Description, Amount
    // beside it, Lock beside Ref #.
    SetTabOrder({cboScan[0], cboScan[1], cboScan[2], txtScan[0], txtScan[1], dtpScan[0], txtScan[3], txtScan[4],
                 chkScan[1], txtScan[2], txtScan[5], optScan[0], optScan[1], chkScan[0], cmdScan[3], cmdScan[1],
                 cmdScan[0]});

    // Comes last because it colours and fills controls that the steps above create.
    Form_Load();
}

void frmScan::BuildPropertyPanel()
{
    picCreate[0] = new QLabel(this);
    picCreate[0]->setObjectName(QStringLiteral("picCreate0"));
    PlaceInTwips(picCreate[0], 90, 915, 6960, 3660);
    picCreate[0]->setPixmap(DialogPanelPicture(picCreate[0]->size()));
    QWidget *panel = picCreate[0];

    const char *const listCaptions[] = {"Cabinet:", "Drawer:", "Folder:"};
    // 0 is the cabinet, 1 the drawer and 2 the folder; cboScan_Click relies on this order when it
    // clears the lists below a choice. The tops come to 105, 495 and 885, which leaves 1275 for
    // the first text row.
    for (int i = 0; i < 3; ++i) {
        const int top = 105 + 390 * i;
        lblScan[5 + i] = AddLabel(panel, QStringLiteral("lblScan%1").arg(5 + i), QString::fromLatin1(listCaptions[i]),
                                  kCaptionLeft, top + 30, 1150, 285);
        cboScan[i] = new QComboBox(panel);
        cboScan[i]->setObjectName(QStringLiteral("cboScan%1").arg(i));
        PlaceInTwips(cboScan[i], kFieldLeft, top, kFieldWidth, 330);
        connect(cboScan[i], &QComboBox::currentIndexChanged, this, Guarded([this, i] { cboScan_Click(i); }));
    }
    for (const TextRow &row : kTextRows) {
        lblScan[row.label] = AddLabel(panel, QStringLiteral("lblScan%1").arg(row.label),
                                      QString::fromLatin1(row.caption), row.left, row.top + 30, 1150, 285);
        auto *box = new TextBox(row.box == 1, row.maxLength, panel);
        box->setObjectName(QStringLiteral("txtScan%1").arg(row.box));
        const int boxLeft = row.left == kCaptionLeft ? kFieldLeft : kRightFieldLeft;
        PlaceInTwips(box, boxLeft, row.top, row.box <= 1 ? kFieldWidth : kHalfWidth, row.height);
        connect(box, &TextBox::Changed, this, Guarded([this] { mbChanged = true; }));
        connect(box, &TextBox::GotFocus, box, Guarded([box] { SelectAllText(box); }));
        const int index = row.box;
        connect(box, &TextBox::LostFocus, this, Guarded([this, index] { txtScan_LostFocus(index); }));
        txtScan[std::size_t(row.box)] = box;
    }
    lblScan[2] = AddLabel(panel, QStringLiteral("lblScan2"), QStringLiteral("Created:"), kCaptionLeft, 2505, 1150, 285);
    dtpScan[0] = AddDatePicker(panel, QStringLiteral("dtpScan0"), kFieldLeft, 2475, 1500, 330);
    connect(dtpScan[0], &QDateEdit::dateChanged, this, Guarded([this] { mbChanged = true; }));
    chkScan[1] = AddLockBox(panel, QStringLiteral("chkScan1"), kRightCaptionLeft, 2865, 1500, 330);
    connect(chkScan[1], &QCheckBox::clicked, this, Guarded([this] { mbChanged = true; }));
}

void frmScan::BuildScanPanels()
{
    for (int i : {1, 2}) {
        picCreate[i] = new QLabel(this);
        picCreate[i]->setObjectName(QStringLiteral("picCreate%1").arg(i));
        SetBackgroundColour(picCreate[i], kOptionColour);
    }
    PlaceInTwips(picCreate[1], 90, 4635, 3300, 390);
    PlaceInTwips(picCreate[2], 3480, 4635, 2400, 390);
    // Both buttons have the same parent, which is what makes Qt keep them exclusive; Remind Me
    // Later stands on a panel of its own.
    optScan[0] = new QRadioButton(QStringLiteral("Single Page"), picCreate[1]);
    optScan[1] = new QRadioButton(QStringLiteral("Multi Page"), picCreate[1]);
    for (int i : {0, 1}) {
        optScan[i]->setObjectName(QStringLiteral("optScan%1").arg(i));
        PlaceInTwips(optScan[i], 90 + 1600 * i, 45, 1500, 300);
    }
    chkScan[0] = new QCheckBox(QStringLiteral("Remind Me Later"), picCreate[2]);
    chkScan[0]->setObjectName(QStringLiteral("chkScan0"));
    PlaceInTwips(chkScan[0], 90, 45, 2250, 300);
    connect(chkScan[0], &QCheckBox::clicked, this, Guarded([this] { mbChanged = true; }));
}

void frmScan::Form_Load()
{
    CentreOnMainWindow(this);
    for (QWidget *control : std::initializer_list<QWidget *>{optScan[0], optScan[1], chkScan[0], chkScan[1]}) {
        SetBackgroundColour(control, kOptionColour);
    }
    // The start value for a new scan; GetItemInfo replaces it when a document is edited.
    dtpScan[0]->setDate(QDate::currentDate());
    try {
        SetFieldCaptions(CaptionOf(lblScan[11]), CaptionOf(lblScan[12]));
    } catch (const DbError &) {
        // The fields keep their plain captions.
    }
    ShapeDialogWindow();
}

namespace {
// What both openers set before preparing the dialog.
void SetOpenerCaptions(frmScan &dialog, const QString &key, const QString &title)
{
    dialog.msKey = key;
    dialog.setWindowTitle(QStringLiteral("Scan Document(s)"));
    dialog.lblScan[10]->setText(title);
    dialog.lblScan[10]->adjustSize();
    dialog.lblScan[8]->setText(QStringLiteral("Document Properties:"));
    dialog.lblScan[8]->adjustSize();
    // Sizes the tab picture behind the caption to its text: a caption 200 pixels wide gives a tab
    // of 240. The width is only right after adjustSize() has run.
    dialog.imgCreate[0]->resize(RoundHalfEven(1.2 * dialog.lblScan[8]->width()), dialog.imgCreate[0]->height());
}
}

void frmScan::OpenToScan(const QString &key)
{
    frmScan dialog(MainWindowWidget());
    // Prepared before exec(), so the lists and fields are filled by the time the dialog runs.
    dialog.PrepareToScan(key);
    dialog.exec();
}

void frmScan::OpenProperties(const QString &key)
{
    frmScan dialog(MainWindowWidget());
    dialog.PrepareProperties(key);
    dialog.exec();
}

void frmScan::PrepareToScan(const QString &key)
{
    SetOpenerCaptions(*this, key, QStringLiteral("Scan Document(s)"));
    SetNewItemToScan();
}

void frmScan::PrepareProperties(const QString &key)
{
    SetOpenerCaptions(*this, key, QStringLiteral("Edit Document"));
    // Also sets miCrType to kEditing, which makes the OK button save instead of scan.
    GetItemInfo();
    cmdScan[3]->hide();
    cmdScan[0]->setText(QStringLiteral("OK"));
    cmdScan[0]->setDefault(true);
    cmdScan[1]->setText(QStringLiteral("Cancel"));
    picCreate[1]->hide();
    picCreate[2]->hide();
}

void frmScan::SetNewItemToScan()
{
    // Holds cboScan_Click back until the lists stand as ScanTargetFor wants them. Otherwise
    // choosing the cabinet would go on to pick its first drawer and that drawer's first folder.
    Tag = kQuery;
    cmdScan[0]->setText(QStringLiteral("Scan"));
    // Enter in a field starts no scan.
    EnterPressesOnlyAFocusedButton(this);
    try {
        FillComboUnchosen(cboScan[0], ComboLevel::Cabinets, QString());
        const ScanTargetChoice choice = ScanTargetFor(msKey);
        // Each list is filled from the id of the level above, and only if that level has a name. A
        // drawer key thus chooses cabinet and drawer and fills the folder list, but leaves the
        // folder to the user. For an unknown target only the cabinets are listed.
        if (choice.known) {
            ChooseComboEntry(cboScan[0], choice.cabinetName);
            if (!choice.cabinetName.isEmpty())
                FillComboUnchosen(cboScan[1], ComboLevel::Drawers, choice.cabinetId);
            ChooseComboEntry(cboScan[1], choice.drawerName);
            if (!choice.drawerName.isEmpty())
                FillComboUnchosen(cboScan[2], ComboLevel::Folders, choice.drawerId);
            ChooseComboEntry(cboScan[2], choice.folderName);
            setWindowTitle(QStringLiteral("Scan Document(s)"));
            lblScan[8]->setText(QStringLiteral("Document Properties:"));
            miCrType = kNewScan;
            txtScan[0]->setText(QStringLiteral("New Document"));
        }
        LoadPageTypeSetting();
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to retrieve the properties."));
        RefuseToOpen();
        return;
    }
    // From here on a change in a list is the user's, and the lists below follow it.
    Tag = kEdit;
    StartInFirstOpenChoice({cboScan[0], cboScan[1], cboScan[2]}, txtScan[0]);
}

void frmScan::LoadPageTypeSetting()
{
    const QString pages = FirstValue(QStringLiteral("Select Pages From ScannerSetting Where IdxFld=2"));
    // Any other value leaves both buttons unchecked. ScanDocument and the page handler ask only
    // whether Single Page is checked, so that state scans as multi-page.
    if (pages == u"1")
        optScan[0]->setChecked(true);
    else if (pages == u"2")
        optScan[1]->setChecked(true);
}

void frmScan::GetItemInfo()
{
    Tag = kQuery;
    setWindowTitle(QStringLiteral("Edit Document"));
    lblScan[8]->setText(QStringLiteral("Document Properties:"));
    miCrType = kEditing;
    DocumentRecord record;
    // The whole record is read before the first field is set, so a failed read leaves no
    // half-filled form.
    try {
        record = ReadDocument(NodeKey::Id(msKey));
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to retrieve the properties."));
        RefuseToOpen();
        return;
    }
    const DocumentProperties &properties = record.properties;
    txtScan[0]->setText(properties.name);
    txtScan[1]->setText(properties.description);
    if (record.hasDate) {
        dtpScan[0]->setDate(properties.created);
    } else {
        // No date is stored: the picker shows none until the user picks one.
        dtpScan[0]->setSpecialValueText(QStringLiteral(" "));
        // QDateEdit shows its special text only at the minimum date, so that date now stands for
        // none, and Properties() turns it back into an empty QDate. The text is a blank because Qt
        // takes an empty one as having no special text.
        dtpScan[0]->setDate(dtpScan[0]->minimumDate());
    }
    txtScan[3]->setText(properties.amount);
    txtScan[4]->setText(properties.ref);
    txtScan[2]->setText(properties.field1);
    txtScan[5]->setText(properties.field2);
    chkScan[1]->setChecked(properties.locked);
    // Kept so that ShowEditedNode can tell whether saving changed the lock and the tree marks need
    // changing.
    mbWasLocked = properties.locked;
    // The document stays in its folder: the lists show its place, fixed.
    const QString names[] = {record.cabinetName, record.drawerName, record.folderName};
    // The entries get no id as data, as nothing is to be listed from them; cboScan_Click passes
    // over entries without one.
    for (int i = 0; i < 3; ++i) {
        if (!names[i].isEmpty()) {
            cboScan[i]->addItem(names[i]);
            cboScan[i]->setCurrentIndex(0);
        }
        cboScan[i]->setEnabled(false);
    }
    Tag = kEdit;
    // Filling the fields above has raised their change signals too. Reset here, the flag stands
    // for the user's own edits, and closing an untouched document asks nothing.
    mbChanged = false;
}

void frmScan::cboScan_Click(int index)
{
    // A cleared list signals its change as well, with the index at -1. The folder list has none
    // below it to fill.
    if (Tag == kQuery || index == 2 || cboScan[index]->currentIndex() < 0 || !cboScan[index]->currentData().isValid())
        return;
    const QString id = IdOfComboId(cboScan[index]->currentData().toInt());
    // Every list below the changed one held the old choice's items: a cabinet without
    // drawers leaves no folder of another behind.
    for (int below = index + 1; below < 3; ++below)
        cboScan[below]->clear();
    if (index == 0) {
        // Filling the drawers must not set off this handler. Tag is back at kEdit before the first
        // drawer is chosen, because that choice has to call this method again, with index 1, to
        // fill the folders. When the cabinet has no drawers, both lower lists stay empty.
        Tag = kQuery;
        FillComboUnchosen(cboScan[1], ComboLevel::Drawers, id);
        Tag = kEdit;
        // Choosing the first drawer lists its folders in turn.
        if (cboScan[1]->count() > 0)
            cboScan[1]->setCurrentIndex(0);
        return;
    }
    // Needs no kQuery around it: signals of the folder list arrive with index 2 and return at
    // once.
    FillCombo(cboScan[2], ComboLevel::Folders, id);
    if (cboScan[2]->count() > 0)
        cboScan[2]->setCurrentIndex(0);
}

void frmScan::txtScan_LostFocus(int index)
{
    // Box 3 is the amount, the one field that is checked and reformatted on leaving it.
    if (index != 3)
        return;
    const AmountCheck check = CheckAmount(txtScan[3]->text());
    switch (check.verdict) {
    case AmountVerdict::Empty:
        return;
    case AmountVerdict::NotANumber:
        MsgBox(QStringLiteral("Invalid data. Please try again."), MsgIcon::Information);
        txtScan[3]->setFocus();
        return;
    case AmountVerdict::TooBig:
        MsgBox(QStringLiteral("Amount is too big. It should be less than 100000000.00"), MsgIcon::Information);
        txtScan[3]->setFocus();
        return;
    case AmountVerdict::Valid:
        txtScan[3]->setText(check.formatted);
        return;
    }
}

// Qt calls this override directly and not through a Guarded connection, and an exception must not
// escape into Qt's event handling. The try block therefore spans the whole function.
void frmScan::keyPressEvent(QKeyEvent *event)
try {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Takes the way of Cancel, so that a changed document gets its question; QDialog's own
        // handling of Escape would reject at once.
        cmdScan_Click(1);
        return;
    }
    SkinnedDialog::keyPressEvent(event);
} catch (...) {
    EndHandlerFailure();
}

void frmScan::cmdScan_Click(int index)
{
    // Each press starts without a current item, so the first page of a new scan makes a new one,
    // and a page that failed in the last run no longer shuts out the pages of this one.
    mPageItem = {};
    mbPageFailed = false;
    switch (index) {
    case 0:
        // The two branches close differently: ScanDocument calls accept() itself, while
        // UpdateDocument only says whether the dialog may close.
        if (miCrType != kEditing)
            ScanButton();
        else if (UpdateDocument())
            accept();
        return;
    case 1:
    case 2:
        // Only an edit with changes is worth a question; a new scan has nothing stored that could
        // be lost.
        if (miCrType == kEditing && !cmdScan[0]->isHidden() && mbChanged) {
            const QString question =
                QStringLiteral("Do you want to save the changes you made to '%1' document?").arg(txtScan[0]->text());
            if (MsgBox(question, MsgIcon::Exclamation, MsgButtons::YesNo, MsgResult::Yes) == MsgResult::Yes) {
                // After Yes, a refused entry keeps the dialog open at the field to correct. Only
                // No goes on to reject() and drops the changes.
                if (UpdateDocument())
                    accept();
                return;
            }
        }
        reject();
        return;
    default:
        // The next scan reads the stored settings again, so nothing is read back here.
        frmSettings::Open();
        return;
    }
}

DocumentProperties frmScan::Properties() const
{
    const QDate shown = dtpScan[0]->date();
    // The minimum date means none only where the special text is set, as GetItemInfo does for a
    // document without a date. Otherwise the date counts as it is shown.
    const bool noDate = !dtpScan[0]->specialValueText().isEmpty() && shown == dtpScan[0]->minimumDate();
    return PropertiesOf(txtScan, noDate ? QDate() : shown, chkScan[1]->isChecked());
}

DocumentEntry frmScan::Entry() const
{
    DocumentEntry entry;
    entry.cabinet = ChosenText(cboScan[0]);
    entry.drawer = ChosenText(cboScan[1]);
    entry.folder = ChosenText(cboScan[2]);
    entry.properties = Properties();
    entry.remindMeLater = chkScan[0]->isChecked();
    if (miCrType == kEditing)
        entry.editedId = NodeKey::Id(msKey);
    return entry;
}

bool frmScan::ValidateDocumentFields()
{
    // The leading :: picks the free function of DocumentFields.h; without it the name would find
    // this method.
    const std::optional<PropertyRefusal> refusal = ::ValidateDocumentFields(Entry(), EnsureProgramPassword);
    if (!refusal)
        return true;
    MsgBox(refusal->message, MsgIcon::Information);
    if (QWidget *focus = FocusOf(*this, refusal->focus))
        focus->setFocus();
    return false;
}

// Returns false only for a refused entry, which tells cmdScan_Click to keep the dialog open.
bool frmScan::UpdateDocument()
{
    const WaitCursor hourglass;
    try {
        // Stands inside the try block because the search for another document of the name queries
        // the database and may throw.
        if (!ValidateDocumentFields())
            return false;
        UpdateDocumentRow(NodeKey::Id(msKey), Properties());
        // Follows the update, so that grids listed again find the new values in the row.
        ShowEditedNode();
        ShowMessage(QStringLiteral("Successfully saved the record."));
        LetPendingMessagesRun();
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to save the document."));
    }
    return true;
}

void frmScan::ShowEditedNode()
{
    MainWindowHub *main = MainHub();
    if (!main)
        return;
    const bool locked = chkScan[1]->isChecked();
    // The edited document's own node in each tree: opened from another view, a tree's
    // selection is some other item, and a tree may not show the document at all.
    for (TreeControl *tree : {main->BrowseTree(), main->ResultTree()}) {
        QTreeWidgetItem *node = tree->Find(msKey);
        if (!node)
            continue;
        node->setText(0, txtScan[0]->text());
        if (locked != mbWasLocked)
            MarkNodeLocked(node, locked, main->NodePictures().Item(4, locked));
    }
    // A grid that shows the document shows its new values at once; one that listed it
    // alone lists nothing once it is newly locked.
    main->RelistGridsShowing(msKey);
}

void frmScan::ScanButton()
{
    // Without a scanner the dialog stays open with its fields as they are.
    if (ScannerFound(*imgScan1))
        ScanDocument();
}

void frmScan::ScanDocument()
{
    {
        // Lives in a block of its own, so it is gone before accept() closes the dialog.
        const WaitCursor hourglass;
        try {
            const QString resolution = FirstValue(QStringLiteral("Select Resolution from ScannerSetting where idxfld=2"));
            mbScanDocs = false;
            if (!ChooseScannerIfNone(this, mbScanDocs))
                return;
            // The device name is read only after ChooseScannerIfNone has agreed, since that call
            // may be what chooses the scanner.
            imgScan1->SelectSource(gsDeviceName);
            LetPendingMessagesRun();
            const bool singlePage = optScan[0]->isChecked();
            imgScan1->SetMaxPages(singlePage ? 1 : kManyPages);
            imgScan1->SetMultiPage(!singlePage);
            // The holding area takes whatever the feeder holds.
            if (chkScan[0]->isChecked()) {
                // Lifts the page limit but leaves the page choice alone. With Single Page checked,
                // three sheets in the feeder become three held items, because
                // imgScan1_ImageAcquired still goes by optScan[0]; with Multi Page they become one
                // item of three pages.
                imgScan1->SetMaxPages(kManyPages);
                imgScan1->SetMultiPage(true);
            }
            // Has to pass before Acquire, so that a refused entry costs no scanned page. The
            // return leaves the dialog open for the correction.
            if (!ValidateDocumentFields())
                return;
            // A setting that is empty or not a number becomes 0 here.
            imgScan1->SetResolution(resolution.toInt());
            try {
                imgScan1->Acquire(false);
            } catch (const ScannerError &) {
                // The pages filed before a jam stay filed; the grid shows them too.
                FinishAcquisition();
                // Passed on to the outer handler, which reports it. The grid is brought up to date
                // first, so it is right when the message appears.
                throw;
            }
            FinishAcquisition();
            LetPendingMessagesRun();
        } catch (const ScannerError &error) {
            ReportError(error.number, kScanFailed);
            return;
        } catch (const DbError &error) {
            ReportError(error.number, kScanFailed);
            return;
        }
    }
    // Reached only when Acquire ended without an exception. A refusal or failure returns above and
    // leaves the dialog open for another try.
    accept();
}

void frmScan::imgScan1_ImageAcquired(int first, int second, const QImage &page)
{
    // Returns before mbPageFailed is touched, so a signal without a usable page does not shut out
    // the pages after it.
    if (first != 1 || second != 0 || page.isNull())
        return;
    const bool held = chkScan[0]->isChecked();
    // mbPageFailed is not asked here: the items do not depend on each other, so a page that cannot
    // be filed does not stop the next.
    if (optScan[0]->isChecked()) {
        // Routes A and B: every page its own item.
        held ? FilePageAsHeldItem(page) : FilePageAsDocument(page);
        return;
    }
    // Routes C and D: the first page makes the item, the others join its file.
    if (mbPageFailed)
        return;
    // Until this page is filed: one left out, by a failure or a cancelled wait to write,
    // keeps those after it out of the item too, where they would stand in its place.
    mbPageFailed = true;
    // A file name means the first page has been filed, as a document or a held item alike. Of
    // three pages, the first makes the item and the second and third are appended; if the second
    // fails, the third is dropped, so the item ends after page one.
    if (!mPageItem.fileName.isEmpty()) {
        mbPageFailed = !AppendPage(page);
        return;
    }
    held ? FilePageAsHeldItem(page) : FilePageAsDocument(page);
    // The filing methods return nothing, but they set mPageItem only on success. A name still
    // empty means the first page failed, and the later pages must not start an item without it.
    mbPageFailed = mPageItem.fileName.isEmpty();
}

void frmScan::FilePageAsDocument(const QImage &page)
{
    // This route runs without Remind Me Later, so the check before Acquire has already required a
    // chosen folder.
    const QString folderId = IdOfComboId(cboScan[2]->currentData().toInt());
    const DocumentProperties properties = Properties();
    const std::optional<QString> documentId =
        FileScannedDocumentReported({page}, QStringLiteral(".tif"), mSaveSettings, folderId, properties);
    if (!documentId)
        return;
    // The id makes AppendPageToScan update the Document row; the 0 fills the sequence number that
    // only held items use. Later pages are looked for under the file name given here, so document
    // 57 needs 57.tif, with the same extension as in the call above.
    mPageItem = {*documentId, 0, *documentId + QStringLiteral(".tif")};
    ShowScannedDocumentNode(folderId + u'F', *documentId, properties.name, properties.locked);
}

void frmScan::FilePageAsHeldItem(const QImage &page)
{
    const std::optional<HeldImage> held = FileHeldImageReported({page}, QStringLiteral(".tif"), mSaveSettings);
    if (!held)
        return;
    // The empty document id sends later size updates to the OnHold row of this number. Number and
    // file name come from the result because FileHeldImage moves on to a later number when a stray
    // file already has the name.
    mPageItem = {QString(), held->seqNum, held->fileName};
    ShowHeldScanNode(held->seqNum);
}

// Returns false once the failure is reported, which makes imgScan1_ImageAcquired leave out the
// remaining pages.
bool frmScan::AppendPage(const QImage &page)
{
    try {
        AppendPageToScan(mPageItem, page, mSaveSettings);
        return true;
    } catch (const DbError &error) {
        // Why the page was refused: another program changed the file meanwhile, a full disk.
        ReportError(error.number, kScanFailed, error.description, MsgIcon::Critical);
        return false;
    }
}

// Called after a complete acquisition and after one that broke off. Single-page scans need no new
// listing, since their files do not grow after they are shown, and held items have no document id.
void frmScan::FinishAcquisition()
{
    // The grid listed the document with its first page; its row has grown with each page since.
    if (!optScan[0]->isChecked() && !mPageItem.documentId.isEmpty())
        RelistScannedDocument(mPageItem.documentId);
}
