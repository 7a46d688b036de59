#pragma once

#include "core/Artwork.h"

#include <QString>

class TreeControl;

// Makes sure every cabinet, drawer and folder that a template file names exists. Lines
// "C:", "D:" and "F:" (any case) name a cabinet, a drawer of the last cabinet and a folder
// of the last drawer, then ":" and a description may follow; other lines are ignored, as
// are the system cabinets' names, nameless entries and a drawer or folder before any
// parent. A cabinet line that is skipped ends the last cabinet and drawer, a nameless
// drawer line the last drawer. A live item of the name under that parent is reused; a
// missing one is created and added to the browse tree with picture 1, 2 or 3 of
// `treePictures`. A file that is no UTF-8 is read in the Windows code page. What is no
// regular file, or a file larger than 1 MB, is refused with its reason before anything is
// stored. The rows are written in one transaction, under the wait cursor. A file that
// cannot be read, an empty one or a refused statement stops the load with "Failed to load
// the template."; what was created before stays.
void LoadTemplate(const QString &path, TreeControl &browseTree, const PictureList &treePictures);
