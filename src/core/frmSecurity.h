#pragma once

#include "SkinnedDialog.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class PictureButton;

// Asks for the program password before a locked item opens. It answers through gbPwdOK
// and, when the user asks for the whole session, gbUnlockAll. An opener lets the item
// pass without a prompt while gbStartingUp is set, unlocks it at once while gbUnlockAll
// is set, and otherwise clears gbPwdOK, shows the prompt modally and unlocks the item
// only if gbPwdOK is set once the prompt has closed.
class frmSecurity : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmSecurity(QWidget *parent = nullptr);

    // 0 "Enter Password:" inside Frame1, 1 the heading.
    std::array<QLabel *, 2> lblSecurity{};
    QGroupBox *Frame1;
    QLineEdit *txtSecurity;
    QCheckBox *chkSecurity;
    // 0 OK, 1 Cancel, 2 close.
    std::array<PictureButton *, 3> cmdSecurity{};

public slots:
    void Form_Load();
    void cmdSecurity_Click(int index);

protected:
    int HelpContextId() const override { return 1022; }

private:
    void CheckPassword();
};
