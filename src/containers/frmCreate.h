#pragma once

#include "ContainerDialog.h"

#include <array>

// Creates a cabinet or edits one: name, description, created date and lock flag.
class frmCreate : public ContainerDialog {
    Q_OBJECT
public:
    explicit frmCreate(QWidget *parent = nullptr);

    // 0 "Name:", 1 "Description:", 2 the tab label, 3 the heading, 4 "Created:".
    std::array<QLabel *, 5> lblCreate{};
    QLabel *picCreate;
    // 0 Name, 1 Description.
    std::array<TextBox *, 2> txtCreate{};
    std::array<QDateEdit *, 1> dtpCreate{};
    std::array<QCheckBox *, 1> chkCreate{};
    // 0 OK, 1 Cancel, 2 close.
    std::array<PictureButton *, 3> cmdCrCab{};

public slots:
    void Form_Load();
    void GetItemInfo() override;
    void txtCreate_Change(int index);
    void txtCreate_GotFocus(int index);
    void dtpCreate_Change();
    void chkCreate_Click();
    void cmdCrCab_Click(int index);
};
