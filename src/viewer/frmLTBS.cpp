/*
 * Lets the user choose a line thickness and a back style for the palette that opened it. The
 * palette first hands in its current values through SetLTBS, then runs the dialog; OK writes the
 * choice straight into the palette's fields, and Cancel leaves them alone. The caller therefore
 * reads the result from those fields, not from exec.
 */
#include "frmLTBS.h"

#include "core/DialogControls.h"
#include "core/DialogServices.h"
#include "core/HandlerGuard.h"
#include "frmDraw.h"
#include "platform/Colours.h"
#include "platform/PictureButton.h"
#include "platform/Twips.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QSlider>

namespace {
const QColor kBackground(182, 203, 224);
}

frmLTBS::frmLTBS(frmDraw *palette) : SkinnedDialog(palette), palette_(palette)
{
    setObjectName(QStringLiteral("frmLTBS"));
    setWindowTitle(QStringLiteral("Line thickness/back style"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(TwipsToPixels(3900), TwipsToPixels(2700));

    auto *thickness = new QGroupBox(QStringLiteral("Line thickness"), this);
    PlaceInTwips(thickness, 120, 120, 3660, 900);
    sldrLTBS = new QSlider(Qt::Horizontal, thickness);
    sldrLTBS->setObjectName(QStringLiteral("sldrLTBS"));
    sldrLTBS->setRange(0, 10);
    sldrLTBS->setTickPosition(QSlider::TicksBelow);
    PlaceInTwips(sldrLTBS, 120, 330, 3420, 450);

    auto *backStyle = new QGroupBox(QStringLiteral("Back style"), this);
    PlaceInTwips(backStyle, 120, 1080, 3660, 900);
    const char *const captions[2] = {"Fill", "Transparent"};
    for (int index = 0; index < 2; ++index) {
        // Sharing the group box as parent makes the two buttons exclusive: checking one releases
        // the other.
        optLTBS[std::size_t(index)] = new QRadioButton(QString::fromLatin1(captions[index]), backStyle);
        optLTBS[std::size_t(index)]->setObjectName(QStringLiteral("optLTBS%1").arg(index));
        // The lefts come to 240 and 1920; with a width of 1560 that leaves 120 twips between the
        // buttons.
        PlaceInTwips(optLTBS[std::size_t(index)], 240 + index * 1680, 390, 1560, 300);
        SetBackgroundColour(optLTBS[std::size_t(index)], kBackground);
    }

    cmdLTBS[0] = AddPictureButton(QStringLiteral("OK"), ButtonRole::Confirm, 2520, 2130, 1260, 420);
    cmdLTBS[1] = AddPictureButton(QStringLiteral("Cancel"), ButtonRole::Cancel, 1140, 2130, 1260, 420);
    for (int index = 0; index < 2; ++index) {
        cmdLTBS[std::size_t(index)]->setObjectName(QStringLiteral("cmdLTBS%1").arg(index));
        connect(cmdLTBS[std::size_t(index)], &PictureButton::clicked, this, Guarded([this, index] { cmdLTBS_Click(index); }));
    }
    SetTabOrder({optLTBS[1], cmdLTBS[1], cmdLTBS[0]});
    // Enter stands for OK, as in the other OK and Cancel dialogs; Cancel, the first button
    // Tab meets, would throw the choice away.
    cmdLTBS[0]->setDefault(true);

    // Form_Load
    SetBackgroundColour(this, kBackground);
    CentreOnMainWindow(this);
    ShapeDialogWindow();
}

// The same number as kHelpContextId of the palette, so both windows ask for one help topic.
int frmLTBS::HelpContextId() const { return 1018; }

// Call this before exec, since the constructor checks neither back style. With 4 and true the
// slider stands at 4 and "Fill" is checked; a thickness outside 0 to 10 is held to the nearer end
// by the slider.
void frmLTBS::SetLTBS(int iLine, bool bCurFill)
{
    sldrLTBS->setValue(iLine);
    optLTBS[bCurFill ? 0 : 1]->setChecked(true);
}

void frmLTBS::cmdLTBS_Click(int index)
{
    if (index == 0) {
        // Both fields are written before accept, so they are up to date when exec returns to the
        // palette.
        palette_->iLineThickness = sldrLTBS->value();
        palette_->bFill = optLTBS[0]->isChecked();
        accept();
        return;
    }
    reject();
}
