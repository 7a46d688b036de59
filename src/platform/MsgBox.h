#pragma once

#include <QString>

#include <functional>

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MsgBoxRequest {
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgResult defaultButton = MsgResult::Ok;
    QString title;
};

inline const QString kProgramTitle = QStringLiteral("Vobix");

// The one way the program shows a message box. Returns the button pressed.
MsgResult MsgBox(const QString &text, MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                 MsgResult defaultButton = MsgResult::Ok, const QString &title = kProgramTitle);

// Shows "Error: n sentence" with the critical icon, the program's failure report.
void ReportError(int number, const QString &sentence);
// The same with the error's description, where there is one, on a second line.
void ReportError(int number, const QString &sentence, const QString &description, MsgIcon icon);

// Tests answer message boxes here instead of a person; an empty function restores the real box.
using MsgBoxAnswerer = std::function<MsgResult(const MsgBoxRequest &)>;
void SetMsgBoxAnswerer(MsgBoxAnswerer answerer);
