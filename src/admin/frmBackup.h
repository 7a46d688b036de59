#pragma once

#include "core/SkinnedDialog.h"

#include <array>

class QLabel;
class QLineEdit;
class PictureButton;

// Backs the data folder up into one archive, or restores it from one. It comes in backup
// mode; the restore command relabels it, and the caption of cmdBackup(0) tells the mode.
class frmBackup : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmBackup(QWidget *parent = nullptr);

    // 0 the path box's label, 1 the heading, 2 the title.
    std::array<QLabel *, 3> lblBackup{};
    // The archive's path; only the load, the opener, Browse and the extension rule write it.
    QLineEdit *txtBackup = nullptr;
    // 0 Backup or Restore, 1 Cancel, 2 close, 3 Change or Open.
    std::array<PictureButton *, 4> cmdBackup{};

    // What the restore command sets before it shows the dialog.
    void SetRestoreMode();

public slots:
    void Form_Load();
    void cmdBackup_Click(int index);
    void cmdBackup_MouseEnter(int index) { Buttons_MouseEnter(index); }
    void cmdBackup_MouseLeave(int index) { Buttons_MouseLeave(index); }

protected:
    int HelpContextId() const override { return IsRestoreMode() ? 1024 : 1023; }

private:
    bool IsRestoreMode() const;
    void Browse();
    void BackupDatabase();
    void RestoreDatabase();
};
