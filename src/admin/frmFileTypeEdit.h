#pragma once

#include "core/SkinnedDialog.h"

#include <array>

class PictureButton;
class QComboBox;
class QLabel;
class TextBox;
class frmFileTypeExt;
struct FileTypeRow;

// "Edit File Type Association": one row's rule, chosen from the two on offer. Its save
// refreshes the list it was opened from.
class frmFileTypeEdit : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmFileTypeEdit(frmFileTypeExt *list);

    QLabel *lblTitle = nullptr;
    // 0 "File Type:", 1 "Description:"; both read-only.
    std::array<TextBox *, 2> txtFileTypeEdit{};
    QComboBox *cboFileTypeEdit = nullptr;
    // 0 "Save", 1 "Cancel", 2 the close button.
    std::array<PictureButton *, 3> cmdFileTypeExt{};

    // Shows a row; false when its stored rule is neither of the two on offer.
    bool ShowRow(const FileTypeRow &row);

public slots:
    void Form_Load();
    void cmdFileTypeExt_Click(int index);
    void txtFileTypeEdit_GotFocus(int index);

protected:
    int HelpContextId() const override { return 1027; }

private:
    void Save();

    frmFileTypeExt *list_;
};
