/*
 * Settles what focus and Enter do in a dialog, through event filters that live as children of the
 * widget they watch. Qt deletes each filter with that widget, so callers keep no pointer to it.
 */
#include "DialogKeyboard.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QPushButton>

namespace {
class FocusFollower : public QObject {
public:
    // The frame is a child of the control's parent, because a child of the control itself would be
    // clipped to the control's own area.
    explicit FocusFollower(QWidget *control)
        : QObject(control), control_(control), frame_(new QFocusFrame(control->parentWidget()))
    {
        frame_->hide();
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == control_ && event->type() == QEvent::FocusIn)
            frame_->setWidget(control_);
        else if (watched == control_ && event->type() == QEvent::FocusOut)
            frame_->setWidget(nullptr);
        // The event goes on to the control, which still handles its focus change.
        return false;
    }

private:
    QWidget *control_;
    QFocusFrame *frame_;
};

// Sees the Enter that no control of the dialog took, before the dialog would press its
// default button.
class FocusedButtonPress : public QObject {
public:
    explicit FocusedButtonPress(QDialog *dialog) : QObject(dialog), dialog_(dialog)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key press arrives at the dialog itself only after the focused control has ignored it,
        // so lists and fields keep first use of Enter.
        if (watched != dialog_ || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (auto *button = qobject_cast<QPushButton *>(dialog_->focusWidget()))
            button->click();
        // Swallowed even when no button has the focus; otherwise QDialog's own handling would look
        // for a default button to press.
        return true;
    }

private:
    QDialog *dialog_;
};
}

void FrameWhileFocused(QWidget *control) { new FocusFollower(control); }

void EnterPressesOnlyAFocusedButton(QDialog *dialog)
{
    // An auto-default button would be made the default as the dialog shows.
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        button->setAutoDefault(false);
    new FocusedButtonPress(dialog);
}

void StartInFirstOpenChoice(std::initializer_list<QComboBox *> choices, QWidget *field)
{
    for (QComboBox *list : choices) {
        // Index -1 means nothing is chosen: with lists at 2 and -1, the second gets the focus.
        if (list && list->isEnabled() && list->currentIndex() < 0) {
            list->setFocus();
            return;
        }
    }
    field->setFocus();
}
