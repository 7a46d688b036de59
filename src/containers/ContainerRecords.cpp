/*
 * Checks, inserts, updates, lists and reads the cabinet, drawer and folder rows, and picks the
 * parents a new drawer or folder starts with. One set of functions serves all three kinds, with
 * Traits supplying the table, columns and wording that differ. Validation is a step of its own:
 * the insert and update functions run none of its checks, so callers do that first. Both inserts
 * share NewRowValues and InsertStatement, whose value and column orders must agree. Everything
 * runs on the shared gcnDB connection; InsertContainer opens its own transaction, while
 * InsertContainerRow works within its caller's.
 */
#include "ContainerRecords.h"

#include "core/Database.h"
#include "core/Identifiers.h"
#include "core/Lookups.h"
#include "core/Text.h"
#include "platform/DbError.h"
#include "platform/Transaction.h"

#include <span>

namespace {
// What differs between the kinds. Table and column names are pasted into statements as they stand,
// so they must remain fixed literals and never come from input.
struct KindTraits {
    QString table;
    QString idColumn;
    QString parentColumn;  // empty for a cabinet
    int fileType;
    QString lockColumn;
    QString word;  // as the messages name the kind
    // Called just before the insert and inside the same transaction, so that the ID and its row
    // belong together.
    QString (*newId)();
};

// The traits are static, so the returned reference stays valid for the rest of the program.
const KindTraits &Traits(ContainerKind kind)
{
    static const KindTraits cabinet{QStringLiteral("Cabinet"), QStringLiteral("CabinetID"), QString(), 21,
                                    QStringLiteral("CabinetLocked"), QStringLiteral("cabinet"), GetNewCabinetID};
    static const KindTraits drawer{QStringLiteral("Drawer"), QStringLiteral("DrawerID"), QStringLiteral("CabinetID"),
                                   22, QStringLiteral("DrawerLocked"), QStringLiteral("drawer"), GetNewDrawerID};
    static const KindTraits folder{QStringLiteral("Folder"), QStringLiteral("FolderID"), QStringLiteral("DrawerID"),
                                   23, QStringLiteral("FolderLocked"), QStringLiteral("folder"), GetNewFolderID};
    switch (kind) {
    case ContainerKind::Cabinet: return cabinet;
    case ContainerKind::Drawer: return drawer;
    case ContainerKind::Folder: return folder;
    }
    return cabinet;
}

// The result is a complete literal: statements paste it in without adding quotes of their own.
QString Text(const QString &value) { return SqlValue(value, SqlKind::Text); }

QString Capitalised(const QString &word) { return word.left(1).toUpper() + word.mid(1); }

// The order of these names means nothing; ChecksOf decides which checks run and when.
enum class Check { CabinetChosen, DrawerChosen, NameFilled, NotReserved, LockAllowed, ValidCharacters, Unique };

// Each dialog checks in its own order; the folder dialog looks at the characters before
// it asks for a name at all.
std::span<const Check> ChecksOf(ContainerKind kind)
{
    using enum Check;
    // The arrays have to be static because the returned span only points at them.
    static constexpr Check cabinet[] = {NameFilled, NotReserved, LockAllowed, ValidCharacters, Unique};
    // CabinetChosen must stay ahead of Unique, which looks for the name inside the chosen cabinet.
    static constexpr Check drawer[] = {CabinetChosen, NameFilled, LockAllowed, ValidCharacters, Unique};
    // With Lock ticked and the name left empty, the password question therefore comes before the
    // request for a name.
    static constexpr Check folder[] = {CabinetChosen, DrawerChosen, LockAllowed, ValidCharacters, NameFilled, Unique};
    switch (kind) {
    case ContainerKind::Cabinet: return cabinet;
    case ContainerKind::Drawer: return drawer;
    case ContainerKind::Folder: return folder;
    }
    return {};
}

// Another live item of the name under parents of the chosen names.
bool NameTaken(const ContainerEntry &entry)
{
    // An edited item is left out of the search; otherwise saving it under its unchanged name would
    // be refused as a duplicate of itself.
    const bool editing = !entry.editedId.isEmpty();
    const QString name = Text(entry.name);
    switch (entry.kind) {
    case ContainerKind::Cabinet:
        return HasRow(QStringLiteral("Select CabinetID From Cabinet where (Name=") + name + QStringLiteral(") AND (Del=0)") +
                      (editing ? QStringLiteral(" AND (CabinetID<>") + Text(entry.editedId) + u')' : QString()));
    case ContainerKind::Drawer:
        // A drawer name has to be unique within its cabinet only: "2024" may exist under both
        // "Tax" and "Sales". The empty fallback for the cabinet name is not reached through
        // ValidateContainer, as CabinetChosen has refused a missing choice by then.
        return HasRow(QStringLiteral("SELECT Drawer.DrawerID FROM Drawer INNER JOIN Cabinet ON "
                                     "(Drawer.CabinetID=Cabinet.CabinetID) WHERE (Cabinet.Name=") +
                      Text(entry.cabinetName.value_or(QString())) + QStringLiteral(") AND (Drawer.Name=") + name +
                      QStringLiteral(") AND (Drawer.Del=0)") +
                      (editing ? QStringLiteral(" AND (Drawer.DrawerID<>") + Text(entry.editedId) + u')' : QString()));
    case ContainerKind::Folder:
        // Both parent names must match as well, so the same folder name is free in another drawer,
        // and in a drawer of the same name in another cabinet.
        return HasRow(QStringLiteral("SELECT Folder.FolderID FROM (Folder INNER JOIN Drawer ON "
                                     "Folder.DrawerID = Drawer.DrawerID) INNER JOIN Cabinet ON "
                                     "Drawer.CabinetID = Cabinet.CabinetID WHERE (Cabinet.Name=") +
                      Text(entry.cabinetName.value_or(QString())) + QStringLiteral(") AND (Drawer.Name=") +
                      Text(entry.drawerName.value_or(QString())) + QStringLiteral(") AND (Folder.Name=") + name +
                      QStringLiteral(") AND (Folder.Del=0)") +
                      (editing ? QStringLiteral(" AND (Folder.FolderID<>") + Text(entry.editedId) + u')' : QString()));
    }
    return false;
}

std::optional<Refusal> Run(Check check, const ContainerEntry &entry, const std::function<bool()> &ensurePassword)
{
    const QString word = Traits(entry.kind).word;
    switch (check) {
    case Check::CabinetChosen:
        // Tests whether a choice was made, not what it says: an entry with an empty text would
        // pass.
        if (!entry.cabinetName)
            return Refusal{QStringLiteral("Please select a cabinet."), RefusalFocus::CabinetList};
        break;
    case Check::DrawerChosen:
        if (!entry.drawerName)
            return Refusal{QStringLiteral("Please select a drawer."), RefusalFocus::DrawerList};
        break;
    case Check::NameFilled:
        // Trimming serves the test only. A name of blanks is refused, while " Tax " passes here
        // and goes on to the later checks with its blanks.
        if (TrimSpaces(entry.name).isEmpty())
            return Refusal{QStringLiteral("Please fill in the %1 name.").arg(word), RefusalFocus::Name};
        break;
    case Check::NotReserved:
        if (IsReservedCabinetName(TrimSpaces(entry.name)))
            return Refusal{entry.name + QStringLiteral(" is a system's reserved word. Please rename your cabinet."),
                           RefusalFocus::Name};
        break;
    case Check::LockAllowed:
        // No focus is given, so the refusal keeps the default, Stay.
        if (entry.locked && !ensurePassword())
            return Refusal{QStringLiteral("Cannot lock the %1 since the password is not set.").arg(word)};
        break;
    case Check::ValidCharacters:
        if (!IsValidName(entry.name))
            return Refusal{Capitalised(word) +
                               QStringLiteral(" name cannot contain any of these characters ~ \\ / : * ? \" < > |"),
                           RefusalFocus::Name};
        break;
    case Check::Unique:
        // Stands last in each kind's list, so this query runs only for an entry that has passed
        // everything else. A refused new item sends the focus to the name; a refused edit leaves
        // it where it is.
        if (NameTaken(entry))
            return Refusal{QStringLiteral("Cannot duplicate a %1. Please try again.").arg(word),
                           entry.editedId.isEmpty() ? RefusalFocus::Name : RefusalFocus::Stay};
        break;
    }
    return std::nullopt;
}

// The literals every insert and update writes: name, description, its first 50
// characters as typed, created date and lock flag.
struct PropertyLiterals {
    // UpdateContainer writes these. The inserts build the same properties in NewRowValues, so a
    // property added here has to be added there too.
    explicit PropertyLiterals(const ContainerInput &input)
        : name(Text(input.name)), description(Text(input.description)), desc50(Text(LeftCharacters(input.description, 50))),
          created(SqlValue(input.created, SqlKind::Date)), lock(input.locked ? QStringLiteral("1") : QStringLiteral("0"))
    {
    }
    QString name, description, desc50, created, lock;
};

// A value of a new row, with the kind SqlValue writes it as.
struct RowValue {
    QVariant value;
    // Lets one list serve both inserts: SqlValue turns each value into a literal, SqlBound into a
    // bound parameter.
    SqlKind kind;
};

// What a new row takes after its file type and before its lock flag: its parent (not for a
// cabinet), ID, name, description, the description's first 50 characters as typed, and the
// created date.
std::vector<RowValue> NewRowValues(const KindTraits &traits, const QString &parentId, const QString &id,
                                   const ContainerInput &input)
{
    std::vector<RowValue> values;
    // InsertStatement makes the same test for its column list; if the two differed, each later
    // value would land in the wrong column.
    if (!traits.parentColumn.isEmpty())
        values.push_back({parentId, SqlKind::Text});
    // A description of 120 characters is stored whole and again as its first 50. With the date
    // below, a cabinet gets 5 values, and a drawer or folder 6 with its parent.
    for (const QString &text : {id, input.name, input.description, LeftCharacters(input.description, 50)})
        values.push_back({text, SqlKind::Text});
    values.push_back({input.created, SqlKind::Date});
    return values;
}

// The insert of a new row with `values` written in their places (NewRowValues' order).
QString InsertStatement(const KindTraits &traits, const QStringList &values, bool locked)
{
    QString columns = QStringLiteral("filetype,");
    if (!traits.parentColumn.isEmpty())
        columns += traits.parentColumn + u',';
    columns += traits.idColumn + QStringLiteral(",Name,Description,Desc50,CreatedDate,") + traits.lockColumn;
    // All parts go into a single arg call, which replaces the places in one pass, so a "%1" typed
    // in a name stays as typed. An unlocked cabinet with bound values gives "Insert Into Cabinet
    // (filetype,CabinetID,Name,Description,Desc50,CreatedDate,CabinetLocked)
    // values(21,?,?,?,?,?,0)".
    return QStringLiteral("Insert Into %1 (%2) values(%3,%4,%5)")
        .arg(traits.table, columns, QString::number(traits.fileType), values.join(u','),
             locked ? QStringLiteral("1") : QStringLiteral("0"));
}

// Compares the IDs as text, so the leading zeros count: "1" is not a system cabinet.
bool IsSystemCabinet(const QString &cabinetId) { return cabinetId == u"000001" || cabinetId == u"000002"; }

// Callers take an empty result to mean that no live item has this ID.
QString LiveName(ContainerKind kind, const QString &id)
{
    const KindTraits &traits = Traits(kind);
    return FirstValue(QStringLiteral("Select Name From %1 Where (%2=%3) AND (Del=0)")
                          .arg(traits.table, traits.idColumn, Text(id)));
}

// An empty key gives the null character, which matches no case in the callers' switches and so
// ends in their default; back() may not be called on an empty string.
QChar LastCharacter(const QString &key) { return key.isEmpty() ? QChar() : key.back(); }
}

