#include "GridQueries.h"

#include "core/Database.h"
#include "core/NodeKeys.h"

namespace {
// The total size of the documents that the condition appended to it selects. A size no
// file can have counts as 0, as in a row's own size, so one bad row neither blanks nor
// skews the total. Beyond 2^53 a REAL is no exact byte count, and a thousand rows below it
// still sum within 64 bits.
const QString kSizeSum = QStringLiteral(
    "select sum(case when FileSize between 0 and 9007199254740992 then FileSize else 0 end) from document where ");

// The key less its one-letter kind, as a text literal: "-1" gives '-', which matches nothing.
QString IdOf(const QString &key) { return SqlValue(key.left(key.size() - 1), SqlKind::Text); }

QString IdList(const QString &column, const QString &key, const QStringList &childKeys)
{
    QString list = column + QStringLiteral(" in ('-1'");
    if (key != NodeKey::kNoItem) {
        for (const QString &child : childKeys)
            list += u',' + IdOf(child);
    }
    return list + u')';
}

GridStatements OneDocument(const QString &key)
{
    const QString id = IdOf(key);
    return {QStringLiteral("select * from document where (documentid=") + id + QStringLiteral(") AND (Del=0) order by name"),
            kSizeSum + QStringLiteral("documentid=") + id};
}
}

GridStatements BrowseStatements(GridListing listing, const QString &key)
{
    const QString id = IdOf(key);
    switch (listing) {
    case GridListing::Drawers:
        return {QStringLiteral("select * from Drawer where (CabinetID=") + id + QStringLiteral(") AND (Del=0) order by name"), {}};
    case GridListing::Folders:
        return {QStringLiteral("Select * from Folder where (DrawerID=") + id + QStringLiteral(") AND (Del=0) order by name"), {}};
    case GridListing::Documents:
        return {QStringLiteral("select * from document where (folderid=") + id + QStringLiteral(") AND (Del=0) order by name"),
                kSizeSum + QStringLiteral("folderid=") + id + QStringLiteral(" AND (Del=0)")};
    case GridListing::OneDocument:
        return OneDocument(key);
    }
    return {};
}

GridStatements SearchStatements(GridListing listing, const QString &key, const QStringList &childKeys)
{
    switch (listing) {
    case GridListing::Drawers:
        return {QStringLiteral("select * from Drawer where ") + IdList(QStringLiteral("DrawerID"), key, childKeys) +
                    QStringLiteral(" order by name"), {}};
    case GridListing::Folders:
        return {QStringLiteral("select * from Folder where ") + IdList(QStringLiteral("FolderID"), key, childKeys) +
                    QStringLiteral(" order by name"), {}};
    case GridListing::Documents: {
        const QString list = IdList(QStringLiteral("DocumentID"), key, childKeys);
        return {QStringLiteral("select * from Document where ") + list + QStringLiteral(" order by name"),
                kSizeSum + list};
    }
    case GridListing::OneDocument:
        return OneDocument(key);
    }
    return {};
}

bool NextSortAscending(QString &sortKey, const QString &idField, const QString &field)
{
    const QString key = idField + u'-' + field;
    const bool ascending = sortKey != key + QStringLiteral("-ASC");
    sortKey = key + (ascending ? QStringLiteral("-ASC") : QStringLiteral("-DESC"));
    return ascending;
}
