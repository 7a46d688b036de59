#pragma once

#include <QString>

class QWidget;

// The mark of a field whose text was refused: a red frame, and the reason in its tooltip.
// Taking it off gives the field back its own look and tooltip.
class RefusalMark {
public:
    explicit RefusalMark(QWidget &field) : field_(field) {}

    void Mark(const QString &reason);
    void Unmark();

private:
    QWidget &field_;
    bool marked_ = false;
    QString plainStyleSheet_;
    QString plainToolTip_;
};

// The reason a text meant as a date is refused.
QString NotADateReason(const QString &text);
