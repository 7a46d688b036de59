/*
 * Builds the SQL behind the document dialog: it checks an entry before it is stored, reads one
 * document with the names of its place, writes edited properties back and works out which lists a
 * scan starts with. Texts go into the statements through SqlValue, and the reads of live rows
 * share two small helpers that add the Del=0 test. ValidateDocumentFields has to be called before
 * UpdateDocumentRow, which checks nothing itself. No DbError is caught here, so a failed query
 * ends the call and reaches the caller.
 */
#include "DocumentFields.h"

#include "core/Database.h"
#include "core/Lookups.h"
#include "core/NodeKeys.h"
#include "core/Text.h"
#include "platform/DbError.h"

namespace {
QString Text(const QString &value) { return SqlValue(value, SqlKind::Text); }

// Another live document of the name in the folder of those names.
bool NameTakenByAnother(const DocumentEntry &entry)
{
    // The entry carries the texts of the lists and no ids, so the place is matched by name through
    // the three joins. Leaving out editedId lets a document keep its own name.
    return HasRow(QStringLiteral("SELECT Document.DocumentID FROM ((Document INNER JOIN Folder ON Document.FolderID = "
                                 "Folder.FolderID) INNER JOIN Drawer ON Folder.DrawerID = Drawer.DrawerID) "
                                 "INNER JOIN Cabinet ON Drawer.CabinetID = Cabinet.CabinetID Where (Document.Name =") +
                  Text(entry.properties.name) + QStringLiteral(") AND (Folder.Name=") + Text(entry.folder.value_or(QString())) +
                  QStringLiteral(") AND (Drawer.Name=") + Text(entry.drawer.value_or(QString())) +
                  QStringLiteral(") AND (Cabinet.Name=") + Text(entry.cabinet.value_or(QString())) +
                  QStringLiteral(") AND (Document.DocumentID <> ") + Text(entry.editedId) +
                  QStringLiteral(") AND (Document.Del=0)"));
}

// The test is appended as text, so `sql` must already end in a WHERE condition.
void OpenLive(Recordset &rst, const QString &sql) { rst.Open(sql + QStringLiteral(" AND (Del=0)"), gcnDB); }

// The first column of a live item's lookup; empty when there is none.
QString LiveValue(const QString &sql) { return FirstValue(sql + QStringLiteral(" AND (Del=0)")); }
}

std::optional<PropertyRefusal> ValidateDocumentFields(const DocumentEntry &entry,
                                                      const std::function<bool()> &ensurePassword)
{
    // Checked from the top down because each list is filled from the choice above it: the user is
    // sent to the topmost gap first.
    if (!entry.remindMeLater) {
        if (!entry.cabinet)
            return PropertyRefusal{QStringLiteral("Please select a cabinet name."), PropertyFocus::CabinetList};
        if (!entry.drawer)
            return PropertyRefusal{QStringLiteral("Please select a drawer name."), PropertyFocus::DrawerList};
        if (!entry.folder)
            return PropertyRefusal{QStringLiteral("Please select a folder name."), PropertyFocus::FolderList};
    }
    // Comes before the name query, so an entry refused for its own fields costs no search for
    // duplicates.
    if (auto refusal = CheckDocumentProperties(entry.properties, entry.remindMeLater, ensurePassword))
        return refusal;
    if (!entry.editedId.isEmpty() && NameTakenByAnother(entry))
        return PropertyRefusal{QStringLiteral("Cannot duplicate a document. Please try again.")};
    return std::nullopt;
}

