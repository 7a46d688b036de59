#pragma once

#include "core/SkinnedDialog.h"
#include "scanning/ScanSettingControls.h"

#include <array>

class PictureButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class TextBox;
class QRadioButton;
class QSlider;
struct SystemSettings;

// "System Settings": the scan defaults with their object-type presets, the folder entry
// that starts Kelpra, and the captions of the two user fields.
class frmSettings : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmSettings(QWidget *parent = nullptr);

    // Shows the dialog over the main window, as every opener does.
    static void Open();

    QLabel *lblTitle = nullptr;
    // 0 "Object Type", 1 "About Colors", 2 "Compression Type", 3 "File Type",
    // 4 "Scanning resolution", 5 "Quality", 6 "Page Type", 7 "Renaming Document Fields".
    std::array<QGroupBox *, 8> fraSettings{};
    // 0 object type, 1 colours, 2 compression, 3 file type; the index is the stored value.
    std::array<QComboBox *, 4> cboSettings{};
    // 0 resolution, 2 quality.
    std::array<QSlider *, 3> sldrSettings{};
    // 0 the resolution's value, 8 the quality's; 1 and 2 the captions' labels.
    std::array<QLabel *, 9> lblSettings{};
    // 6 "Single Page", 7 "Multi-page".
    std::array<QRadioButton *, 8> optSettings{};
    std::array<QCheckBox *, 1> chkSettings{};
    // 3 the first user field's caption, 4 the second's.
    std::array<TextBox *, 5> txtSettings{};
    // 0 "&Save", 1 "Cancel", 2 "S&et Default", 3 "P&assword", 7 the close button.
    std::array<PictureButton *, 8> cmdSettings{};

    // True while the lists are filled or a stored row is copied in: no preset applies.
    bool mbFilling = false;

public slots:
    void Form_Load();
    void FillSettingLists();
    void LoadScanSettings(int idx);
    bool SaveScanSettings();
    void cboSettings_Click(int index);
    void sldrSettings_Click(int index);
    void cmdSettings_Click(int index);
    void txtSettings_GotFocus(int index);

protected:
    int HelpContextId() const override { return 1020; }

private:
    void BuildControls();
    void ShowSettings(const SystemSettings &settings);
    SystemSettings ShownSettings() const;
    ScanSettingControls Controls() const;
    void RetitleFieldColumns();
};
