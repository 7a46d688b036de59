/*
 * Turns the fields of a search into SQL text, which the caller runs. SearchSteps decides between a
 * single document query and a series of container queries closed by a document query, and the
 * statement functions build each one. They start from a fixed select that already has its where
 * clause, then append conditions. Each condition helper returns either nothing or a piece
 * beginning with " AND", so unfilled fields drop out and the pieces can follow one another freely.
 * Typed text and chosen names enter through SqlValue, while table and column names come from
 * constants in the code.
 */
#include "SearchQuery.h"

#include "core/Database.h"
#include "core/Text.h"

#include <QDate>

namespace {
// Only this test trims; a field that is not blank goes on to its condition with its outer spaces.
bool IsBlank(const QString &text) { return TrimSpaces(text).isEmpty(); }

QString TextLiteral(const QString &text) { return SqlValue(text, SqlKind::Text); }

// The literal of a typed date or amount through the one parse every literal passes;
// nullopt where that parse writes Null, so such a field adds no condition.
std::optional<QString> ParsedLiteral(const QString &text, SqlKind kind)
{
    const QString literal = SqlValue(text, kind);
    if (literal == u"Null")
        return std::nullopt;
    return literal;
}

// Asterisks are the users' wildcard; the database's is "%".
QString Pattern(const QString &text) { return QString(text).replace(u'*', u'%'); }

const char *TableOf(SearchLevel level)
{
    switch (level) {
    case SearchLevel::Cabinet: return "Cabinet";
    case SearchLevel::Drawer: return "Drawer";
    case SearchLevel::Folder: return "Folder";
    case SearchLevel::Document: return "Document";
    }
    return "";
}

// The words against the name or the whole description of the level's table; with an
// asterisk, as a pattern.
QString WordsCondition(SearchLevel level, const QString &words)
{
    if (IsBlank(words))
        return {};
    const QString table = QString::fromLatin1(TableOf(level));
    // The asterisk decides for the whole text: "inv*" is compared by like as "inv%", while "inv"
    // must equal the entire name or description.
    const bool pattern = words.contains(u'*');
    const QString comparison = pattern ? QStringLiteral(" like ") : QStringLiteral("=");
    const QString literal = TextLiteral(pattern ? Pattern(words) : words);
    return QStringLiteral(" AND ((") + table + QStringLiteral(".Name") + comparison + literal + QStringLiteral(") OR (") +
           table + QStringLiteral(".Description") + comparison + literal + QStringLiteral("))");
}

QString PlaceCondition(const char *table, const std::optional<QString> &name)
{
    // Containers are matched by name, not by ID, so two drawers of the same name both qualify
    // unless the cabinet tells them apart. A name that is set adds its condition even when blank,
    // unlike the text fields.
    if (!name)
        return {};
    return QStringLiteral(" AND (") + QString::fromLatin1(table) + QStringLiteral(".Name=") + TextLiteral(*name) + u')';
}

// A reference or user field: equal to the text, or like it when it holds an asterisk.
QString TextFieldCondition(const char *column, const QString &text)
{
    if (IsBlank(text))
        return {};
    const QString field = QStringLiteral("Document.") + QString::fromLatin1(column);
    if (text.contains(u'*'))
        return QStringLiteral(" AND (") + field + QStringLiteral(" like ") + TextLiteral(Pattern(text)) + u')';
    return QStringLiteral(" AND (") + field + u'=' + TextLiteral(text) + u')';
}

// Both bounds given: the inclusive range; one of them: exactly that value.
QString RangeCondition(const char *column, const QString &from, const QString &to, SqlKind kind)
{
    const QString field = QStringLiteral("Document.") + QString::fromLatin1(column);
    const std::optional<QString> low = ParsedLiteral(from, kind);
    const std::optional<QString> high = ParsedLiteral(to, kind);
    // The bounds are not swapped: from 20 to 10 asks for values >= 20 and <= 10, which no document
    // meets.
    if (low && high)
        return QStringLiteral(" AND (") + field + QStringLiteral(" >= ") + *low + QStringLiteral(") AND (") + field +
               QStringLiteral(" <= ") + *high + u')';
    // A bound whose literal is Null counts as not given, so the other one alone becomes an exact
    // match.
    if (low || high)
        return QStringLiteral(" AND (") + field + QStringLiteral(" = ") + (low ? *low : *high) + u')';
    return {};
}

// Has the same columns and aliases as kContainerSelect in a different order, so rows of either
// kind can be read by column name but not by position. These constants are initialised in the
// order they are written, so this one and kLiveDocuments must stay above the selects built from
// them.
const QString kDocumentColumns = QStringLiteral(
    "select Document.DocumentID,Document.Name as OName,Document.DocumentLocked,Folder.FolderID,Folder.Name as FName,"
    "Folder.FolderLocked,Drawer.DrawerID,Drawer.Name as DName,Drawer.DrawerLocked,"
    "Cabinet.CabinetID,Cabinet.Name as CName,Cabinet.CabinetLocked ");
const QString kLiveDocuments =
    QStringLiteral("where (Document.Del=0) AND (Cabinet.CabinetID Not In ('000001','000002'))");

// From the documents up: words, dates and amounts choose the documents through their indexes.
const QString kDocumentSelect = kDocumentColumns + QStringLiteral("From ((Document inner join "
                                                                  "Folder on Document.FolderID=Folder.FolderID) "
                                                                  "inner join Drawer on Folder.DrawerID=Drawer.DrawerID) "
                                                                  "inner join Cabinet on Drawer.CabinetID=Cabinet.CabinetID ") +
                                kLiveDocuments;

// From the cabinets down, for documents that no word chooses: each container is read once,
// not once for each of its documents. "cross join" keeps that order.
const QString kDocumentsByContainerSelect =
    kDocumentColumns +
    QStringLiteral("From Cabinet cross join Drawer on Drawer.CabinetID=Cabinet.CabinetID "
                   "cross join Folder on Folder.DrawerID=Drawer.DrawerID "
                   "cross join Document on Document.FolderID=Folder.FolderID ") +
    kLiveDocuments;

// Deleted items below a found container belong to the recycle bin: the joins leave them
// out, so neither they nor anything below them is found.
const QString kContainerSelect = QStringLiteral(
    "select Cabinet.CabinetID,Cabinet.Name as CName,Cabinet.CabinetLocked,"
    "Drawer.DrawerID,Drawer.Name as DName,Drawer.DrawerLocked,"
    "Folder.FolderID,Folder.Name as FName,Folder.FolderLocked,"
    "Document.DocumentID,Document.Name as OName,Document.DocumentLocked "
    "From ((Cabinet left join Drawer on Cabinet.CabinetID=Drawer.CabinetID AND Drawer.Del=0) "
    "left join Folder on Drawer.DrawerID=Folder.DrawerID AND Folder.Del=0) "
    "left join Document on Folder.FolderID=Document.FolderID AND Document.Del=0 ");
}

