#pragma once

class QWidget;

// Draws a frame around `control` while it has the keyboard focus, for a control that shows
// no focus of its own (a thumbnail): Tab that reaches it must be seen to. The frame lies
// just outside the control, in its parent.
void FrameWhileFocused(QWidget *control);
