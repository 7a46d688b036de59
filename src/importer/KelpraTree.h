#pragma once

#include <QString>

class DialogTree;
class frmImport;

// The folder importer's two trees, filled without a window of their own.
namespace Kelpra {

// The target tree: the live user cabinets, drawers and folders, no documents (the dialogs'
// tree picker without its document level). Every item locked in the database starts
// locked: there is no main window whose unlocks would carry over. A failing level is
// reported with its description and the next level is still tried.
void FillTargetTree(DialogTree &tree);

// Makes `selected` (the command line, as it is) the single root of the folder tree,
// selected and collapsed, its sub-folders read when it is expanded, and lists its files.
void GetFirstNode(::frmImport &window, const QString &selected);

}
