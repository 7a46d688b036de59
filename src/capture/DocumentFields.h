#pragma once

#include "core/Documents.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

// The rows behind the document dialog, without a window: the checks of a document's
// properties with its place, the edited document's row and its update, and the lists a
// scan into a folder starts with. Queries throw DbError; the dialog reports it.

// The dialog's fields when Scan or OK is pressed.
struct DocumentEntry {
    // The chosen entries' texts of the cabinet, drawer and folder lists; nullopt: none chosen.
    std::optional<QString> cabinet;
    std::optional<QString> drawer;
    std::optional<QString> folder;
    DocumentProperties properties;
    // "Remind Me Later": the scan goes to the holding area and needs neither place nor name.
    bool remindMeLater = false;
    // Editing: the document's ID, whose name must not be taken by another live document of
    // its folder. Empty for a new scan, which may repeat a name.
    QString editedId;
};

// Runs the checks in their order and returns the first refusal, or nothing when the
// entry may be stored.
std::optional<PropertyRefusal> ValidateDocumentFields(const DocumentEntry &entry,
                                                      const std::function<bool()> &ensurePassword);

// A live document as the dialog shows it for editing, with the names of its place.
struct DocumentRecord {
    DocumentProperties properties;  // the amount formatted, Null fields empty
    bool hasDate = false;
    QString cabinetName;
    QString drawerName;
    QString folderName;
};

// Reads the live document of `id`; a document that is gone or in the recycle bin, or whose
// folder or drawer has no row, throws DbError.
DocumentRecord ReadDocument(const QString &id);

// Writes the edited properties over the document's row: the name trimmed, Desc50 from the
// description, the amount as its number.
void UpdateDocumentRow(const QString &id, const DocumentProperties &properties);

// The lists a scan into the item of a node key starts with. Names left empty are not
// chosen; ids name whose children fill the next list.
struct ScanTargetChoice {
    // False for the system keys and for keys of no cabinet, drawer, folder or document:
    // nothing is chosen and the dialog stays out of its new-scan mode.
    bool known = false;
    QString cabinetId;
    QString cabinetName;
    QString drawerId;
    QString drawerName;
    QString folderName;
};
ScanTargetChoice ScanTargetFor(const QString &key);
