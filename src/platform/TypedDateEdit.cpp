#include "TypedDateEdit.h"

#include <QKeyEvent>
#include <QRegularExpression>

namespace {
bool IsDateCharacter(const QString &text)
{
    static const QRegularExpression dateCharacter(QStringLiteral("^[0-9/.-]$"));
    return dateCharacter.match(text).hasMatch();
}
}

QDate WholeTypedDate(const QString &typed)
{
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    QRegularExpressionMatch match = separated.match(typed);
    if (match.hasMatch())
        return QDate(match.captured(4).toInt(), match.captured(1).toInt(), match.captured(3).toInt());
    match = digits.match(typed);
    if (match.hasMatch())
        return QDate(match.captured(3).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
    return {};
}

TypedDateEdit::TypedDateEdit(QWidget *parent) : QDateEdit(parent) {}

void TypedDateEdit::focusInEvent(QFocusEvent *event)
{
    typed_.clear();
    QDateEdit::focusInEvent(event);
}

void TypedDateEdit::mousePressEvent(QMouseEvent *event)
{
    typed_.clear();
    QDateEdit::mousePressEvent(event);
}

void TypedDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (!IsDateCharacter(event->text())) {
        typed_.clear();
        QDateEdit::keyPressEvent(event);
        return;
    }
    typed_ += event->text();
    const QDate whole = WholeTypedDate(typed_);
    if (!whole.isValid()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    typed_.clear();
    setDate(whole);
    event->accept();
}