bool HoldsNoDate(const QString &text) { return !IsBlank(text) && !ParseDate(text).isValid(); }

bool HasDocumentCriterion(const SearchFields &fields)
{
    // Looks for text, not for a usable value: an amount that SqlValue turns into Null still leads
    // to the document query, although RangeCondition then adds nothing for it.
    for (const QString *field : {&fields.dateFrom, &fields.amountFrom, &fields.ref, &fields.amountTo, &fields.dateTo,
                                 &fields.field1, &fields.field2})
        if (!IsBlank(*field))
            return true;
    return false;
}

bool IsDocQuery(const SearchFields &fields) { return HasDocumentCriterion(fields) || fields.folder.has_value(); }
// Each level looks at its own list only. With a drawer chosen but no cabinet, the cabinet query
// still runs, and the drawer does not narrow it.
bool IsCabinetQuery(const SearchFields &fields) { return !HasDocumentCriterion(fields) && !fields.cabinet; }
bool IsDrawerQuery(const SearchFields &fields) { return !HasDocumentCriterion(fields) && !fields.drawer; }
bool IsFolderQuery(const SearchFields &fields) { return !HasDocumentCriterion(fields) && !fields.folder; }

QString DocumentLevelStatement(const SearchFields &fields)
{
    // The conditions are joined by AND, so each filled field narrows the result further; words are
    // tested against the document itself here, not its containers.
    return kDocumentSelect + WordsCondition(SearchLevel::Document, fields.words) +
           PlaceCondition("Cabinet", fields.cabinet) + PlaceCondition("Drawer", fields.drawer) +
           PlaceCondition("Folder", fields.folder) +
           RangeCondition("DocDate", fields.dateFrom, fields.dateTo, SqlKind::Date) +
           RangeCondition("DocAmt", fields.amountFrom, fields.amountTo, SqlKind::Number) +
           TextFieldCondition("DocRef", fields.ref) + TextFieldCondition("Field1", fields.field1) +
           TextFieldCondition("Field2", fields.field2);
}

