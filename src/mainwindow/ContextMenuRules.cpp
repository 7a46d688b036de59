/*
 * Turns the kind of a tree node, read from the suffix of its key, into the set of menu commands it
 * offers. Commands start out off and one branch switches on those that fit, so an unknown suffix
 * or an empty key without one yields an empty menu. Ancestor keys matter only for drawers and
 * folders.
 */
#include "ContextMenuRules.h"

#include "core/NodeKeys.h"

namespace {
const QString kHoldingCabinet = QStringLiteral("000001C");
}

ContextMenuState ContextMenuFor(const QString &key, const QString &parentKey, const QString &grandParentKey,
                                bool deletedItself)
{
    ContextMenuState state;
    const QString suffix = NodeKey::Suffix(key);
    if (suffix == u"C") {
        state.createCabinet = true;
        // The holding cabinet and the recycle bin's root keep just createCabinet.
        if (key != kHoldingCabinet && key != NodeKey::kRecycleBinRoot)
            state.createDrawer = state.exportItems = state.transfer = state.properties = state.deleteItem = true;
    } else if (suffix == u"D") {
        if (parentKey != kHoldingCabinet)
            state.createDrawer = state.createFolder = state.exportItems = state.transfer = state.properties =
                state.deleteItem = true;
    } else if (suffix == u"F") {
        // A folder's cabinet is two levels up, hence the grandparent.
        if (grandParentKey != kHoldingCabinet)
            state.createFolder = state.exportItems = state.transfer = state.properties = state.scan =
                state.deleteItem = true;
    } else if (suffix == u"O") {
        state.exportItems = state.transfer = state.properties = state.view = state.deleteItem = true;
    } else if (suffix == u"OH") {
        state.view = state.deleteItem = state.route = true;
    } else if (suffix.endsWith(u'R')) {
        state.deleteItem = state.restore = deletedItself;
    }
    return state;
}
