/*
 * Builds the dialog that creates or edits a drawer and fills it for either job. The constructor
 * places the controls, connects their signals and lists them in frame_, and only then calls
 * Form_Load. For a new drawer SetNewItemInfo offers the cabinets to choose from; for a stored one
 * GetItemInfo shows its record and fixes its cabinet. Both clear mbChanged as their last step,
 * because the change handlers raise that flag, and both pass a DbError to FailPreparing.
 */
#include "frmCrDr.h"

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

frmCrDr::frmCrDr(QWidget *parent) : ContainerDialog(ContainerKind::Drawer, parent)
{
    setObjectName(QStringLiteral("frmCrDr"));
    setWindowTitle(QStringLiteral("Create Drawer"));
    setFixedSize(TwipsToPixels(6765), TwipsToPixels(4500));

    lblCreate[4] = AddHeading(QStringLiteral("lblCreate4"), 315, 105);
    SetHeading(lblCreate[4], QStringLiteral("Drawer;"));
    AddTabPicture(120, 570, 1545, 420);
    lblCreate[3] = AddTabLabel(QStringLiteral("lblCreate3"), 210, 660);
    SetTabLabel(lblCreate[3], QStringLiteral("Cabinet:"), false);
    picCreate = AddPanel(90, 900);
    lblCreate[2] = AddCaption(picCreate, QStringLiteral("lblCreate2"), QStringLiteral("Cabinet:"), 135, 285);
    cboCrDr[0] = AddList(picCreate, QStringLiteral("cboCrDr0"), 1410, 165, 4900, 360);
    lblCreate[0] = AddCaption(picCreate, QStringLiteral("lblCreate0"), QStringLiteral("Name:"), 150, 615);
    txtCrDr[0] = AddTextBox(picCreate, QStringLiteral("txtCrDr0"), TextRow::Name, 1410, 555, 4900, 360);
    lblCreate[1] = AddCaption(picCreate, QStringLiteral("lblCreate1"), QStringLiteral("Description:"), 150, 915);
    txtCrDr[1] = AddTextBox(picCreate, QStringLiteral("txtCrDr1"), TextRow::Description, 1410, 915, 4900, 1485);
    lblCreate[5] = AddCaption(picCreate, QStringLiteral("lblCreate5"), QStringLiteral("Created:"), 180, 2475);
    dtpCrDr[0] = AddDatePicker(picCreate, QStringLiteral("dtpCrDr0"), 1410, 2430, 1395, 360);
    chkCrDr[0] = AddLockBox(picCreate, QStringLiteral("chkCrDr0"), 5205, 2445, 1095, 345);
    cmdCrDra = AddOkCancelClose(QStringLiteral("cmdCrDra"), {5175, 3960}, {3840, 3960}, {6135, 60},
                                [this](int index) { cmdCrDra_Click(index); });

    // Each lambda copies i, so one handler serves both boxes and still learns which one fired.
    for (int i = 0; i < 2; ++i) {
        connect(txtCrDr[i], &TextBox::Changed, this, Guarded([this, i] { txtCrDr_Change(i); }));
        connect(txtCrDr[i], &TextBox::GotFocus, this, Guarded([this, i] { txtCrDr_GotFocus(i); }));
    }
    connect(cboCrDr[0], &QComboBox::currentIndexChanged, this, Guarded(this, &frmCrDr::cboCrDr_Click));
    connect(chkCrDr[0], &QCheckBox::toggled, this, Guarded(this, &frmCrDr::chkCrDr_Click));
    // The parent list comes last in frame_: the folder dialog has two entries there, the cabinet
    // dialog none.
    frame_ = {lblCreate[4], lblCreate[3], txtCrDr[0], txtCrDr[1], dtpCrDr[0], chkCrDr[0], cmdCrDra, cboCrDr[0]};

    Form_Load();
}

void frmCrDr::Form_Load() { LoadFrame(); }

void frmCrDr::SetNewItemInfo()
{
    try {
        // The list has to hold the cabinets before ChooseComboEntry can find the parent's name in
        // it.
        FillComboUnchosen(cboCrDr[0], ComboLevel::Cabinets, QString());
        const ParentChoice choice = DrawerParentFor(msKey);
        setWindowTitle(QStringLiteral("Create New Drawer"));
        SetTabLabel(lblCreate[3], QStringLiteral("Drawer Properties:"), false);
        // 2 stands for a new drawer and 12 for an edited one; the folder dialog pairs 3 and 13 in
        // the same way.
        miCrType = 2;
        ChooseComboEntry(cboCrDr[0], choice.cabinetName);
    } catch (const DbError &error) {
        FailPreparing(error);
        return;
    }
    // Choosing an entry above can fire cboCrDr_Click, which raises the flag, so it is cleared
    // after the controls are filled. A DbError returns before this line.
    mbChanged = false;
}

void frmCrDr::GetItemInfo()
{
    try {
        setWindowTitle(QStringLiteral("Edit Drawer"));
        SetTabLabel(lblCreate[3], QStringLiteral("Drawer Properties:"), false);
        miCrType = 12;
        const ContainerRecord record = ReadContainer(ContainerKind::Drawer, EditedId());
        ShowRecord(record);
        // A record without a cabinet name skips this block, so no entry is added and the list is
        // not disabled here.
        if (!record.cabinetName.isEmpty()) {
            // The drawer stays in its cabinet: the list shows that one, fixed.
            cboCrDr[0]->addItem(record.cabinetName);
            cboCrDr[0]->setCurrentIndex(0);
            cboCrDr[0]->setEnabled(false);
        }
    } catch (const DbError &error) {
        FailPreparing(error);
        return;
    }
    mbChanged = false;
}

void frmCrDr::txtCrDr_Change(int) { mbChanged = true; }
void frmCrDr::txtCrDr_GotFocus(int index) { SelectAllOnEntry(index); }
void frmCrDr::cboCrDr_Click() { mbChanged = true; }
void frmCrDr::chkCrDr_Click() { mbChanged = true; }
void frmCrDr::cmdCrDra_Click(int index) { ButtonClick(index); }