QString ContainerLevelStatement(SearchLevel level, const SearchFields &fields)
{
    const QString table = QString::fromLatin1(TableOf(level));
    // The level's own Del test stands in the where clause, so a row needs a live item of that
    // level. The tests for lower levels stay in the left joins: moved here, they would drop
    // containers that have nothing below them.
    QString sql = kContainerSelect + QStringLiteral("Where (") + table +
                  QStringLiteral(".Del=0) AND (Cabinet.CabinetID Not In ('000001','000002'))") +
                  WordsCondition(level, fields.words);
    // Only the levels above the queried one can narrow it. SearchSteps runs a level's query only
    // while that level's own list is unchosen, so there is no name to test for it.
    if (level != SearchLevel::Cabinet)
        sql += PlaceCondition("Cabinet", fields.cabinet);
    if (level == SearchLevel::Folder)
        sql += PlaceCondition("Drawer", fields.drawer);
    return sql;
}

QString FinalDocumentStatement(const SearchFields &fields)
{
    // Both selects join the same tables under the same names and end in the same where clause, so
    // the conditions below fit either. Folder, date, amount and reference are absent because
    // SearchSteps comes here only when they are empty.
    return (IsBlank(fields.words) ? kDocumentsByContainerSelect : kDocumentSelect) +
           WordsCondition(SearchLevel::Document, fields.words) +
           PlaceCondition("Cabinet", fields.cabinet) + PlaceCondition("Drawer", fields.drawer);
}

QList<SearchStep> SearchSteps(const SearchFields &fields)
{
    // Must come first: past this point no folder is chosen and no document criterion is filled,
    // which the container statements rely on because they ignore those fields.
    if (IsDocQuery(fields))
        return {{DocumentLevelStatement(fields), {}}};
    QList<SearchStep> steps;
    const auto containerStep = [&fields](SearchLevel level) {
        return SearchStep{ContainerLevelStatement(level, fields), {level}};
    };
    if (IsCabinetQuery(fields))
        steps.append(containerStep(SearchLevel::Cabinet));
    if (IsDrawerQuery(fields))
        steps.append(containerStep(SearchLevel::Drawer));
    if (IsFolderQuery(fields)) {
        // The last step is then the drawer query appended just above, so the order of these blocks
        // matters. With nothing chosen and no words, the steps are cabinet, drawer (counting
        // folders too) and documents. With words, the drawer query brings only matching drawers
        // and would miss a matching folder in another drawer, so the folder query runs on its own.
        // It also does when a drawer is chosen, as no drawer query ran.
        if (IsDrawerQuery(fields) && IsBlank(fields.words))
            steps.last().counted.append(SearchLevel::Folder);
        else
            steps.append(containerStep(SearchLevel::Folder));
    }
    // Runs whichever container queries came before: with both a cabinet and a drawer chosen, the
    // steps are the folder query and this one.
    steps.append({FinalDocumentStatement(fields), {}});
    return steps;
}
