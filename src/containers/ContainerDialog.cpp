/*
 * Runs creating and editing of cabinets, drawers and folders through one set of code, with a table
 * of traits supplying what differs by kind. A derived dialog must fill frame_ with its controls
 * before the shared steps use them. PrepareToCreate or PrepareToEdit then readies the window, and
 * OK goes through Save, which validates, writes the record, updates the main window's tree and
 * closes. miCrType decides between insert and update, while mbWasLocked keeps the loaded lock
 * state that an edit is compared with.
 */
#include "ContainerDialog.h"

#include "core/Artwork.h"
#include "core/Database.h"
#include "core/DialogControls.h"
#include "core/DialogKeyboard.h"
#include "core/DialogServices.h"
#include "core/EnsureProgramPassword.h"
#include "core/HandlerGuard.h"
#include "core/Lookups.h"
#include "core/NodeKeys.h"
#include "core/Text.h"
#include "core/TextBox.h"
#include "core/TreeNodes.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"
#include "views/MainWindowHub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>

namespace {
// The tables in Traits fill these fields by position, so a field added or moved here must be added
// or moved in all three of them.
struct DialogTraits {
    QString word;            // as the question names the kind
    QString suffix;          // of the node key
    int picture;             // in the browse tree's picture lists
    short createType;        // miCrType of create mode; edit mode adds 10
    int createHelpId;
    int editHelpId;
    QString createdMessage;  // after a new item is saved
    QString saveFailure;
    QString createHeading;   // also the window caption
    QString editHeading;
    QString tabLabel;        // as the openers set it
};

// The tables are built on the first call and live until the program ends, so callers may keep the
// returned reference.
const DialogTraits &Traits(ContainerKind kind)
{
    static const DialogTraits cabinet{QStringLiteral("cabinet"), QStringLiteral("C"), 1, 1, 1005, 1006,
                                      QStringLiteral("Successfully saved the record."),
                                      QStringLiteral("Failed to create a cabinet."),
                                      QStringLiteral("Create New Cabinet"), QStringLiteral("Edit Cabinet"),
                                      QStringLiteral("Cabinet properties:")};
    static const DialogTraits drawer{QStringLiteral("drawer"), QStringLiteral("D"), 2, 2, 1008, 1007,
                                     QStringLiteral("Successfully created drawer."),
                                     QStringLiteral("Failed to create a drawer."),
                                     QStringLiteral("Create New Drawer"), QStringLiteral("Edit Drawer"),
                                     QStringLiteral("Drawer properties")};
    static const DialogTraits folder{QStringLiteral("folder"), QStringLiteral("F"), 3, 3, 1009, 1010,
                                     QStringLiteral("Successfully created folder."),
                                     QStringLiteral("Failed to create a folder."),
                                     QStringLiteral("Create New Folder"), QStringLiteral("Edit Folder"),
                                     QStringLiteral("Folder properties:")};
    switch (kind) {
    case ContainerKind::Cabinet: return cabinet;
    case ContainerKind::Drawer: return drawer;
    case ContainerKind::Folder: return folder;
    }
    // Reached only by a value outside the three kinds.
    return cabinet;
}

const QColor kLockBoxColour(182, 203, 224);
const QSize kPanelTwips(6510, 3030);

// Keeps "no such list" and "nothing chosen" apart from an entry whose text is empty: the first two
// give no value, the last an empty string.
std::optional<QString> ChosenText(const QComboBox *list)
{
    if (!list || list->currentIndex() < 0)
        return std::nullopt;
    return list->currentText();
}

// Needs an existing list, unlike ChosenText. CreateItem meets this by asking only for the list its
// kind has, after Validate has passed.
QString ChosenId(const QComboBox *list) { return IdOfComboId(list->currentData().toInt()); }
}

ContainerDialog::ContainerDialog(ContainerKind kind, QWidget *parent) : SkinnedDialog(parent), kind_(kind)
{
    setFont(SansSerifFont(9.75));
}

// The heading starts empty; SetHeading gives it its text and fits its size once the mode is known.
QLabel *ContainerDialog::AddHeading(const QString &name, int left, int top)
{
    QLabel *heading = AddCaption(this, name, QString(), left, top);
    heading->setFont(SansSerifFont(9.75, true));
    return heading;
}

