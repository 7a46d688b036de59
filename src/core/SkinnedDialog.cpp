#include "SkinnedDialog.h"

#include "DialogServices.h"
#include "HandlerGuard.h"
#include "platform/PictureButton.h"
#include "platform/Twips.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QShortcut>
#include <QWindow>

namespace {
const QColor kConfirmColour(0, 153, 0);
const QColor kCancelColour(255, 51, 51);
const QColor kOtherColour(0, 153, 153);
const QSize kWideButton(TwipsToPixels(1260), TwipsToPixels(420));
const QSize kCloseButton(TwipsToPixels(360), TwipsToPixels(360));
constexpr int kF1 = 112;

QList<QKeySequence> F1WithAnyModifiers()
{
    const Qt::KeyboardModifier held[] = {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier};
    QList<QKeySequence> keys;
    for (int combination = 0; combination < 8; ++combination) {
        Qt::KeyboardModifiers modifiers;
        for (int i = 0; i < 3; ++i)
            if (combination & (1 << i))
                modifiers |= held[i];
        keys << QKeySequence(QKeyCombination(modifiers, Qt::Key_F1));
    }
    return keys;
}
}

SkinnedDialog::SkinnedDialog(QWidget *parent) : QDialog(parent)
{
    imgLstCreate[0] = CloseButtonPictures(kCloseButton);
    imgLstCreate[1] = WideButtonPictures(kWideButton);

    imgCreate[1] = new QLabel(this);
    imgCreate[1]->setObjectName(QStringLiteral("imgCreate1"));
    imgCreate[1]->setScaledContents(true);
    imgCreate[1]->move(0, 0);
    imgCreate[1]->lower();
    imgCreate[1]->installEventFilter(this);

    // F1 reaches the dialog wherever the focus is, whatever modifier keys are held.
    auto *help = new QShortcut(this);
    help->setKeys(F1WithAnyModifiers());
    connect(help, &QShortcut::activated, this, Guarded([this] { Form_KeyUp(kF1); }));
}

PictureButton *SkinnedDialog::AddPictureButton(const QString &caption, ButtonRole role, int left, int top,
                                               int width, int height)
{
    auto *button = new PictureButton(caption, this);
    button->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
    const int index = int(pictureButtons_.size());
    pictureButtons_.push_back(button);
    buttonRoles_.push_back(role);
    // The close button stands in the dialog's title, which takes no focus in a desktop
    // dialog: Tab never stops on it, so Enter cannot close the dialog there unseen. Escape
    // is the keyboard's way out.
    if (role == ButtonRole::Close)
        button->setFocusPolicy(Qt::NoFocus);
    connect(button, &PictureButton::MouseEnter, this, Guarded([this, index] { Buttons_MouseEnter(index); }));
    connect(button, &PictureButton::MouseLeave, this, Guarded([this, index] { Buttons_MouseLeave(index); }));
    Buttons_MouseLeave(index);
    return button;
}

std::array<PictureButton *, 3> SkinnedDialog::AddOkCancelClose(const QString &arrayName, QPoint ok, QPoint cancel,
                                                               QPoint close, const std::function<void(int)> &click)
{
    const int wide = 1260, high = 420, side = 360;
    const std::array<PictureButton *, 3> buttons{
        AddPictureButton(QStringLiteral("OK"), ButtonRole::Confirm, ok.x(), ok.y(), wide, high),
        AddPictureButton(QStringLiteral("Cancel"), ButtonRole::Cancel, cancel.x(), cancel.y(), wide, high),
        AddPictureButton(QString(), ButtonRole::Close, close.x(), close.y(), side, side)};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setObjectName(arrayName + QString::number(i));
        connect(buttons[i], &PictureButton::clicked, this, Guarded([click, i] { click(i); }));
    }
    buttons[0]->setDefault(true);
    // Tab meets the two wide buttons in the order they stand.
    if (cancel.x() < ok.x())
        QWidget::setTabOrder(buttons[1], buttons[0]);
    return buttons;
}

int SkinnedDialog::exec() { return refusedToOpen_ ? QDialog::Rejected : QDialog::exec(); }

void SkinnedDialog::RefuseToOpen()
{
    refusedToOpen_ = true;
    reject();
}