std::optional<Refusal> ValidateContainer(const ContainerEntry &entry, const std::function<bool()> &ensurePassword)
{
    // Stops at the first refusal, so a later check may rely on the earlier ones having passed.
    for (const Check check : ChecksOf(entry.kind))
        if (auto refusal = Run(check, entry, ensurePassword))
            return refusal;
    return std::nullopt;
}

std::vector<NamedContainer> LiveContainers(ContainerKind kind)
{
    const KindTraits &traits = Traits(kind);
    // A cabinet has no parent column, so an empty literal takes its place and the query has three
    // columns for each kind.
    const QString parentColumn = traits.parentColumn.isEmpty() ? QStringLiteral("''") : traits.parentColumn;
    std::vector<NamedContainer> containers;
    Recordset rst;
    const QString sql =
        QStringLiteral("SELECT Name, %1, %2 FROM %3 WHERE Del=0").arg(traits.idColumn, parentColumn, traits.table);
    // Fields are read by position: the select list must keep the order name, ID, parent.
    for (rst.Open(sql, gcnDB, Recordset::CursorType::ForwardOnly); !rst.Eof(); rst.MoveNext())
        containers.push_back({rst.Text(0), rst.Text(1), rst.Text(2)});
    return containers;
}

QString InsertContainer(ContainerKind kind, const QString &parentId, const ContainerInput &input)
{
    // The statement is written out with its values, as the drawer dialog shows it when it fails.
    const KindTraits &traits = Traits(kind);
    // Opened before the ID is taken, so that allocating it and inserting the row form one unit. An
    // exception before Commit leaves neither behind.
    Transaction transaction(gcnDB);
    const QString id = traits.newId();
    QStringList literals;
    for (const RowValue &value : NewRowValues(traits, parentId, id, input))
        literals << SqlValue(value.value, value.kind);
    gcnDB.Execute(InsertStatement(traits, literals, input.locked));
    transaction.Commit();
    return id;
}

