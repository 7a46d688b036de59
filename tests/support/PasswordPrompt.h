#pragma once

#include "core/frmSecurity.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

// Answers the password prompt that a handler under test shows: an empty entry cancels it.
inline void Answer(QWidget *modal, const QString &typed, bool forTheSession = false)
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
