#pragma once

#include "core/SkinnedDialog.h"
#include "scanning/ScanFiling.h"

#include <QString>

#include <array>

class PictureButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QImage;
class QLabel;
class QRadioButton;
class Scanner;
class TextBox;
struct DocumentEntry;
struct DocumentProperties;

// The document dialog: a new document's properties and folder, scanned straight into the
// store (mode 4), or a stored document's properties edited (mode 14).
class frmScan : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmScan(QWidget *parent = nullptr);

    // As the folder's "Scan Document(s)" opens it on the node `key`.
    static void OpenToScan(const QString &key);
    // As a document's "Properties" opens it on the document's node `key`, from the browse
    // tree or any other view; a document that cannot be read opens nothing.
    static void OpenProperties(const QString &key);
    // What those openers do before they show the dialog.
    void PrepareToScan(const QString &key);
    void PrepareProperties(const QString &key);

    // The node key the opener hands over: the target of a scan, or the edited document.
    QString msKey;
    // 4 a new scan, 14 editing.
    short miCrType = 0;
    // The select-scanner dialog chose a source.
    bool mbScanDocs = false;
    // "QUERY" while code fills the lists, "EDIT" afterwards.
    QString Tag;

    // 0 Name, 1 Description, 2 Created, 3 Amount, 4 Ref #, 5 Cabinet, 6 Drawer, 7 Folder,
    // 8 the panel's heading, 10 the title, 11 Field1, 12 Field2.
    std::array<QLabel *, 13> lblScan{};
    // 0 the property panel, 1 the page option, 2 "Remind Me Later".
    std::array<QLabel *, 3> picCreate{};
    // 0 cabinet, 1 drawer, 2 folder.
    std::array<QComboBox *, 3> cboScan{};
    // 0 Name, 1 Description, 2 Field1, 3 Amount, 4 Ref #, 5 Field2.
    std::array<TextBox *, 6> txtScan{};
    std::array<QDateEdit *, 1> dtpScan{};
    // 0 "Remind Me Later", 1 "Lock:".
    std::array<QCheckBox *, 2> chkScan{};
    // 0 "Single Page", 1 "Multi Page".
    std::array<QRadioButton *, 2> optScan{};
    // 0 Scan or OK, 1 Cancel, 2 close, 3 "&Settings".
    std::array<PictureButton *, 4> cmdScan{};
    Scanner *imgScan1;

    // Prepares a new scan into the item of msKey.
    void SetNewItemToScan();
    // Loads the document of msKey for editing; a failure closes the dialog.
    void GetItemInfo();

public slots:
    void Form_Load();
    void cboScan_Click(int index);
    void txtScan_LostFocus(int index);
    void cmdScan_Click(int index);
    // A page from the scanner: codes 1 and 0 and the page.
    void imgScan1_ImageAcquired(int first, int second, const QImage &page);

protected:
    int HelpContextId() const override { return 1012; }
    // Escape stands for Cancel, question included.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildPropertyPanel();
    void BuildScanPanels();
    void LoadPageTypeSetting();
    DocumentProperties Properties() const;
    DocumentEntry Entry() const;
    bool ValidateDocumentFields();
    // False when the checks refused the fields: the dialog stays open.
    bool UpdateDocument();
    void ShowEditedNode();
    void ScanButton();
    void ScanDocument();
    void FilePageAsDocument(const QImage &page);
    void FilePageAsHeldItem(const QImage &page);
    // False when the page could not join the item: reported.
    bool AppendPage(const QImage &page);
    void FinishAcquisition();

    bool mbChanged = false;
    bool mbWasLocked = false;
    // The item the running acquisition's first page became; a multi-page scan appends
    // to its file.
    FiledScan mPageItem;
    // A page of a multi-page scan could not be filed: the pages after it are not written.
    bool mbPageFailed = false;
    ImageSaveSettings mSaveSettings;
};
