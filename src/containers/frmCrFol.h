#pragma once

#include "ContainerDialog.h"

#include <array>

class QComboBox;

// Creates a folder in a chosen drawer of a chosen cabinet or edits one: cabinet, drawer,
// name, description, created date and lock flag. An edited folder keeps its drawer.
class frmCrFol : public ContainerDialog {
    Q_OBJECT
public:
    explicit frmCrFol(QWidget *parent = nullptr);

    // "QUERY" while a preparing method fills the lists, "EDIT" once they are ready.
    QString Tag;

    // 0 "Name:", 1 "Description:", 2 "Drawer", 3 "Cabinet:", 4 the tab label, 5 the
    // heading, 6 "Created:".
    std::array<QLabel *, 7> lblCreate{};
    QLabel *picCreate;
    // 0 cabinet, 1 drawer.
    std::array<QComboBox *, 2> cboCrFol{};
    // 0 Name, 1 Description.
    std::array<TextBox *, 2> txtcrFol{};
    std::array<QDateEdit *, 1> dtpCrFol{};
    std::array<QCheckBox *, 1> chkCrFol{};
    // 0 OK, 1 Cancel, 2 close.
    std::array<PictureButton *, 3> cmdCrFol{};


public slots:
    void Form_Load();
    // Lists the cabinets and chooses the cabinet and drawer msKey lies in; create mode.
    void SetNewItemInfo();
    void GetItemInfo() override;
    // Choosing a cabinet lists its drawers and chooses the first.
    void cboCrFol_Click(int index);
    void txtcrFol_Change(int index);
    void txtcrFol_GotFocus(int index);
    void cmdCrFol_Click(int index);

protected:
    void PrepareNewItem() override { SetNewItemInfo(); }
};
