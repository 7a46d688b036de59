#pragma once

#include "BrowseTree.h"

#include <QString>

class DataGrid;
class QTreeWidgetItem;
class TreeControl;

// What the other windows need of the main window: its browse tree and grids, the pictures
// of its nodes and its listings. They reach it through this rather than through its class,
// so that nothing outside the main window depends on how the window is built.
class MainWindowHub {
public:
    virtual TreeControl *BrowseTree() const = 0;
    // The search view's tree of the last search's results.
    virtual TreeControl *ResultTree() const = 0;
    virtual DataGrid *BrowseGrid() const = 0;
    virtual DataGrid *SearchGrid() const = 0;
    virtual const TreePictures &NodePictures() const = 0;
    // Lists a node of the browse tree as a click on it would, without a history entry.
    virtual void TreeViewClick(int index, QTreeWidgetItem *node) = 0;
    // Lists an item in the browse grid with the filler of its kind (the key's suffix) and
    // the browse view's labels; the key "-1" empties the grid.
    virtual void ListInBrowseGrid(const QString &suffix, const QString &key) = 0;
    // Lists the grid on view again from its tree's selected node, on the same row: a listed
    // document's file has a new name.
    virtual void RelistShownGrid() = 0;
    // Lists both grids again from their trees' selected nodes, each on its row, and leaves
    // the view on screen as it is: the database under them was reopened. A node the
    // password has kept closed lists nothing and asks nothing.
    virtual void RelistGrids() = 0;
    // Lists again, each on its row, every grid that shows the document (`key`): in a row,
    // or as its tree's selected node. Its properties have changed.
    virtual void RelistGridsShowing(const QString &key) = 0;

protected:
    ~MainWindowHub() = default;
};

// The main window of the run, as it registered itself with RegisterMainWindow
// (core/DialogServices.h), or nullptr while there is none (before the load, and in the
// folder importer).
MainWindowHub *MainHub();
