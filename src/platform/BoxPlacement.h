#pragma once

#include <functional>

class QWidget;

// Where a message box stands once its size is known. The program places its boxes as it
// places its dialogs, which only a layer above this one knows; without a placement a box
// stands where the system puts it.
using BoxPlacement = std::function<void(QWidget *)>;
void SetBoxPlacement(BoxPlacement placement);
