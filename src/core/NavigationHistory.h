#pragma once

#include <QString>

// What the history needs of the main window.
class NavigationTarget {
public:
    virtual ~NavigationTarget() = default;
    virtual void SetBackEnabled(bool enabled) = 0;
    virtual void SetForwardEnabled(bool enabled) = 0;
    // Selects the item's node and lists it as a click would, without a history entry.
    virtual void ShowHistoryNode(const QString &key) = 0;
    // The node exists, and neither it nor a node it lies in is shown locked.
    virtual bool NodeIsOpen(const QString &key) const = 0;
};

// The visited items, kept in the KeyHistory table and emptied at every start.
void ClearKeyHistory();
// Appends a visit and makes it the current entry; failures are ignored.
void AddKeyHistory(const QString &key, NavigationTarget &target);
void NavigateBack(NavigationTarget &target);
void NavigateForward(NavigationTarget &target);
// Reselects the item stored at the last exit (the recycle-bin root when it is missing,
// locked or inside a locked item) and records the stored key as the first entry.
void RestoreSelectedNode(NavigationTarget &target);
