#pragma once

#include "ContainerDialog.h"

#include <array>

class QComboBox;

// Creates a drawer in a chosen cabinet or edits one: cabinet, name, description, created
// date and lock flag. An edited drawer keeps its cabinet.
class frmCrDr : public ContainerDialog {
    Q_OBJECT
public:
    explicit frmCrDr(QWidget *parent = nullptr);

    // 0 "Name:", 1 "Description:", 2 "Cabinet:", 3 the tab label, 4 the heading, 5 "Created:".
    std::array<QLabel *, 6> lblCreate{};
    QLabel *picCreate;
    std::array<QComboBox *, 1> cboCrDr{};
    // 0 Name, 1 Description.
    std::array<TextBox *, 2> txtCrDr{};
    std::array<QDateEdit *, 1> dtpCrDr{};
    std::array<QCheckBox *, 1> chkCrDr{};
    // 0 OK, 1 Cancel, 2 close.
    std::array<PictureButton *, 3> cmdCrDra{};


public slots:
    void Form_Load();
    // Lists the cabinets and chooses the one msKey lies in; create mode.
    void SetNewItemInfo();
    void GetItemInfo() override;
    void txtCrDr_Change(int index);
    void txtCrDr_GotFocus(int index);
    void cboCrDr_Click();
    void chkCrDr_Click();
    void cmdCrDra_Click(int index);

protected:
    void PrepareNewItem() override { SetNewItemInfo(); }
};
