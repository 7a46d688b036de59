#include "TextBox.h"

#include "HandlerGuard.h"
#include "core/Text.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextCursor>

TextBox::TextBox(bool multiLine, int maxLength, QWidget *parent)
    : QPlainTextEdit(parent), multiLine_(multiLine), maxLength_(maxLength)
{
    setTabChangesFocus(true);
    if (multiLine) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        document()->setDocumentMargin(2);
    }
    connect(this, &QPlainTextEdit::textChanged, this, Guarded([this] {
        if (cutting_)
            return;
        if (!settingText_)
            CutToMaxLength();
        emit Changed();
    }));
}

void TextBox::setText(const QString &text)
{
    // The limit holds for typing; a stored text longer than it is shown whole, so saving
    // it unchanged never shortens it.
    settingText_ = true;
    setPlainText(text);
    settingText_ = false;
}

void TextBox::CutToMaxLength()
{
    const QString text = toPlainText();
    const qsizetype excess = CharacterCount(text) - maxLength_;
    if (excess <= 0)
        return;
    cutting_ = true;
    // What was just typed or pasted ends at the cursor: the part that does not fit goes.
    // Cursor positions count UTF-16 units, the limit whole characters.
    QTextCursor cursor = textCursor();
    const qsizetype before = CharacterCount(text.left(cursor.position()));
    if (before >= excess) {
        cursor.setPosition(int(LeftCharacters(text, before - excess).size()), QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(int(LeftCharacters(text, maxLength_).size()));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    setTextCursor(cursor);
    cutting_ = false;
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    // A one-line box leaves Enter to the dialog, whose default button takes it.
    if (!multiLine_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    emit GotFocus();
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // The field is left for another control; a message box or another window taking the
    // focus leaves it where it is.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit LostFocus();
}

void TextBox::insertFromMimeData(const QMimeData *source)
{
    if (multiLine_ || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    insertPlainText(source->text().replace(lineBreaks, QStringLiteral(" ")));
}
