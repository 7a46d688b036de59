#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The rows behind the cabinet, drawer and folder dialogs: the checks a new or edited
// container must pass, and its insert, update and read. Queries throw DbError and leave
// the report to the dialog.

enum class ContainerKind { Cabinet, Drawer, Folder };

// What the user typed and ticked, as it stands in the dialog.
struct ContainerInput {
    QString name;
    QString description;
    QDate created;
    bool locked = false;
};

// The dialog's fields when OK is pressed, with the parents its lists show.
struct ContainerEntry {
    ContainerKind kind = ContainerKind::Cabinet;
    QString editedId;                    // empty while creating
    std::optional<QString> cabinetName;  // the chosen cabinet entry's text; nullopt: none chosen
    std::optional<QString> drawerName;   // folders only
    QString name;                        // as typed
    bool locked = false;
};

// Where the focus goes after a refusal.
enum class RefusalFocus { Stay, Name, CabinetList, DrawerList };

struct Refusal {
    QString message;
    RefusalFocus focus = RefusalFocus::Stay;
};

// Runs the checks of the entry's kind in their order and returns the first refusal, or
// nothing when the entry may be saved. `ensurePassword` is asked only when Lock is ticked
// and the checks before it have passed; it may offer to create the program password.
std::optional<Refusal> ValidateContainer(const ContainerEntry &entry, const std::function<bool()> &ensurePassword);

// Allocates the next ID and inserts the row under `parentId` (ignored for a cabinet) in
// one write transaction, rolled back on failure; returns the new ID.
QString InsertContainer(ContainerKind kind, const QString &parentId, const ContainerInput &input);
// The same inside the caller's open write transaction, for many rows in one: the insert is
// prepared once and its values bound, so LastStatement shows "?" in their places.
QString InsertContainerRow(ContainerKind kind, const QString &parentId, const ContainerInput &input);

// Every live item of the kind, each with its name as stored and its parent (empty for a
// cabinet), in the order the table gives them.
struct NamedContainer {
    QString name;
    QString id;
    QString parentId;
};
std::vector<NamedContainer> LiveContainers(ContainerKind kind);

// Writes the properties over the row of `id`. An ID without a row is a failure, not a save.
void UpdateContainer(ContainerKind kind, const QString &id, const ContainerInput &input);

// A live item as its dialog shows it for editing.
struct ContainerRecord {
    QString name;
    QString description;
    QDate created;  // invalid when none is stored
    bool locked = false;
    QString cabinetName;  // drawers and folders: the live cabinet's name, empty without one
    QString drawerName;   // folders: the live drawer's name
};

// Reads the live item of `id` with the names of its parents. An item without a live row,
// or a folder whose drawer has none, throws DbError (no current row).
ContainerRecord ReadContainer(ContainerKind kind, const QString &id);

// The parents a new drawer or folder starts with, chosen from the browse tree's selected
// node key. Empty names mean nothing is chosen.
struct ParentChoice {
    QString cabinetId;
    QString cabinetName;
    QString drawerName;
};

// A new drawer goes into the cabinet of the selected cabinet, drawer, folder or document.
// The system cabinets and anything under them, recycle-bin and held items and an empty
// key choose nothing.
ParentChoice DrawerParentFor(const QString &selectedKey);

// A new folder goes into the drawer of the selected drawer, folder or document, and its
// cabinet. A selected cabinet chooses itself, without a drawer, only when it has a live
// drawer; the same keys as for a drawer choose nothing.
ParentChoice FolderParentsFor(const QString &selectedKey);