QLabel *ContainerDialog::AddTabLabel(const QString &name, int left, int top)
{
    QLabel *label = AddCaption(this, name, QString(), left, top);
    // Raising puts the label above the siblings that exist now. A tab picture added afterwards
    // would cover it, so the picture has to come first.
    label->raise();
    return label;
}

void ContainerDialog::AddTabPicture(int left, int top, int width, int height)
{
    imgCreate[0] = new QLabel(this);
    imgCreate[0]->setObjectName(QStringLiteral("imgCreate0"));
    // Lets the picture stretch when SetTabLabel changes the tab's width; the pixmap itself is made
    // once, for the starting size.
    imgCreate[0]->setScaledContents(true);
    PlaceInTwips(imgCreate[0], left, top, width, height);
    imgCreate[0]->setPixmap(DialogTabPicture(imgCreate[0]->size()));
}

QLabel *ContainerDialog::AddPanel(int left, int top)
{
    auto *panel = new QLabel(this);
    panel->setObjectName(QStringLiteral("picCreate"));
    PlaceInTwips(panel, left, top, kPanelTwips.width(), kPanelTwips.height());
    panel->setPixmap(DialogPanelPicture(panel->size()));
    return panel;
}

QLabel *ContainerDialog::AddCaption(QWidget *panel, const QString &name, const QString &caption, int left, int top)
{
    // The zero size is only a placeholder, as adjustSize fits the label to its caption and font.
    QLabel *label = AddLabel(panel, name, caption, left, top, 0, 0);
    label->adjustSize();
    return label;
}

TextBox *ContainerDialog::AddTextBox(QWidget *panel, const QString &name, TextRow row, int left, int top, int width,
                                     int height)
{
    const bool description = row == TextRow::Description;
    auto *box = new TextBox(description, description ? 64000 : 64, panel);
    box->setObjectName(name);
    PlaceInTwips(box, left, top, width, height);
    return box;
}

QComboBox *ContainerDialog::AddList(QWidget *panel, const QString &name, int left, int top, int width, int height)
{
    auto *list = new QComboBox(panel);
    list->setObjectName(name);
    PlaceInTwips(list, left, top, width, height);
    return list;
}

void ContainerDialog::SetHeading(QLabel *heading, const QString &text)
{
    heading->setText(text);
    heading->adjustSize();
}

void ContainerDialog::SetTabLabel(QLabel *label, const QString &text, bool sizeTab)
{
    label->setText(text);
    // The label must be fitted first, because the tab's width is taken from it: a label 103 pixels
    // wide gives 123.6, so a tab of 124. The height stays as it was.
    label->adjustSize();
    if (sizeTab)
        imgCreate[0]->resize(RoundHalfEven(1.2 * label->width()), imgCreate[0]->height());
}

// Needs the lock box and the date field in place. The date is set before mbChanged is cleared, so
// filling in today's date can't count as a change by the user.
void ContainerDialog::LoadFrame()
{
    CenterForm(this);
    SetBackgroundColour(frame_.lock, kLockBoxColour);
    frame_.created->setDate(QDate::currentDate());
    mbChanged = false;
    mbWasLocked = false;
    ShapeDialogWindow();
}

void ContainerDialog::PrepareToCreate(const QString &selectedKey)
{
    const DialogTraits &traits = Traits(kind_);
    // From here on the dialog counts as creating: Save and HelpContextId both compare miCrType
    // with this value.
    miCrType = traits.createType;
    setWindowTitle(traits.createHeading);
    SetHeading(frame_.heading, traits.createHeading);
    SetTabLabel(frame_.tabLabel, traits.tabLabel, true);
    // A cabinet has no parent to choose.
    if (kind_ != ContainerKind::Cabinet)
        msKey = selectedKey;
    // Runs after msKey is set, so a derived dialog can use the selected key in its own
    // preparation.
    PrepareNewItem();
    // The list pointers a kind doesn't use are null: both for a cabinet, the drawer list for a
    // drawer.
    StartInFirstOpenChoice({frame_.cabinetList, frame_.drawerList}, frame_.name);
}