DocumentRecord ReadDocument(const QString &id)
{
    // Reading a field of a missing row throws, as the dialog expects.
    Recordset document;
    OpenLive(document, QStringLiteral("select * From Document where (DocumentID=") + Text(id) + u')');
    DocumentRecord record;
    DocumentProperties &properties = record.properties;
    properties.name = NullToText(document.Field(QStringLiteral("Name"))).toString();
    properties.description = NullToText(document.Field(QStringLiteral("Description"))).toString();
    // The column may arrive as a date or as text, and text goes through ParseDate. If neither
    // gives a valid date, hasDate stays false and the dialog shows an empty picker.
    const QVariant date = document.Field(QStringLiteral("DocDate"));
    properties.created = date.typeId() == QMetaType::QDate ? date.toDate() : ParseDate(date.toString());
    record.hasDate = properties.created.isValid();
    const QVariant amount = document.Field(QStringLiteral("DocAmt"));
    // A Null amount leaves the text empty, which keeps it apart from a stored 0.
    if (!amount.isNull())
        properties.amount = FormatAmount(amount.toDouble());
    properties.ref = NullToText(document.Field(QStringLiteral("DocRef"))).toString();
    properties.field1 = NullToText(document.Field(QStringLiteral("Field1"))).toString();
    properties.field2 = NullToText(document.Field(QStringLiteral("Field2"))).toString();
    properties.locked = document.Field(QStringLiteral("DocumentLocked")).toLongLong() != 0;

    // Climbs by ids: the document's FolderID finds the folder, its DrawerID the drawer, and that
    // row's CabinetID the cabinet.
    Recordset folder;
    OpenLive(folder, QStringLiteral("Select Name,DrawerID From Folder Where (FolderID=") +
                         Text(document.Field(QStringLiteral("FolderID")).toString()) + u')');
    record.folderName = folder.Field(QStringLiteral("Name")).toString();
    Recordset drawer;
    OpenLive(drawer, QStringLiteral("Select Name,CabinetID From Drawer Where (DrawerID=") +
                         Text(folder.Field(QStringLiteral("DrawerID")).toString()) + u')');
    record.drawerName = drawer.Field(QStringLiteral("Name")).toString();
    // A cabinet without a live row leaves its list empty.
    record.cabinetName = LiveValue(QStringLiteral("Select Name From Cabinet Where (CabinetID=") +
                                   Text(drawer.Field(QStringLiteral("CabinetID")).toString()) + u')');
    return record;
}

void UpdateDocumentRow(const QString &id, const DocumentProperties &properties)
{
    // Desc50 is cut from the description in the same statement, so the two cannot drift apart: of
    // 60 characters it holds the first 50. FolderID is not among the columns, so an edit never
    // moves the document.
    gcnDB.Execute(QStringLiteral("Update Document Set Name=") + Text(properties.name) +
                  QStringLiteral(",Description=") + Text(properties.description) + QStringLiteral(",Desc50=") +
                  Text(LeftCharacters(properties.description, 50)) + QStringLiteral(",DocDate=") +
                  SqlValue(properties.created, SqlKind::Date) + QStringLiteral(",DocAmt=") +
                  SqlValue(properties.amount, SqlKind::Number) + QStringLiteral(",DocRef=") + Text(properties.ref) +
                  QStringLiteral(",Field1=") + Text(properties.field1) + QStringLiteral(",Field2=") +
                  Text(properties.field2) + QStringLiteral(",DocumentLocked=") + (properties.locked ? u'1' : u'0') +
                  QStringLiteral(" where DocumentID=") + Text(id));
}

ScanTargetChoice ScanTargetFor(const QString &key)
{
    ScanTargetChoice choice;
    // Turned down by the whole key, because the suffix test alone would take the last three for an
    // ordinary cabinet, drawer and folder.
    static const QStringList systemKeys{NodeKey::kRecycleBinRoot, QStringLiteral("000001C"),
                                        QStringLiteral("000001D"), QStringLiteral("000001F")};
    const QString suffix = NodeKey::Suffix(key);
    if (systemKeys.contains(key) || !NodeKey::IsLiveItem(key))
        return choice;
    // Set before the lookups: an item whose row is no longer live still counts as known, only with
    // empty names.
    choice.known = true;
    const QString id = NodeKey::Id(key);
    QString folderId;
    if (suffix == u"C") {
        choice.cabinetId = id;
    } else if (suffix == u"D") {
        choice.cabinetId = GetParentID(key);
        choice.drawerId = id;
    } else {
        // For the document key 57O the folder is the parent; for the folder key 12F it is 12
        // itself. Adding F turns the folder's id back into a key, which GetParentID needs to find
        // the drawer.
        folderId = suffix == u"F" ? id : GetParentID(key);
        choice.drawerId = GetParentID(folderId + u'F');
        choice.cabinetId = LiveValue(QStringLiteral("Select CabinetID From Drawer where (DrawerID=") + Text(choice.drawerId) + u')');
    }
    // LiveValue returns the first column, so Name must stay first in these three lookups.
    choice.cabinetName = LiveValue(QStringLiteral("Select Name,CabinetID From Cabinet Where (CabinetID=") + Text(choice.cabinetId) + u')');
    // A cabinet key leaves drawerId empty, and a cabinet or drawer key leaves folderId empty, so
    // levels below the item get no name.
    if (!choice.drawerId.isEmpty())
        choice.drawerName = LiveValue(QStringLiteral("Select Name,DrawerID From Drawer Where (DrawerID=") + Text(choice.drawerId) + u')');
    // A document's scan goes to the document's own folder.
    if (!folderId.isEmpty())
        choice.folderName = LiveValue(QStringLiteral("Select Name,FolderID From Folder Where (FolderID=") + Text(folderId) + u')');
    return choice;
}
