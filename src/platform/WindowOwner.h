#pragma once

class QWidget;

// The window a new box or notice belongs to and stands above: the active one, else the one
// the focus is returning to, else a shown window, such as the splash while the main window
// loads, which never takes the focus.
QWidget *OwnerOfNewWindow();
