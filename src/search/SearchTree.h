#pragma once

#include "SearchQuery.h"

#include <QString>

class TreeControl;
struct TreePictures;

// Where a search puts what it finds: the result tree, the browse tree whose unlocks carry
// over to it, and the pictures of the kinds.
struct SearchTree {
    TreeControl &results;
    const TreeControl &browse;
    const TreePictures &pictures;
    // The key of the node added last by the search so far, counted as if each query's rows
    // were walked once per kind, cabinets first: the last new node of the lowest kind.
    QString lastAddedKey;
};

// Runs every query of the search (SearchSteps) on gcnDB and adds the items of their rows
// to the tree, which the caller has emptied: each row's cabinet, drawer, folder and
// document, each under the one before. Roots and siblings come in the order the rows
// first bring them. An item that is already there keeps its node; a locked item's node
// carries the lock mark unless the browse tree shows the item opened. A container-level
// query's rows end in Null columns where a container holds nothing, which add no node.
// The rows are stepped as they come, never held. Returns the number of items found, each
// counted once: the cabinets, drawers and folders a container-level query matches at its
// own level, and the documents of the document query. Throws DbError when the database refuses a statement;
// the nodes added until then stay.
int RunSearch(const SearchFields &fields, SearchTree &tree);
