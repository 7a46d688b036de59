/*
 * Shows a focus frame by watching a control's focus events: focus in attaches the frame, focus out
 * detaches it, which hides it.
 */
#include "FocusFrame.h"

#include <QEvent>
#include <QFocusFrame>

namespace {
class FocusFollower : public QObject {
public:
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
        // The event is only watched: true would keep it from the control.
        return false;
    }

private:
    QWidget *control_;
    QFocusFrame *frame_;
};
}

// The control is the follower's parent and deletes it with itself.
void FrameWhileFocused(QWidget *control) { new FocusFollower(control); }
