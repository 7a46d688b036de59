#pragma once

#include "core/SkinnedDialog.h"

#include <array>

class QLabel;
class QListWidget;
class PictureButton;
class Scanner;

// Lists the scanners SANE knows and makes the chosen one the program's scanner
// (gsDeviceName and the stored settings). A scan dialog that opens it sets mbFromDocScreen
// and points mbScanDocs at its own flag, which then says whether a scanner was chosen.
class frmSelScan : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmSelScan(QWidget *parent = nullptr);

    bool mbFromDocScreen = false;
    bool *mbScanDocs = nullptr;

    QLabel *lblSelScan;
    QListWidget *lstSelScan;
    Scanner *Twain1;
    // 0 OK, 1 Cancel, 2 close.
    std::array<PictureButton *, 3> cmdSelScan{};

    void done(int result) override;

public slots:
    void Form_Load();
    void cmdSelScan_Click(int index);

protected:
    // No help topic of its own.
    int HelpContextId() const override { return 0; }

private:
    void FillDeviceList();
    void StoreChosenDevice();
};

// When no scanner is stored yet, a scan dialog lets the user choose one first; true when
// one is stored afterwards. `mbScanDocs` is the opener's flag the choice reports to.
bool ChooseScannerIfNone(QWidget *opener, bool &mbScanDocs);

// Whether SANE knows any scanner; false, after saying so, when it knows none or cannot tell.
bool ScannerFound(Scanner &scanner);
