#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the search view's fields and lists hold when List runs.
struct SearchFields {
    QString words;
    QString dateFrom, dateTo;
    QString amountFrom, amountTo;
    QString ref;
    QString field1, field2;
    // The chosen container's name; nullopt while the list stands at its all-entry.
    std::optional<QString> cabinet, drawer, folder;
};

// A date field's text that no search can take: neither blank nor a date. Rather than drop
// it, or bend a range into the other field's single day, the search view refuses to run.
bool HoldsNoDate(const QString &text);

// A date, amount, reference or user field is filled (the words are no document criterion).
bool HasDocumentCriterion(const SearchFields &fields);

// Which queries a search runs: one document-level query when a document criterion is
// given or a folder is chosen; otherwise the container-level queries of the levels whose
// list is not chosen, then the final document query.
bool IsDocQuery(const SearchFields &fields);
bool IsCabinetQuery(const SearchFields &fields);
bool IsDrawerQuery(const SearchFields &fields);
bool IsFolderQuery(const SearchFields &fields);

enum class SearchLevel { Cabinet, Drawer, Folder, Document };

// The documents that every filled field and chosen list allow, with their folder, drawer
// and cabinet; one row per document.
QString DocumentLevelStatement(const SearchFields &fields);
// The containers of `level` (cabinet, drawer or folder) whose name or description matches
// the words, inside the chosen cabinet and drawer, each with every live item below it.
QString ContainerLevelStatement(SearchLevel level, const SearchFields &fields);
// The documents whose name or description matches the words, inside the chosen cabinet
// and drawer: the last query of a search without document criteria.
QString FinalDocumentStatement(const SearchFields &fields);

// One query of a search: its statement and the levels whose items it finds. A
// container-level query's rows also bring what lies below the items it finds.
struct SearchStep {
    QString sql;
    // The levels whose distinct items among the rows count as found: a container-level
    // query's own, and the folder level too where its rows hold the folder query's (below).
    // Empty for a document query, whose every row is one document found.
    QList<SearchLevel> counted;
};
// The queries a search runs, in order. Without words, the folder query's rows are among
// the drawer query's (the same joins, its condition the stronger), so where both would run
// the drawer query's rows count the folders too and the folder query is not run.
QList<SearchStep> SearchSteps(const SearchFields &fields);