void ContainerDialog::PrepareToEdit(const QString &key)
{
    const DialogTraits &traits = Traits(kind_);
    // Must come before GetItemInfo, which loads the item this key names.
    msKey = key;
    SetHeading(frame_.heading, traits.editHeading);
    SetTabLabel(frame_.tabLabel, traits.tabLabel, true);
    GetItemInfo();
}

int ContainerDialog::HelpContextId() const
{
    const DialogTraits &traits = Traits(kind_);
    // Any mode other than this kind's create type gets the edit topic.
    return miCrType == traits.createType ? traits.createHelpId : traits.editHelpId;
}

bool ContainerDialog::IsCreating() const { return miCrType == Traits(kind_).createType; }
// A drawer is created with type 2 and edited with 12; a type that fits neither test is neither
// inserted nor updated by Save.
bool ContainerDialog::IsEditing() const { return miCrType == Traits(kind_).createType + 10; }

// A key such as "12D" gives "12". The empty key is handled apart because chopped needs at least
// one character to remove.
QString ContainerDialog::EditedId() const { return msKey.isEmpty() ? QString() : msKey.chopped(1); }

void ContainerDialog::ShowRecord(const ContainerRecord &record)
{
    frame_.name->setText(record.name);
    frame_.description->setText(record.description);
    // A record without a valid date leaves the field showing the date it already had.
    if (record.created.isValid())
        frame_.created->setDate(record.created);
    frame_.lock->setChecked(record.locked);
    // Remembers the stored state, so that ShowEditedNode can tell a changed lock from one that was
    // already set.
    mbWasLocked = record.locked;
}

void ContainerDialog::FailPreparing(const DbError &error)
{
    ReportError(error.number, QStringLiteral("Failed to retrieve the properties."));
    RefuseToOpen();
}

void ContainerDialog::SelectAllOnEntry(int index)
{
    SelectAllText(index == 0 ? frame_.name : frame_.description);
}

void ContainerDialog::keyPressEvent(QKeyEvent *event)
try {
    // QDialog would reject on Escape without asking, so the plain key is sent through the Cancel
    // path. Escape with a modifier goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ButtonClick(1);
        return;
    }
    SkinnedDialog::keyPressEvent(event);
} catch (...) {
    EndHandlerFailure();
}

void ContainerDialog::ButtonClick(int index)
{
    if (index == 0) {
        Save();
        return;
    }
    if (index != 1 && index != 2)
        return;
    // OK is hidden in view-only use, where there is nothing to save. isHidden tells whether the
    // button itself was hidden, whereas isVisible also depends on its window.
    if (!frame_.buttons[0]->isHidden() && mbChanged) {
        const QString question = QStringLiteral("Do you want to save the changes you made to '%1' %2?")
                                     .arg(frame_.name->text(), Traits(kind_).word);
        if (MsgBox(question, MsgIcon::Exclamation, MsgButtons::YesNo, MsgResult::Yes) == MsgResult::Yes) {
            // Save closes the dialog itself when it succeeds. Returning here keeps the dialog open
            // when validation or the database refuses, so the user's entries aren't lost.
            Save();
            return;
        }
    }
    reject();
}

ContainerInput ContainerDialog::Input() const
{
    return {frame_.name->text(), frame_.description->text(), frame_.created->date(), frame_.lock->isChecked()};
}

bool ContainerDialog::Validate()
{
    // A new item passes an empty ID. Lists the kind doesn't have arrive as no value, which
    // ChosenText gives for a null pointer.
    const ContainerEntry entry{kind_, IsEditing() ? EditedId() : QString(), ChosenText(frame_.cabinetList),
                               ChosenText(frame_.drawerList), frame_.name->text(), frame_.lock->isChecked()};
    const std::optional<Refusal> refusal = ValidateContainer(entry, EnsureProgramPassword);
    if (!refusal)
        return true;
    MsgBox(refusal->message, MsgIcon::Information);
    switch (refusal->focus) {
    case RefusalFocus::Name: frame_.name->setFocus(); break;
    case RefusalFocus::CabinetList: frame_.cabinetList->setFocus(); break;
    case RefusalFocus::DrawerList: frame_.drawerList->setFocus(); break;
    case RefusalFocus::Stay: break;
    }
    return false;
}

