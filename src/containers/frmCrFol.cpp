/*
 * Builds the dialog that creates or edits a folder, whose place is given by two linked lists,
 * cabinet and drawer. Tag steers the link: while SetNewItemInfo or GetItemInfo loads data it is
 * "QUERY" and cboCrFol_Click leaves the drawers alone, and afterwards it is "EDIT" and a newly
 * chosen cabinet refills them. The constructor connects the controls and fills frame_ before it
 * calls Form_Load. Both loading methods clear mbChanged last, since the handlers raise it.
 */
#include "frmCrFol.h"

#include "core/DialogControls.h"
#include "core/HandlerGuard.h"
#include "core/TextBox.h"
#include "platform/DbError.h"
#include "platform/PictureButton.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

namespace {
// Only kQuery is tested for, so an empty Tag, as it is before either loading method has run, acts
// like kEdit.
const QString kQuery = QStringLiteral("QUERY");
const QString kEdit = QStringLiteral("EDIT");
}

frmCrFol::frmCrFol(QWidget *parent) : ContainerDialog(ContainerKind::Folder, parent)
{
    setObjectName(QStringLiteral("frmCrFol"));
    setWindowTitle(QStringLiteral("Create Folder"));
    setFixedSize(TwipsToPixels(6735), TwipsToPixels(4515));

    lblCreate[5] = AddHeading(QStringLiteral("lblCreate5"), 240, 150);
    SetHeading(lblCreate[5], QStringLiteral("Folder:"));
    AddTabPicture(120, 585, 1545, 420);
    lblCreate[4] = AddTabLabel(QStringLiteral("lblCreate4"), 255, 660);
    SetTabLabel(lblCreate[4], QStringLiteral("Cabinet:"), false);
    picCreate = AddPanel(90, 915);
    lblCreate[3] = AddCaption(picCreate, QStringLiteral("lblCreate3"), QStringLiteral("Cabinet:"), 210, 195);
    cboCrFol[0] = AddList(picCreate, QStringLiteral("cboCrFol0"), 1395, 105, 4925, 360);
    lblCreate[2] = AddCaption(picCreate, QStringLiteral("lblCreate2"), QStringLiteral("Drawer"), 210, 525);
    cboCrFol[1] = AddList(picCreate, QStringLiteral("cboCrFol1"), 1395, 495, 4925, 360);
    lblCreate[0] = AddCaption(picCreate, QStringLiteral("lblCreate0"), QStringLiteral("Name:"), 210, 855);
    txtcrFol[0] = AddTextBox(picCreate, QStringLiteral("txtcrFol0"), TextRow::Name, 1395, 885, 4925, 360);
    lblCreate[1] = AddCaption(picCreate, QStringLiteral("lblCreate1"), QStringLiteral("Description:"), 210, 1185);
    txtcrFol[1] = AddTextBox(picCreate, QStringLiteral("txtcrFol1"), TextRow::Description, 1395, 1280, 4925, 1230);
    lblCreate[6] = AddCaption(picCreate, QStringLiteral("lblCreate6"), QStringLiteral("Created:"), 180, 2565);
    dtpCrFol[0] = AddDatePicker(picCreate, QStringLiteral("dtpCrFol0"), 1395, 2520, 1395, 360);
    chkCrFol[0] = AddLockBox(picCreate, QStringLiteral("chkCrFol0"), 5220, 2535, 1095, 345);
    cmdCrFol = AddOkCancelClose(QStringLiteral("cmdCrFol"), {5115, 3990}, {3780, 3990}, {6075, 90},
                                [this](int index) { cmdCrFol_Click(index); });

    // The index means cabinet or drawer for the lists, but Name or Description for the text boxes.
    for (int i = 0; i < 2; ++i) {
        connect(cboCrFol[i], &QComboBox::currentIndexChanged, this, Guarded([this, i] { cboCrFol_Click(i); }));
        connect(txtcrFol[i], &TextBox::Changed, this, Guarded([this, i] { txtcrFol_Change(i); }));
        connect(txtcrFol[i], &TextBox::GotFocus, this, Guarded([this, i] { txtcrFol_GotFocus(i); }));
    }
    frame_ = {lblCreate[5], lblCreate[4], txtcrFol[0], txtcrFol[1], dtpCrFol[0],
              chkCrFol[0], cmdCrFol, cboCrFol[0], cboCrFol[1]};

    Form_Load();
}