QString InsertContainerRow(ContainerKind kind, const QString &parentId, const ContainerInput &input)
{
    const KindTraits &traits = Traits(kind);
    const QString id = traits.newId();
    QVariantList bound;
    for (const RowValue &value : NewRowValues(traits, parentId, id, input))
        bound << SqlBound(value.value, value.kind);
    // One "?" for each bound value. File type and lock flag are written into the text, so rows of
    // the same kind and lock flag share the same statement.
    gcnDB.RunPrepared(InsertStatement(traits, QStringList(bound.size(), QStringLiteral("?")), input.locked), bound);
    return id;
}

// Parent and file type are not written, so an update cannot move an item to another container.
void UpdateContainer(ContainerKind kind, const QString &id, const ContainerInput &input)
{
    const KindTraits &traits = Traits(kind);
    const PropertyLiterals literals(input);
    // One arg call with all nine parts, for the same reason as in InsertStatement: user text
    // containing "%2" must not be taken for a place to fill.
    const QString sql = QStringLiteral("Update %1 Set Name=%2, Description=%3, Desc50=%4, CreatedDate=%5, %6=%7 where %8=%9")
                            .arg(traits.table, literals.name, literals.description, literals.desc50, literals.created,
                                 traits.lockColumn, literals.lock, traits.idColumn, Text(id));
    gcnDB.Execute(sql);
    // The count belongs to the last statement, so nothing else may run on gcnDB between the update
    // and this test.
    if (gcnDB.RowsAffected() == 0)
        throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("The item no longer exists."));
}

