#pragma once

#include "SearchQuery.h"

#include <QString>

class Recordset;
class TreeControl;
struct TreePictures;

// Where a search puts what it finds: the result tree, the browse tree whose unlocks carry
// over to it, and the pictures of the kinds.
struct SearchTree {
    TreeControl &results;
    const TreeControl &browse;
    const TreePictures &pictures;
    // The key of the node added last by the search so far, in order of addition.
    QString lastAddedKey;
};

// Adds the rows of one query (a static recordset with the columns CabinetID, CName,
// CabinetLocked, DrawerID, ... OName, DocumentLocked) to the result tree in four walks,
// cabinets, drawers, folders, documents, so that each node finds its parent. An item that
// is already there keeps its node; a locked item's node carries the lock mark unless the
// browse tree shows the item opened. A container-level query's rows end in Null columns
// where a container holds nothing, which add no node.
void AddSearchRows(const Recordset &rows, SearchTree &tree);

// Runs every query of the search (SearchSteps) on gcnDB and adds their rows to the tree,
// which the caller has emptied. Returns the number of items found, each counted once: the
// cabinets, drawers and folders a container-level query matches at its own level, and the
// documents of the document query. Throws DbError when the database refuses a statement;
// the nodes added until then stay.
int RunSearch(const SearchFields &fields, SearchTree &tree);
