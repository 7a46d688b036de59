#pragma once

#include "core/SkinnedDialog.h"
#include "scanning/ScanSettingControls.h"

#include <QString>

#include <array>
#include <vector>

class ImageControl;
class PictureButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QImage;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class Scanner;
struct DocumentProperties;
struct ScanSaveAnswer;

// The scan workstation: the settings panel with its object-type presets, scanning into the
// preview (one page, a sheet feeder's pages into a work file, or straight into the holding
// area), region extraction, and filing the previewed image as a new document or a held
// item, with the properties and folder the save-document dialog answers, kept in its hidden
// fields.
class frmScanDocs : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmScanDocs(QWidget *parent = nullptr);

    // As the main window opens it: target key of the selected node, mode 4, captions,
    // the stored settings, shown modally unless they could not be read.
    static void OpenToScan(const QString &selectedKey);

    // Node key of the target.
    QString msKey;
    // 4: a new scan.
    short miCrType = 0;
    // The select-scanner dialog chose a source.
    bool mbScanDocs = false;
    // The preview's tag: "1" once a page has arrived since the workstation opened.
    QString imgViewTag = QStringLiteral("0");

    // 8 the panel's heading, 10 the title.
    std::array<QLabel *, 11> lblScan{};
    QLabel *picCreate;
    // 0 Object Type, 1 About Colors, 2 resolution, 3 Compression Type, 4 File Type,
    // 5 Quality, 6 Page Type.
    std::array<QGroupBox *, 7> fraSettings{};
    // 0 object type, 1 colours, 2 compression, 3 file type.
    std::array<QComboBox *, 4> cboScanDocs{};
    // 0 resolution, 2 quality.
    std::array<QSlider *, 3> sldrScanDocs{};
    // 0 resolution value, 8 quality value.
    std::array<QLabel *, 9> lblScanDocs{};
    // 6 "Single Page", 7 "Multi-page".
    std::array<QRadioButton *, 8> optScanDocs{};
    // 0 "Remind Me Later"; 1 "Lock:", hidden.
    std::array<QCheckBox *, 2> chkScanDocs{};
    // Hidden document properties.
    std::array<QLineEdit *, 6> txtScanDocs{};
    std::array<QDateEdit *, 1> dtpScanDocs{};
    ImageControl *imgView;
    Scanner *imgScan1;
    // 0 Save, 1 Cancel, 2 close, 3 "&Settings" (never shown), 4 Scan.
    std::array<PictureButton *, 5> cmdScan{};

    // Loads the stored scan settings into the panel; a failure closes the workstation.
    void SetNewItemToScan();
    // False, after saying so, when the panel asks for several pages in one JPEG file.
    bool CheckMultiPageFileType();

public slots:
    void Form_Load();
    void cboScanDocs_Click(int index);
    void sldrScanDocs_Click(int index);
    void cmdScan_Click(int index);
    // A page from the scanner: codes 1 and 0 and the page.
    void imgScan1_ImageAcquired(int first, int second, const QImage &page);
    // A rectangle dragged on the preview, in image pixels.
    void imgView_RegionSelected(double left, double top, double right, double bottom);

protected:
    int HelpContextId() const override { return 1011; }

private:
    void BuildPanel();
    void FillScanSettingLists();
    ScanSettingControls Controls() const;

    void ScanButton();
    void ScanDocuments();
    void HandOverSettings();
    void FinishScan();
    // The preview's width in screen pixels, with its fraction.
    double PreviewWidth() const;
    void FitPreviewToWidth(double previewWidth);
    void EmptyPreview();
    bool PreviewIsWorkFile() const;
    std::vector<QImage> PreviewPages();
    void SaveButton();
    // Takes the folder into the target key and the properties into the hidden fields.
    void TakeSaveAnswer(const ScanSaveAnswer &answer);
    DocumentProperties ScannedProperties() const;
    void SaveImageAsDocument();
    void SaveImageToOnHold();

    bool mbLoadingSettings = false;
    // The previewed image was offered for saving or went to the holding area.
    bool mbImageHandled = false;
    // Pages the running acquisition has delivered.
    int miPagesAcquired = 0;
};
