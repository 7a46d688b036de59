#pragma once

#include <QIcon>
#include <QPixmap>

// The main window's artwork, drawn in code so that every picture shares one style:
// item pictures of the trees and grids, the view tabs, the frame around the views, the
// logo, the navigation arrows and the toolbar buttons.
namespace MainArtwork {

enum class Item { Cabinet, Drawer, Folder, Document, HeldDocument, RecycleBin };

// Tree pictures, 16 x 16 and 32 x 32 in one icon.
QIcon ItemIcon(Item item);
QIcon LockedItemIcon(Item item);    // with a red padlock
QIcon UnlockedItemIcon(Item item);  // with a green padlock: locked, but opened this session
QIcon DeletedItemIcon(Item item);   // red, for items deleted to the recycle bin

// The type column's container pictures (cabinet, drawer, folder).
QPixmap GridPicture(Item item, const QSize &size);

// The view tab: the browse tab in front, or the search tab in front.
QPixmap TabPicture(bool searchInFront, const QSize &size);

// Pieces of the frame drawn around the views.
enum class FramePart { TopEdge, TopRightCorner, BottomLeftCorner, BottomRightCorner, LeftEdge, BottomEdge, RightEdge };
QPixmap FramePiece(FramePart part, const QSize &size);
// The background behind the browse tree.
QPixmap TreeBackground(const QSize &size);
// The strip that carries the counters, size labels and arrows.
QPixmap InfoStrip(const QSize &size);

QPixmap Logo(const QSize &size);

// Back and Forward, enabled or not.
QPixmap NavArrow(bool back, bool enabled, const QSize &size);

// The twelve toolbar buttons, in toolbar order: System Settings, Create Cabinet, Create
// Drawer, Create Folder, Scan Document(s), Transfer, Import, Export, Search, View/Run,
// Back Up, Print.
QIcon ToolbarIcon(int index);
}
