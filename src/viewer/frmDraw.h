#pragma once

#include <QDialog>

#include <array>

class frmDocView;
class QAction;
class QMenu;
class QToolButton;

// The annotation palette: seven tool buttons; a right click offers the colour, the font
// (text tool) and the thickness and back style, which every tool shares.
class frmDraw : public QDialog {
    Q_OBJECT
public:
    explicit frmDraw(frmDocView *viewer);

    std::array<QToolButton *, 7> cmdDraw{};
    QMenu *mnuPUTools;
    QAction *mnuPUColor, *mnuPUFont, *mnuPULTBS;

    // Thickness and back style, carried between the viewer and the thickness dialog.
    int iLineThickness = 1;
    bool bFill = false;

    void cmdDraw_Click(int index, bool value);
    // Shows the popup for a tool button; "Font" only for the text tool.
    void cmdDraw_RightClick(int index, const QPoint &globalPosition);
    void PreparePopup(int index);
    void mnuPUColor_Click();
    void mnuPUFont_Click();
    void mnuPULTBS_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    frmDocView *viewer_;
};