ContainerRecord ReadContainer(ContainerKind kind, const QString &id)
{
    const KindTraits &traits = Traits(kind);
    Recordset rst;
    // Takes all columns because the lock and parent columns are named differently for each kind;
    // they are read by name below.
    rst.Open(QStringLiteral("Select * From %1 where (%2=%3) AND (Del=0)").arg(traits.table, traits.idColumn, Text(id)),
             gcnDB);
    ContainerRecord record;
    // Reading a field of a missing row throws, as the dialogs expect.
    record.name = rst.Field(QStringLiteral("Name")).toString();
    record.description = NullToText(rst.Field(QStringLiteral("Description"))).toString();
    const QVariant created = rst.Field(QStringLiteral("CreatedDate"));
    // The date may arrive as a date or as text, and only the text needs parsing.
    record.created = created.typeId() == QMetaType::QDate ? created.toDate() : ParseDate(created.toString());
    record.locked = rst.Field(traits.lockColumn).toLongLong() != 0;

    if (kind == ContainerKind::Drawer) {
        record.cabinetName = LiveName(ContainerKind::Cabinet, rst.Field(QStringLiteral("CabinetID")).toString());
    } else if (kind == ContainerKind::Folder) {
        // A folder row holds only its drawer's ID, so the cabinet is reached through the drawer. A
        // missing live drawer throws when its name is read, whereas a missing live cabinet just
        // leaves the name empty.
        Recordset drawer;
        drawer.Open(QStringLiteral("Select Name,CabinetID From Drawer Where (DrawerID=") +
                        Text(rst.Field(QStringLiteral("DrawerID")).toString()) + QStringLiteral(") AND (Del=0)"),
                    gcnDB);
        record.drawerName = drawer.Field(QStringLiteral("Name")).toString();
        record.cabinetName = LiveName(ContainerKind::Cabinet, drawer.Field(QStringLiteral("CabinetID")).toString());
    }
    return record;
}

