#pragma once

#include <QDateEdit>

// A date box that also takes a whole date typed in one go, "11/30/2026" or "11302026",
// wherever the cursor stood: the box on its own jumps a section at a separator typed after
// a full month, so the day would land in the year. The arrow keys still step a section.
class TypedDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TypedDateEdit(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // What was typed since the box took the focus or a key other than a digit or a separator.
    QString typed_;
};

// The date that `typed` spells out whole, month first: "m/d/yyyy" with "/", "-" or "." between,
// or the eight digits "mmddyyyy". Invalid for anything else.
QDate WholeTypedDate(const QString &typed);