void ContainerDialog::Save()
{
    WaitCursor hourglass;
    try {
        // A refusal has already been shown and the focus moved, so the dialog just stays open.
        if (!Validate())
            return;
        if (IsCreating())
            CreateItem();
        else if (IsEditing())
            SaveChanges();
    } catch (const DbError &error) {
        ReportError(error.number, Traits(kind_).saveFailure);
        // The drawer dialog also shows the last statement it ran: the duplicate check,
        // the new ID's lookup, the insert or the update.
        if (kind_ == ContainerKind::Drawer && !gcnDB.LastStatement().isEmpty())
            MsgBox(gcnDB.LastStatement());
        return;
    }
    accept();
}

void ContainerDialog::CreateItem()
{
    // Input holds the name as typed; the tree gets it with outer spaces trimmed.
    const ContainerInput input = Input();
    // Stays empty for a cabinet, which has no parent. A folder's parent is its drawer, not the
    // cabinet chosen above it.
    QString parentId;
    if (kind_ == ContainerKind::Drawer)
        parentId = ChosenId(frame_.cabinetList);
    else if (kind_ == ContainerKind::Folder)
        parentId = ChosenId(frame_.drawerList);
    // The insert comes first because the node key is built from the ID it returns.
    const QString id = InsertContainer(kind_, parentId, input);
    ShowNewNode(id, parentId, TrimSpaces(input.name), input.locked);
    ShowMessage(Traits(kind_).createdMessage);
    LetPendingMessagesRun();
}

void ContainerDialog::SaveChanges()
{
    const ContainerInput input = Input();
    UpdateContainer(kind_, EditedId(), input);
    ShowEditedNode(TrimSpaces(input.name), input.locked);
    ShowMessage(QStringLiteral("Successfully saved the record."));
    LetPendingMessagesRun();
}

void ContainerDialog::ShowNewNode(const QString &id, const QString &parentId, const QString &name, bool locked)
{
    MainWindowHub *main = MainHub();
    if (!main)
        return;
    const DialogTraits &traits = Traits(kind_);
    TreeControl *tree = main->BrowseTree();
    AddTreeNode(name, id, parentId, traits.suffix, main->NodePictures().Tree(traits.picture), tree, false);
    // ID "17" of a drawer gives the key "17D", the form that EditedId takes apart again.
    const QString key = id + traits.suffix;
    if (!tree->SelectNode(key))
        return;  // its parent is not in the tree
    LetPendingMessagesRun();
    // Listed while it is still open, then shown locked.
    QTreeWidgetItem *node = tree->Find(key);
    main->TreeViewClick(0, node);
    LetPendingMessagesRun();
    if (locked)
        MarkLocked(node, true);
}

void ContainerDialog::ShowEditedNode(const QString &name, bool locked)
{
    const MainWindowHub *main = MainHub();
    if (!main)
        return;
    // The edited item's own node, whatever the tree has selected meanwhile.
    QTreeWidgetItem *node = main->BrowseTree()->Find(msKey);
    if (!node)
        return;
    node->setText(0, name);
    // Icon and grid change only when the lock did. Unlocked before and checked now marks the node
    // locked; locked before and unchecked now reopens it; an unchanged lock leaves just the new
    // name.
    if (locked && !mbWasLocked) {
        MarkLocked(node, true);
        ListInGrid(NodeKey::kNoItem);
    } else if (!locked && mbWasLocked) {
        MarkLocked(node, false);
        ListInGrid(msKey);
    }
}

// Icon, flag and mark are set together so that the node's look and its stored state agree. MainHub
// must not be null, which both callers check beforehand.
void ContainerDialog::MarkLocked(QTreeWidgetItem *node, bool locked) const
{
    const TreePictures &pictures = MainHub()->NodePictures();
    const int picture = Traits(kind_).picture;
    node->setIcon(0, pictures.Item(picture, locked));
    TreeControl::SetLockFlag(node, locked);
    TreeControl::SetLockMark(node, locked);
}

// Relies on the caller having found a main window, as ShowEditedNode does.
void ContainerDialog::ListInGrid(const QString &key) const
{
    MainHub()->ListInBrowseGrid(Traits(kind_).suffix, key);
}
