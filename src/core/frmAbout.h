#pragma once

#include <QDialog>

#include <array>

class QLabel;
class Panel3D;
class PictureButton;

// The About box: product line, version and rights notice over the product artwork, with
// "OK" and "System Info...". Shown modally; nothing is set before or read after.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    Panel3D *spnlSplash;
    // 1: the artwork the texts and buttons stand on; 0: the illustration inside it.
    std::array<QLabel *, 2> picLicense{};
    // 0: "OK", 1: "System Info...".
    std::array<PictureButton *, 2> cmdLicense{};
    // 0: product line, 1: version, 2: rights notice.
    std::array<QLabel *, 3> lblLicense{};

public slots:
    void Form_Load();
    void cmdLicense_Click(int index);
    // Starts the desktop's system-information program, or says that there is none.
    void StartSysInfo();
};

// The system-information programs the About box looks for on PATH, in order of preference.
inline const std::array<const char *, 4> kSystemInfoPrograms{"hardinfo2", "hardinfo", "kinfocenter",
                                                             "gnome-system-monitor"};
