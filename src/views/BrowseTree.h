#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>

#include <array>

class TreeControl;

// The pictures the browse tree's nodes take, counted from 1 as the picture lists are.
struct TreePictures {
    QList<QIcon> tree;      // 1 cabinet, 2 drawer, 3 folder, 4 document
    QList<QIcon> treeLock;  // 1-4 locked, 5-8 unlocked in this session
    QIcon recycleBin;
    QIcon held;  // scans waiting in the holding area
    std::array<QIcon, 4> deleted;  // cabinet, drawer, folder, document in the recycle bin

    const QIcon &Tree(int number) const { return tree.at(number - 1); }
    const QIcon &TreeLock(int number) const { return treeLock.at(number - 1); }
    // A live item's picture: with the red padlock when the item is locked.
    const QIcon &Item(int number, bool locked) const { return locked ? TreeLock(number) : Tree(number); }
    // The green open padlock of a node's kind, by its key: a locked item opened with the password.
    const QIcon &Unlocked(const QString &key) const;
};

// The item pictures as the program draws them, for every tree that shows items.
TreePictures DrawnTreePictures();

// The browse tree's fills, run once at start-up into an empty tree in this order. Each
// reports its own failure and keeps the nodes it added.
void FillTreeCabinets(TreeControl &tree, const TreePictures &pictures);
void FillTreeDrawers(TreeControl &tree, const TreePictures &pictures);
void FillTreeFolders(TreeControl &tree, const TreePictures &pictures);
void FillTreeDocs(TreeControl &tree, const TreePictures &pictures);
void FillTreeDelCabinets(TreeControl &tree, const TreePictures &pictures);
void FillTreeDelDrawers(TreeControl &tree, const TreePictures &pictures);
void FillTreeDelFolders(TreeControl &tree, const TreePictures &pictures);
void FillTreeDelDocs(TreeControl &tree, const TreePictures &pictures);
void FillTreeOnHold(TreeControl &tree, const TreePictures &pictures);
// The held scans (SeqNum, Name) in the order every tree that shows them lists them.
QString HeldScansStatement();

// The same levels again, from the top down and in stored order, adding a node only for a
// row that has none and whose parent's node exists: the live items (with their lock
// pictures and marks), or the recycle-bin items. Nodes that exist are left as they are.
// Throw DbError; the nodes added before a failure stay.
void AddMissingLiveNodes(TreeControl &tree, const TreePictures &pictures);
void AddMissingRecycleBinNodes(TreeControl &tree, const TreePictures &pictures);

// All nine, in order, after ClearVectorState.
void FillBrowseTree(TreeControl &tree, const TreePictures &pictures);

// Clears the upper halves of the processor's AVX registers. Qt's string hash and widgets
// leave them in use, and until they are cleared each switch between the C library's AVX
// code and the SSE code of Qt and SQLite costs some 150 ns on some processors: a fifth of
// the time of a fill of 100,000 nodes. A timing of the fills' bare statements clears them
// too, so that both run alike.
void ClearVectorState();

// The statements the nine fills run, in their order (the holding-area fill runs two), for
// timing them bare against the fills.
QStringList BrowseTreeStatements();