void SkinnedDialog::Buttons_MouseEnter(int index)
{
    PictureButton *button = pictureButtons_.at(index);
    switch (buttonRoles_.at(index)) {
    case ButtonRole::Confirm:
        button->SetPicture(Picture(imgLstCreate[1], 2));
        button->SetTextColor(kConfirmColour);
        break;
    case ButtonRole::Cancel:
        button->SetPicture(Picture(imgLstCreate[1], 5));
        button->SetTextColor(kCancelColour);
        break;
    case ButtonRole::Close:
        button->SetPicture(Picture(imgLstCreate[0], 2));
        button->SetTextColor(kCancelColour);
        break;
    case ButtonRole::Other:
        button->SetPicture(Picture(imgLstCreate[1], 8));
        button->SetTextColor(kOtherColour);
        break;
    }
}

void SkinnedDialog::Buttons_MouseLeave(int index)
{
    PictureButton *button = pictureButtons_.at(index);
    switch (buttonRoles_.at(index)) {
    case ButtonRole::Confirm: button->SetPicture(Picture(imgLstCreate[1], 1)); break;
    case ButtonRole::Cancel: button->SetPicture(Picture(imgLstCreate[1], 4)); break;
    case ButtonRole::Close: button->SetPicture(Picture(imgLstCreate[0], 1)); break;
    case ButtonRole::Other: button->SetPicture(Picture(imgLstCreate[1], 7)); break;
    }
    button->SetTextColor(Qt::black);
}

void SkinnedDialog::ShapeDialogWindow()
{
    // Only the client area shows; the system frame is left off rather than cut away.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 25, 25);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    imgCreate[1]->resize(size());
    // A dialog that chose its own background colour keeps that tone under the picture.
    imgCreate[1]->setPixmap(autoFillBackground() ? DialogBackground(size(), palette().color(QPalette::Window))
                                                 : DialogBackground(size()));
    FitCaptionsToText();
}

void SkinnedDialog::FitCaptionsToText()
{
    // Places are given for the original fonts; a caption set in a wider font grows to the
    // right, as far as its container allows, rather than being cut off.
    for (QWidget *control : findChildren<QWidget *>()) {
        const auto *label = qobject_cast<QLabel *>(control);
        const bool textLabel = label && label->pixmap().isNull() && !label->wordWrap();
        // Check boxes and option buttons; command buttons keep their size.
        const bool choice = qobject_cast<QAbstractButton *>(control) && !qobject_cast<QPushButton *>(control);
        const bool caption = textLabel || choice;
        if (!caption || !control->parentWidget())
            continue;
        const int wanted = control->sizeHint().width();
        const int room = control->parentWidget()->width() - control->x();
        if (wanted > control->width())
            control->resize(std::min(wanted, room), control->height());
    }
}

void SkinnedDialog::Form_MouseDown(double x, double y)
{
    mbDragging = true;
    miDragX = RoundHalfEven(x);
    miDragY = RoundHalfEven(y);
}

void SkinnedDialog::Form_MouseMove(double x, double y)
{
    if (!mbDragging)
        return;
    move(pos() + QPoint(TwipsToPixels(x - miDragX), TwipsToPixels(y - miDragY)));
}

void SkinnedDialog::Form_MouseUp() { mbDragging = false; }

void SkinnedDialog::Form_KeyUp(int key)
{
    if (key == kF1 && HelpContextId() > 0)
        ShowHelp(HelpContextId());
}

bool SkinnedDialog::HandleMouse(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF at = mouse->position() * kTwipsPerPixel;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Let the window manager move the window where it can; otherwise follow the pointer.
        if (windowHandle() && windowHandle()->startSystemMove())
            return true;
        Form_MouseDown(at.x(), at.y());
        return true;
    case QEvent::MouseMove:
        Form_MouseMove(at.x(), at.y());
        return true;
    case QEvent::MouseButtonRelease:
        Form_MouseUp();
        return true;
    default:
        return false;
    }
}

bool SkinnedDialog::eventFilter(QObject *watched, QEvent *event)
try {
    if (watched == imgCreate[1] && (event->type() == QEvent::MouseButtonPress ||
                                    event->type() == QEvent::MouseMove ||
                                    event->type() == QEvent::MouseButtonRelease))
        return HandleMouse(event);
    return QDialog::eventFilter(watched, event);
} catch (...) {
    EndHandlerFailure();
    return true;
}

// Only the dialog's own background drags it: presses that labels and panels pass on are
// not taken for the background.
void SkinnedDialog::mousePressEvent(QMouseEvent *event)
try {
    if (!childAt(event->position().toPoint()))
        HandleMouse(event);
} catch (...) {
    EndHandlerFailure();
}

void SkinnedDialog::mouseMoveEvent(QMouseEvent *event)
try {
    HandleMouse(event);
} catch (...) {
    EndHandlerFailure();
}

void SkinnedDialog::mouseReleaseEvent(QMouseEvent *event)
try {
    HandleMouse(event);
} catch (...) {
    EndHandlerFailure();
}
