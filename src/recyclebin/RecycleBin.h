#pragma once

#include <QString>

class TreeControl;
struct TreePictures;

// The recycle bin: deleting live items into it, purging them for good and restoring them.
// Each operation takes the node key of its item and is one transaction on gcnDB. The
// browse tree's changes (nodes removed, the selection moved) are recorded while it runs
// and made only after the commit, so a failed operation leaves database, data folder and
// tree as they were. A failure shows "Error: n Failed to process the user request." and
// returns false.
//
// Recycle-bin rows: the Del tables hold one row per container ID and one DelDoc row per
// deleted document. Del=1 marks an item deleted itself or inside a deleted container,
// Del=0 an ancestor copy: a live container kept only as the path to something deleted.
// The live rows stay, with Del=1 while their item is in the bin.

// Moves a live cabinet, drawer, folder or document (key ID + "C", "D", "F", "O") with
// everything live below it into the recycle bin and copies the containers above it as
// ancestor copies. Its node leaves the tree and its parent is selected (a cabinet: the
// top-level node after it, else the one before it); then "Successfully deleted." and
// RefreshRecycleTree. An item that is no longer live deletes nothing: "Nothing was
// deleted since the selected item no longer exists.", false.
bool DeleteCabinet(const QString &key, TreeControl &tree, const TreePictures &pictures);
bool DeleteDrawer(const QString &key, TreeControl &tree, const TreePictures &pictures);
bool DeleteFolder(const QString &key, TreeControl &tree, const TreePictures &pictures);
bool DeleteDocument(const QString &key, TreeControl &tree, const TreePictures &pictures);

// Adds a node under the recycle-bin root for every Del row that has none yet; a row
// whose parent's node is missing is passed over. Adds only. A failure shows "Error: n
// Failed to update the Recycle cabinet." and keeps the nodes added before it.
void RefreshRecycleTree(TreeControl &tree, const TreePictures &pictures);

// Deletes a recycle-bin item (key ID + "CR", "DR", "FR", "OR") for good: its Del rows and
// those below it, their live rows that are in the bin, then the ancestor copies left with
// nothing below them. After the commit the document files go, each only when its name is
// a plain data file that no remaining Document or OnHold row names. A plain file that
// cannot be taken away (an immutable one) purges nothing: "Error: n Failed to process the
// user request." names it on a second line. The folder and document purges also show the
// failing statement before the error box of a failed statement.
bool PurgeCabinet(const QString &key, TreeControl &tree);
bool PurgeDrawer(const QString &key, TreeControl &tree);
bool PurgeFolder(const QString &key, TreeControl &tree);
bool PurgeDocument(const QString &key, TreeControl &tree);

// Brings a recycle-bin item back with everything the bin holds below it, unless its live
// parent has gone or a live sibling has its name (a critical box says which; nothing
// changes). The ancestor copies left with nothing below them go. After the commit the
// live nodes come back (AddRestoredNodes) and the success notice is shown. An item without
// its Del row changes nothing and shows nothing.
bool RestoreCabinet(const QString &key, TreeControl &tree, const TreePictures &pictures);
bool RestoreDrawer(const QString &key, TreeControl &tree, const TreePictures &pictures);
bool RestoreFolder(const QString &key, TreeControl &tree, const TreePictures &pictures);
bool RestoreDocument(const QString &key, TreeControl &tree, const TreePictures &pictures);

// Gives every live item that has no node in the browse tree its node, from cabinets down
// to documents, with its kind's picture (the locked one and the lock mark for a locked
// item). A failure shows "Error: n Failed to update Recycle cabinet." and returns false.
bool AddRestoredNodes(TreeControl &tree, const TreePictures &pictures);
