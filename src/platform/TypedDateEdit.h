#pragma once

#include "RefusalMark.h"

#include <QDateEdit>

// A date box that also takes a whole date typed in one go, "11/30/2026" or "11302026",
// wherever the cursor stood: the box on its own jumps a section at a separator typed after
// a full month, so the day would land in the year. The arrow keys still step a section.
// A whole text typed that is no date (02/30/2026, 11/30/26) keeps the date the box had and
// marks the box, rather than letting the sections bend it into another date.
class TypedDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TypedDateEdit(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Adds a date character to the typed text; true when that completes a whole date's
    // shape, which is then taken, or refused when it is no date.
    bool TypeEndsWholeDate(const QString &character);
    // The typed text has ended (Enter, the focus gone): a whole date left unfinished is refused.
    void EndTyping();
    // The date before the typed text put back, the box marked with the text refused.
    void Refuse();

    // What was typed since the box took the focus or a key other than a digit or a separator.
    QString typed_;
    // The date before that text began.
    QDate dateBefore_;
    RefusalMark mark_{*this};
};

// The date that `typed` spells out whole, month first: "m/d/yyyy" with "/", "-" or "." between,
// or the eight digits "mmddyyyy". Invalid for anything else.
QDate WholeTypedDate(const QString &typed);
// Whether `typed` has the whole shape WholeTypedDate reads, whether or not it is a date.
bool HasWholeDateShape(const QString &typed);
// Whether `typed` is meant as a whole date rather than digits for one section: it holds a
// separator between each of month, day and year, or eight digits.
bool MeantAsWholeDate(const QString &typed);
