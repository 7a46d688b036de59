#pragma once

#include <QPlainTextEdit>

// A text box as the dialogs design them: one line or several, holding at most a given
// number of characters. Changed reports every change of the text, typed or set; input
// beyond the limit is cut off, as a paste that does not fit would be. LostFocus reports
// the focus moving on to another control of the window.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    TextBox(bool multiLine, int maxLength, QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString &text);
    int maxLength() const { return maxLength_; }

signals:
    void Changed();
    void GotFocus();
    void LostFocus();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void CutToMaxLength();

    bool multiLine_;
    int maxLength_;
    bool cutting_ = false;
    bool settingText_ = false;
};
