#pragma once

#include <QIcon>

// The viewer's pictures, drawn in code in the style of the main window's toolbar.
namespace ViewerArtwork {
// Toolbar buttons by their index, 1 to 17 (9 and 11 have none).
QIcon ToolbarIcon(int index);
// The annotation palette's buttons, 0 to 6: line, freehand, rectangle, filled rectangle,
// ellipse, text, pointer.
QIcon PaletteIcon(int index);
}
