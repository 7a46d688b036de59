#include "MsgBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
MsgBoxAnswerer &Answerer()
{
    static MsgBoxAnswerer answerer;
    return answerer;
}

QMessageBox::StandardButton ToQt(MsgResult result)
{
    switch (result) {
    case MsgResult::Ok: return QMessageBox::Ok;
    case MsgResult::Cancel: return QMessageBox::Cancel;
    case MsgResult::Yes: return QMessageBox::Yes;
    case MsgResult::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons ToQt(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The window a box belongs to and stands above: the active one, else a shown window, such
// as the splash while the main window loads, which never takes the focus.
QWidget *BoxOwner()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            return window;
    return nullptr;
}

MsgResult FromQt(int button)
{
    switch (button) {
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    default: return MsgResult::Ok;
    }
}
}

MsgResult MsgBox(const QString &text, MsgIcon icon, MsgButtons buttons, MsgResult defaultButton,
                 const QString &title)
{
    const MsgBoxRequest request{text, icon, buttons, defaultButton, title};
    if (Answerer())
        return Answerer()(request);

    QMessageBox box(ToQt(icon), title, text, ToQt(buttons), BoxOwner());
    box.setDefaultButton(ToQt(defaultButton));
    return FromQt(box.exec());
}

void ReportError(int number, const QString &sentence)
{
    MsgBox(QStringLiteral("Error: %1 %2").arg(number).arg(sentence), MsgIcon::Critical);
}

void ReportError(int number, const QString &sentence, const QString &description, MsgIcon icon)
{
    MsgBox(QStringLiteral("Error: %1 %2\n%3").arg(number).arg(sentence, description), icon);
}

void SetMsgBoxAnswerer(MsgBoxAnswerer answerer) { Answerer() = std::move(answerer); }
