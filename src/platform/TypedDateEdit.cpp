/*
 * Gathers the date characters typed in a row and, once they have a whole date's shape, sets the
 * date in one step. Until then each key also goes on to the base class, whose sections may already
 * have changed the date; the date saved at the first character is what a refusal puts back. Enter
 * or loss of focus refuses a text that looks whole but never got the shape, while other keys and
 * clicks just drop it.
 */
#include "TypedDateEdit.h"

#include <QKeyEvent>
#include <QRegularExpression>

#include <utility>

namespace {
bool IsDateCharacter(const QString &text)
{
    static const QRegularExpression dateCharacter(QStringLiteral("^[0-9/.-]$"));
    return dateCharacter.match(text).hasMatch();
}

QRegularExpressionMatch MatchSeparated(const QString &typed)
{
    // The \2 demands the same separator twice: "11/30-2026" does not match.
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4})$"));
    return separated.match(typed);
}

QRegularExpressionMatch MatchDigits(const QString &typed)
{
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    return digits.match(typed);
}

bool IsEnter(const QKeyEvent *event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }
}

QDate WholeTypedDate(const QString &typed)
{
    QRegularExpressionMatch match = MatchSeparated(typed);
    if (match.hasMatch())
        return QDate(match.captured(4).toInt(), match.captured(1).toInt(), match.captured(3).toInt());
    match = MatchDigits(typed);
    if (match.hasMatch())
        return QDate(match.captured(3).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
    return {};
}

bool HasWholeDateShape(const QString &typed) { return MatchSeparated(typed).hasMatch() || MatchDigits(typed).hasMatch(); }

bool MeantAsWholeDate(const QString &typed)
{
    // "11/30/26" passes and is refused when typing ends; "11/30" has one separator and stays what
    // the sections made of it.
    static const QRegularExpression twoSeparators(QStringLiteral("[/.-].*[/.-]"));
    static const QRegularExpression eightDigits(QStringLiteral("\\d{8}"));
    return twoSeparators.match(typed).hasMatch() || eightDigits.match(typed).hasMatch();
}

TypedDateEdit::TypedDateEdit(QWidget *parent) : QDateEdit(parent) {}

void TypedDateEdit::focusInEvent(QFocusEvent *event)
{
    typed_.clear();
    QDateEdit::focusInEvent(event);
}

void TypedDateEdit::focusOutEvent(QFocusEvent *event)
{
    // The box's own fix-up first, so that the refusal has the last word.
    QDateEdit::focusOutEvent(event);
    EndTyping();
}

void TypedDateEdit::mousePressEvent(QMouseEvent *event)
{
    typed_.clear();
    mark_.Unmark();
    QDateEdit::mousePressEvent(event);
}

void TypedDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (IsDateCharacter(event->text())) {
        // The sections follow the keys only until the text has a whole date's shape.
        if (TypeEndsWholeDate(event->text())) {
            event->accept();
            return;
        }
    } else if (IsEnter(event)) {
        EndTyping();
    } else {
        typed_.clear();
    }
    QDateEdit::keyPressEvent(event);
}

bool TypedDateEdit::TypeEndsWholeDate(const QString &character)
{
    // Runs before the base class sees the first character, so the date is still untouched.
    if (typed_.isEmpty()) {
        dateBefore_ = date();
        mark_.Unmark();
    }
    typed_ += character;
    if (!HasWholeDateShape(typed_))
        return false;
    const QDate whole = WholeTypedDate(typed_);
    if (whole.isValid()) {
        // Emptied so that the next character starts a new text and saves the date anew.
        typed_.clear();
        setDate(whole);
    } else {
        Refuse();
    }
    // The completing key is swallowed, or a section would alter the date just set.
    return true;
}

void TypedDateEdit::EndTyping()
{
    // A text already taken or refused left this empty, so nothing is refused twice.
    if (MeantAsWholeDate(typed_))
        Refuse();
    typed_.clear();
}

void TypedDateEdit::Refuse()
{
    const QString refused = std::exchange(typed_, QString());
    setDate(dateBefore_);
    mark_.Mark(NotADateReason(refused));
}
