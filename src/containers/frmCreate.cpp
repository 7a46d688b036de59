/*
 * Builds the dialog for a cabinet's name, description, date and lock flag, and loads a stored
 * cabinet into it. The constructor creates and connects the controls, lists them in frame_ and
 * then calls Form_Load. GetItemInfo reads the record and shows it, with a DbError going to
 * FailPreparing. The change handlers only raise mbChanged, and the buttons and text focus are
 * passed on to ButtonClick and SelectAllOnEntry.
 */
#include "frmCreate.h"

#include "core/DialogControls.h"
#include "core/HandlerGuard.h"
#include "core/TextBox.h"
#include "platform/DbError.h"
#include "platform/PictureButton.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>

frmCreate::frmCreate(QWidget *parent) : ContainerDialog(ContainerKind::Cabinet, parent)
{
    setObjectName(QStringLiteral("frmCreate"));
    setWindowTitle(QStringLiteral("Create Cabinet"));
    setFixedSize(TwipsToPixels(6765), TwipsToPixels(4545));

    lblCreate[3] = AddHeading(QStringLiteral("lblCreate3"), 465, 135);
    AddTabPicture(125, 555, 1545, 420);
    lblCreate[2] = AddTabLabel(QStringLiteral("lblCreate2"), 240, 630);
    picCreate = AddPanel(90, 885);
    lblCreate[0] = AddCaption(picCreate, QStringLiteral("lblCreate0"), QStringLiteral("Name:"), 195, 180);
    txtCreate[0] = AddTextBox(picCreate, QStringLiteral("txtCreate0"), TextRow::Name, 1410, 90, 4905, 360);
    lblCreate[1] = AddCaption(picCreate, QStringLiteral("lblCreate1"), QStringLiteral("Description:"), 195, 450);
    txtCreate[1] = AddTextBox(picCreate, QStringLiteral("txtCreate1"), TextRow::Description, 1410, 480, 4905, 1905);
    lblCreate[4] = AddCaption(picCreate, QStringLiteral("lblCreate4"), QStringLiteral("Created:"), 195, 2460);
    dtpCreate[0] = AddDatePicker(picCreate, QStringLiteral("dtpCreate0"), 1410, 2410, 1395, 360);
    chkCreate[0] = AddLockBox(picCreate, QStringLiteral("chkCreate0"), 5220, 2430, 1095, 345);
    cmdCrCab = AddOkCancelClose(QStringLiteral("cmdCrCab"), {5145, 3990}, {3810, 4005}, {6105, 90},
                                [this](int index) { cmdCrCab_Click(index); });

    // i is copied into each lambda, so the handlers receive 0 for Name and 1 for Description.
    for (int i = 0; i < 2; ++i) {
        connect(txtCreate[i], &TextBox::Changed, this, Guarded([this, i] { txtCreate_Change(i); }));
        connect(txtCreate[i], &TextBox::GotFocus, this, Guarded([this, i] { txtCreate_GotFocus(i); }));
    }
    connect(dtpCreate[0], &QDateEdit::dateChanged, this, Guarded(this, &frmCreate::dtpCreate_Change));
    connect(chkCreate[0], &QCheckBox::toggled, this, Guarded(this, &frmCreate::chkCreate_Click));
    // The entries end with the buttons, because a cabinet has no parent and this dialog therefore
    // has no list to add.
    frame_ = {lblCreate[3], lblCreate[2], txtCreate[0], txtCreate[1], dtpCreate[0], chkCreate[0], cmdCrCab};

    Form_Load();
}

void frmCreate::Form_Load() { LoadFrame(); }

void frmCreate::GetItemInfo()
{
    try {
        setWindowTitle(QStringLiteral("Edit Cabinet"));
        SetTabLabel(lblCreate[2], QStringLiteral("Cabinet Properties:"), true);
        // 11 marks an edited cabinet, next to 12 for a drawer and 13 for a folder in the sister
        // dialogs.
        miCrType = 11;
        ShowRecord(ReadContainer(ContainerKind::Cabinet, EditedId()));
    } catch (const DbError &error) {
        FailPreparing(error);
        return;
    }
    // Showing the record changes text, date and lock box, and their signals can raise the flag.
    // Clearing it here leaves only later changes counted; after a DbError the line is not reached.
    mbChanged = false;
}

void frmCreate::txtCreate_Change(int) { mbChanged = true; }
void frmCreate::txtCreate_GotFocus(int index) { SelectAllOnEntry(index); }
void frmCreate::dtpCreate_Change() { mbChanged = true; }
void frmCreate::chkCreate_Click() { mbChanged = true; }
void frmCreate::cmdCrCab_Click(int index) { ButtonClick(index); }
