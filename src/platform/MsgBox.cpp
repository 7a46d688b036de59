/*
 * Puts a question to the user and returns one MsgResult, whether a substitute function answers it
 * or a modal Qt dialog does. The ToQt overloads translate the request on the way in, and FromQt
 * translates the pressed button on the way out. The answering and placing functions are shared by
 * the whole process and stay in force until they are set again. Both error reports build their
 * text and go through the same MsgBox call.
 */
#include "MsgBox.h"

#include "BoxPlacement.h"
#include "WindowOwner.h"

#include <QMessageBox>

namespace {
// A local static is built on first use, so the function can be set even while other globals are
// still being constructed.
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

BoxPlacement &Placement()
{
    static BoxPlacement placement;
    return placement;
}

// A plain dialog with a close button only, placed once its size is known: the box sizes
// itself as it is shown.
class ProgramBox : public QMessageBox {
public:
    ProgramBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons, QWidget *owner)
        : QMessageBox(icon, title, text, buttons, owner,
                      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    {
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        // With no placement set, the box stays where Qt puts it.
        if (Placement())
            Placement()(this);
    }
};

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
    // Checked before any widget is built; the answer is returned as given, not compared with the
    // buttons requested.
    if (Answerer())
        return Answerer()(request);

    ProgramBox box(ToQt(icon), title, text, ToQt(buttons), OwnerOfNewWindow());
    // A default that is not among the buttons has no effect, as with YesNo and the default
    // argument Ok.
    box.setDefaultButton(ToQt(defaultButton));
    return FromQt(box.exec());
}

void ReportError(int number, const QString &sentence)
{
    MsgBox(QStringLiteral("Error: %1 %2").arg(number).arg(sentence), MsgIcon::Critical);
}

void ReportError(int number, const QString &sentence, const QString &description, MsgIcon icon)
{
    // Number 5, "Cannot open" and the description "Disk full" give "Error: 5 Cannot open", then
    // "Disk full" on the next line.
    const QString first = QStringLiteral("Error: %1 %2").arg(number).arg(sentence);
    MsgBox(description.isEmpty() ? first : first + u'\n' + description, icon);
}

void SetMsgBoxAnswerer(MsgBoxAnswerer answerer) { Answerer() = std::move(answerer); }

void SetBoxPlacement(BoxPlacement placement) { Placement() = std::move(placement); }