// A node key is an ID followed by its kind letter. GetParentID takes such a key and returns a bare
// ID, so the parent's letter must be appended before each further step up.
ParentChoice DrawerParentFor(const QString &selectedKey)
{
    QString cabinetId;
    switch (LastCharacter(selectedKey).unicode()) {
    case 'C': cabinetId = selectedKey.chopped(1); break;
    case 'D': cabinetId = GetParentID(selectedKey); break;
    case 'F': cabinetId = GetParentID(GetParentID(selectedKey) + u'D'); break;
    // For example, "000050O" might lead to folder 000012, then "000012F" to drawer 000005, and
    // "000005D" to cabinet 000003.
    case 'O': cabinetId = GetParentID(GetParentID(GetParentID(selectedKey) + u'F') + u'D'); break;
    default: return {};
    }
    // The holding area's own drawer and folder lead to a cabinet the list does not offer.
    if (cabinetId.isEmpty() || IsSystemCabinet(cabinetId))
        return {};
    const QString name = LiveName(ContainerKind::Cabinet, cabinetId);
    // A cabinet that is no longer live is not offered as a parent.
    if (name.isEmpty())
        return {};
    return {cabinetId, name, QString()};
}

ParentChoice FolderParentsFor(const QString &selectedKey)
{
    const QChar last = LastCharacter(selectedKey);
    QString startId;
    switch (last.unicode()) {
    case 'C':
    // The same cut gives a cabinet ID for 'C' and a drawer ID for 'D'; for the other letters
    // startId is a drawer ID too. The column chosen below has to match.
    case 'D': startId = selectedKey.chopped(1); break;
    case 'F': startId = GetParentID(selectedKey); break;
    case 'O': startId = GetParentID(GetParentID(selectedKey) + u'F'); break;
    default: return {};
    }
    const QString byColumn = last == u'C' ? QStringLiteral("CabinetID") : QStringLiteral("DrawerID");
    // One query covers both cases. From a drawer ID it finds the cabinet; from a cabinet ID it
    // returns that same ID, but only if a live drawer exists there, and otherwise nothing is
    // chosen.
    const QString cabinetId = FirstValue(QStringLiteral("Select CabinetID From Drawer where (%1=%2) AND (Del=0)")
                                             .arg(byColumn, Text(startId)));
    if (cabinetId.isEmpty() || IsSystemCabinet(cabinetId))
        return {};
    ParentChoice choice{cabinetId, LiveName(ContainerKind::Cabinet, cabinetId), QString()};
    if (choice.cabinetName.isEmpty())
        return {};
    // For a selected cabinet startId is no drawer ID, so the drawer stays empty for the user to
    // pick.
    if (last != u'C')
        choice.drawerName = LiveName(ContainerKind::Drawer, startId);
    return choice;
}
