#pragma once

#include "OpenWithTable.h"
#include "core/SkinnedDialog.h"

#include <array>
#include <vector>

class PictureButton;
class QLabel;
class QStandardItemModel;
class QTableView;

// "File Type Associations": the open-with table, and the way to edit one row's rule.
class frmFileTypeExt : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmFileTypeExt(QWidget *parent = nullptr);

    static void Open();

    QLabel *lblTitle = nullptr;
    QTableView *tdbgrdFileTypeExt = nullptr;
    // The grid's rows as last read.
    QStandardItemModel *adatFileTypeExt = nullptr;
    // 0 "Edit", 1 "Cancel", 2 the close button.
    std::array<PictureButton *, 3> cmdFileTypeExt{};

    // The grid's current row, -1 when there is none.
    int CurrentRow() const;
    // Reads the table again and makes `row` current once more (after an edit was saved).
    void LoadFileTypes(int row = -1);

public slots:
    void Form_Load();
    void cmdFileTypeExt_Click(int index);

protected:
    int HelpContextId() const override { return 1027; }

private:
    void EditCurrentRow();

    std::vector<FileTypeRow> rows_;
};
