#pragma once

#include <QString>

// Which commands of the browse tree's context menu a node allows.
struct ContextMenuState {
    bool createCabinet = false;
    bool createDrawer = false;
    bool createFolder = false;
    bool exportItems = false;
    bool transfer = false;
    bool properties = false;
    bool scan = false;
    bool view = false;
    bool deleteItem = false;
    bool restore = false;
    bool route = false;

    bool operator==(const ContextMenuState &) const = default;
};

// The state for a node, told by its key and those of its parent and grandparent (empty
// when it has none). `deletedItself` says, for a recycle-bin node, that the item was
// deleted itself rather than kept as the path to one.
ContextMenuState ContextMenuFor(const QString &key, const QString &parentKey, const QString &grandParentKey,
                                bool deletedItself);
