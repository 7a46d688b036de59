#include "RefusalMark.h"

#include <QWidget>

void RefusalMark::Mark(const QString &reason)
{
    if (!marked_) {
        plainStyleSheet_ = field_.styleSheet();
        plainToolTip_ = field_.toolTip();
        marked_ = true;
    }
    // Only the field itself: the parts inside it (a date box's text line) keep their look.
    field_.setStyleSheet(QStringLiteral("%1 { border: 2px solid red; }")
                             .arg(QString::fromLatin1(field_.metaObject()->className())));
    field_.setToolTip(reason);
}

void RefusalMark::Unmark()
{
    if (!marked_)
        return;
    marked_ = false;
    field_.setStyleSheet(plainStyleSheet_);
    field_.setToolTip(plainToolTip_);
}

QString NotADateReason(const QString &text) { return QStringLiteral("%1 is not a date.").arg(text); }