void frmCrFol::Form_Load() { LoadFrame(); }

void frmCrFol::SetNewItemInfo()
{
    // Must come before the lists are touched: choosing the cabinet below would otherwise make
    // cboCrFol_Click refill the drawers and choose the first one by itself.
    Tag = kQuery;
    try {
        FillComboUnchosen(cboCrFol[0], ComboLevel::Cabinets, QString());
        const ParentChoice choice = FolderParentsFor(msKey);
        setWindowTitle(QStringLiteral("Create New Folder"));
        SetTabLabel(lblCreate[4], QStringLiteral("Folder Properties:"), false);
        miCrType = 3;
        // With no parent cabinet there is no id to list drawers by, so the drawer list is not
        // filled here.
        if (!choice.cabinetName.isEmpty()) {
            ChooseComboEntry(cboCrFol[0], choice.cabinetName);
            FillComboUnchosen(cboCrFol[1], ComboLevel::Drawers, choice.cabinetId);
        }
        ChooseComboEntry(cboCrFol[1], choice.drawerName);
    } catch (const DbError &error) {
        FailPreparing(error);
        return;
    }
    // Reached only when all reads succeeded; after a DbError Tag stays kQuery, and a cabinet
    // choice then does not refill the drawers.
    Tag = kEdit;
    mbChanged = false;
}

void frmCrFol::GetItemInfo()
{
    Tag = kQuery;
    try {
        setWindowTitle(QStringLiteral("Edit Folder"));
        SetTabLabel(lblCreate[4], QStringLiteral("Folder Properties:"), true);
        miCrType = 13;
        const ContainerRecord record = ReadContainer(ContainerKind::Folder, EditedId());
        ShowRecord(record);
        // The folder stays in its drawer: the lists show its parents, fixed.
        cboCrFol[1]->addItem(record.drawerName);
        // The drawer entry is added and fixed even if its name is empty, while the cabinet below
        // is treated so only when it has a name.
        cboCrFol[1]->setCurrentIndex(0);
        cboCrFol[1]->setEnabled(false);
        if (!record.cabinetName.isEmpty()) {
            cboCrFol[0]->addItem(record.cabinetName);
            cboCrFol[0]->setCurrentIndex(0);
            cboCrFol[0]->setEnabled(false);
        }
    } catch (const DbError &error) {
        FailPreparing(error);
        return;
    }
    Tag = kEdit;
    mbChanged = false;
}

void frmCrFol::cboCrFol_Click(int index)
{
    QComboBox *cabinets = cboCrFol[0];
    // An index of -1 means that nothing is chosen, as in an emptied list. Entries added by name
    // only, as GetItemInfo does, carry no data and so give no id to look up.
    if (index == 0 && Tag != kQuery && cabinets->currentIndex() >= 0 && cabinets->currentData().isValid()) {
        const QString cabinetId = IdOfComboId(cabinets->currentData().toInt());
        // Changes to the drawer list can call this method again with index 1. That call fails the
        // test above and only sets mbChanged, so the nesting ends there.
        cboCrFol[1]->clear();
        FillCombo(cboCrFol[1], ComboLevel::Drawers, cabinetId);
        // A cabinet without drawers leaves the list empty, and there is no entry 0 to choose.
        if (cboCrFol[1]->count() > 0)
            cboCrFol[1]->setCurrentIndex(0);
    }
    mbChanged = true;
}

void frmCrFol::txtcrFol_Change(int) { mbChanged = true; }
void frmCrFol::txtcrFol_GotFocus(int index) { SelectAllOnEntry(index); }
void frmCrFol::cmdCrFol_Click(int index) { ButtonClick(index); }
