#pragma once

#include "Artwork.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class PictureButton;

// The look most dialogs share: only the client area shows, with rounded corners and a
// stretched background picture; the background drags the dialog; picture buttons change
// picture and text colour under the pointer; F1 opens the dialog's help topic.
class SkinnedDialog : public QDialog {
    Q_OBJECT
public:
    enum class ButtonRole { Confirm, Cancel, Close, Other };

    explicit SkinnedDialog(QWidget *parent = nullptr);

    // Does not open once its preparation has failed and said so (RefuseToOpen).
    int exec() override;

    // imgCreate(1) is the background; element 0, where a dialog has it, is its tab picture.
    std::array<QLabel *, 2> imgCreate{};
    // imgLstCreate(0): the small close button; imgLstCreate(1): the wide command buttons.
    std::array<PictureList, 2> imgLstCreate;

    bool mbDragging = false;
    int miDragX = 0;
    int miDragY = 0;

    // Drag handlers; positions in twips relative to the client area.
    void Form_MouseDown(double x, double y);
    void Form_MouseMove(double x, double y);
    void Form_MouseUp();
    void Form_KeyUp(int key);

    // Hover look of the dialog's picture buttons, by their index in the button array.
    void Buttons_MouseEnter(int index);
    void Buttons_MouseLeave(int index);

protected:
    // 0 for a dialog without a help topic of its own: F1 does nothing there.
    virtual int HelpContextId() const = 0;
    // Its preparation failed and the user has been told: the dialog closes and will not open.
    void RefuseToOpen();

    // Creates a picture button of the array at a place and size given in twips.
    PictureButton *AddPictureButton(const QString &caption, ButtonRole role, int left, int top, int width,
                                    int height);
    // Buttons 0 OK, 1 Cancel and 2 close of the button array `arrayName`, each at its design
    // place (left, top in twips); a click reaches `click` with the button's index. Enter
    // stands for OK, as Escape already stands for Cancel in every dialog.
    std::array<PictureButton *, 3> AddOkCancelClose(const QString &arrayName, QPoint ok, QPoint cancel,
                                                    QPoint close, const std::function<void(int)> &click);
    // The client area's rounded window region and the background sized to it.
    void ShapeDialogWindow();
    void FitCaptionsToText();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    std::vector<PictureButton *> pictureButtons_;

private:
    bool HandleMouse(QEvent *event);

    std::vector<ButtonRole> buttonRoles_;
    bool refusedToOpen_ = false;
};
