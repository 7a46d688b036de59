#pragma once

#include "ContainerRecords.h"
#include "core/DialogServices.h"
#include "core/Lookups.h"
#include "core/SkinnedDialog.h"
#include "platform/PictureButton.h"

#include <array>
#include <optional>

class DbError;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QTreeWidgetItem;
class TextBox;

// What the cabinet, drawer and folder dialogs share: the name, description, created date
// and lock rows, OK / Cancel / close with the unsaved-changes question, the save with its
// checks, and the update of the main window's browse tree and grid that follows it.
class ContainerDialog : public SkinnedDialog {
    Q_OBJECT
public:
    // Edit: the item's node key. New drawer or folder: the browse tree's selected key,
    // which only chooses the parents shown first.
    QString msKey;
    // 1, 2, 3 create a cabinet, drawer, folder; 11, 12, 13 edit one.
    short miCrType = 0;

    // As the create commands prepare the dialog; a new drawer or folder starts in the
    // parents of the browse tree's selected node `selectedKey` (empty when none is).
    void PrepareToCreate(const QString &selectedKey = QString());
    // As Properties prepares it on the item's node `key`.
    void PrepareToEdit(const QString &key);
    // Loads the item of msKey and switches to edit mode; a failure closes the dialog.
    virtual void GetItemInfo() = 0;

    // How the main window's create commands and Properties open a dialog: prepared as
    // above and shown modally unless preparing failed. `viewOnly` (the search view's
    // Properties) hides OK.
    template <class Dialog>
    static void OpenToCreate(const QString &selectedKey = QString())
    {
        Dialog dialog(MainWindowWidget());
        dialog.PrepareToCreate(selectedKey);
        dialog.exec();
    }
    template <class Dialog>
    static void OpenProperties(const QString &key, bool viewOnly = false)
    {
        Dialog dialog(MainWindowWidget());
        dialog.PrepareToEdit(key);
        dialog.frame_.buttons[0]->setHidden(viewOnly);
        dialog.exec();
    }

protected:
    ContainerDialog(ContainerKind kind, QWidget *parent);

    // The controls of the shared rows; each dialog creates its own under its names.
    struct FrameControls {
        QLabel *heading = nullptr;
        QLabel *tabLabel = nullptr;
        TextBox *name = nullptr;
        TextBox *description = nullptr;
        QDateEdit *created = nullptr;
        QCheckBox *lock = nullptr;
        std::array<PictureButton *, 3> buttons{};
        QComboBox *cabinetList = nullptr;  // drawers and folders
        QComboBox *drawerList = nullptr;   // folders
    };
    FrameControls frame_;

    // Building the window; places and sizes in twips.
    QLabel *AddHeading(const QString &name, int left, int top);
    QLabel *AddTabLabel(const QString &name, int left, int top);
    void AddTabPicture(int left, int top, int width, int height);
    QLabel *AddPanel(int left, int top);
    QLabel *AddCaption(QWidget *panel, const QString &name, const QString &caption, int left, int top);
    enum class TextRow { Name, Description };
    TextBox *AddTextBox(QWidget *panel, const QString &name, TextRow row, int left, int top, int width, int height);
    QComboBox *AddList(QWidget *panel, const QString &name, int left, int top, int width, int height);

    static void SetHeading(QLabel *heading, const QString &text);
    // The tab label's text; `sizeTab` makes the tab picture 1.2 times the label's width.
    void SetTabLabel(QLabel *label, const QString &text, bool sizeTab);

    // Create mode's own preparation, after the opener's settings.
    virtual void PrepareNewItem() {}

    // The load steps every container dialog shares.
    void LoadFrame();
    // OK saves; Cancel and close ask first when something changed and OK shows.
    void ButtonClick(int index);
    void SelectAllOnEntry(int index);

    // The edited item's ID: the key less its kind letter.
    QString EditedId() const;
    void ShowRecord(const ContainerRecord &record);
    // Reports a preparing method's failure and closes the dialog before it is shown.
    void FailPreparing(const DbError &error);

    int HelpContextId() const override;
    // Escape stands for Cancel, question included.
    void keyPressEvent(QKeyEvent *event) override;

    bool mbChanged = false;
    bool mbWasLocked = false;

private:
    bool IsCreating() const;
    bool IsEditing() const;
    void Save();
    bool Validate();
    ContainerInput Input() const;
    void CreateItem();
    void SaveChanges();
    void ShowNewNode(const QString &id, const QString &parentId, const QString &name, bool locked);
    void ShowEditedNode(const QString &name, bool locked);
    void MarkLocked(QTreeWidgetItem *node, bool locked) const;
    void ListInGrid(const QString &key) const;

    ContainerKind kind_;
};
