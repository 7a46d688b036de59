#pragma once

#include "core/frmSecurity.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

// Answers the program password's prompt shown as `modal`: an empty entry cancels it;
// `forTheSession` ticks "Apply to all secured items in this session".
inline void AnswerPasswordPrompt(QWidget *modal, const QString &typed, bool forTheSession = false)
{
    auto *prompt = qobject_cast<frmSecurity *>(modal);
    QVERIFY(prompt);
    if (typed.isEmpty()) {
        prompt->cmdSecurity_Click(1);
        return;
    }
    prompt->txtSecurity->setText(typed);
    prompt->chkSecurity->setChecked(forTheSession);
    prompt->cmdSecurity_Click(0);
}
