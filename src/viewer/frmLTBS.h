#pragma once

#include "core/SkinnedDialog.h"

#include <array>

class frmDraw;
class QRadioButton;
class QSlider;

// "Line thickness/back style": the annotation pen's width and fill or highlighter.
class frmLTBS : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmLTBS(frmDraw *palette);

    QSlider *sldrLTBS;
    std::array<QRadioButton *, 2> optLTBS{};
    std::array<PictureButton *, 2> cmdLTBS{};

    void SetLTBS(int iLine, bool bCurFill);
    void cmdLTBS_Click(int index);

protected:
    int HelpContextId() const override;

private:
    frmDraw *palette_;
};
