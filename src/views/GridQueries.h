#pragma once

#include <QString>
#include <QStringList>

// The statements behind the grid fillers.
enum class GridListing { Drawers, Folders, Documents, OneDocument };

struct GridStatements {
    QString list;
    QString sizeSum;  // empty for drawer and folder listings
};

// The live children of the item of `key` (a node key, or "-1" for none), in name order.
GridStatements BrowseStatements(GridListing listing, const QString &key);

// The rows whose IDs the search result tree shows under its selected node (`childKeys`,
// node keys); none when `key` is "-1". One document is listed by its own key.
GridStatements SearchStatements(GridListing listing, const QString &key, const QStringList &childKeys);

// The header sort: sorting `field` of a listing whose rows are identified by `idField`,
// given the state left by the last sort. Returns whether to sort ascending and updates the
// state.
bool NextSortAscending(QString &sortKey, const QString &idField, const QString &field);
