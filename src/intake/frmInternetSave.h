#pragma once

#include "core/SkinnedDialog.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

class DialogTree;
class QCheckBox;
class QDateEdit;
class QLabel;
class QTreeWidgetItem;
class TextBox;
class TreeControl;
class WebPageWriter;
struct DocumentProperties;

// What Save hands back in scan mode: the folder picked and the properties typed, the texts
// in the numbers of the dialog's text boxes.
struct ScanSaveAnswer {
    QString folderKey;
    std::array<QString, 6> texts;
    QDate date;
    bool locked = false;
};

// The save-document dialog: a new document's properties and its folder, picked in the
// dialog tree. In scan mode it hands them back to the scan workstation, which files the
// image; in web mode it files the browser's page itself.
class frmInternetSave : public SkinnedDialog {
    Q_OBJECT
public:
    explicit frmInternetSave(QWidget *parent = nullptr);

    // Set by the opener before each showing: scan mode, or web mode as a link or a page.
    bool bFromScanDocs = false;
    bool bSaveAsLink = false;
    // Scan mode: Save's answer, read by the workstation once the dialog has closed; empty
    // when it closed any other way.
    std::optional<ScanSaveAnswer> ScanAnswer;
    // Web mode: the browser that writes the page.
    WebPageWriter *Writer = nullptr;

    // 0 Name, 1 Description, 2 Field1, 3 Amount, 4 Ref #, 5 Field2: the workstation's hidden
    // fields of the same numbers receive them.
    std::array<TextBox *, 6> txtImport{};
    std::array<QDateEdit *, 1> dtpImport{};
    // 1 "Lock:".
    std::array<QCheckBox *, 2> chkImport{};
    // 0 Name to 4 Ref #, 11 Field1, 12 Field2.
    std::array<QLabel *, 13> lblScan{};
    // 0 the panel's heading, 1 "Save To:", 2 the title.
    std::array<QLabel *, 3> lblImport{};
    std::array<TreeControl *, 1> ptrvwImport{};
    DialogTree *Tree = nullptr;
    // 0 Save, 1 Cancel, 2 close.
    std::array<PictureButton *, 3> cmdImport{};

public slots:
    void Form_Load();
    void cmdImport_Click(int index);

protected:
    int HelpContextId() const override { return 1025; }

private:
    void BuildPropertyPanel();
    bool ValidateDocumentProperties();
    bool Refuse(const QString &message, QWidget *focus = nullptr);
    DocumentProperties Properties() const;
    void AnswerScanDocs();
    void SaveWebPage();
    // Adds the new document's node under its folder in `tree`, selected unless it is locked;
    // nullptr when the tree lacks the folder.
    QTreeWidgetItem *ShowWebNode(TreeControl *tree, const QString &folderKey, const QString &documentId, bool locked);
};
