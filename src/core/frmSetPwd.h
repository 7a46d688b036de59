#pragma once

#include "SkinnedDialog.h"

#include <array>

class QLabel;
class QLineEdit;
class PictureButton;

// Sets, changes or removes the program password: the previous password must be given
// (left empty while none is set), then the new one twice; both new boxes empty remove it.
class frmSetPwd : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmSetPwd(QWidget *parent = nullptr);

    QLabel *lblSelScan;
    // Elements 3 to 5 only: "Prev. Password:", "New Password:", "Confirm Password:".
    std::array<QLabel *, 6> lblSettings{};
    // 0 previous, 1 new, 2 confirmation.
    std::array<QLineEdit *, 3> txtSetPwd{};
    // 0 OK, 1 Cancel, 2 close.
    std::array<PictureButton *, 3> cmdSetPwd{};

    // The stored password as read at load; empty when none is set.
    QString msStoredPassword;

public slots:
    void Form_Load();
    void cmdSetPwd_Click(int index);

protected:
    int HelpContextId() const override { return 1020; }

private:
    void LoadCurrentPassword();
    void TryUpdatePassword();
};
