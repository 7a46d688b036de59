#pragma once

#include <initializer_list>

class QComboBox;
class QDialog;
class QWidget;

// The keyboard in a dialog where the user chooses in trees, lists, fields and a thumbnail
// before a button acts on the choice.

// Draws a frame around `control` while it has the keyboard focus, for a control that shows
// no focus of its own (a thumbnail): Tab that reaches it must be seen to. The frame lies
// just outside the control, in its parent.
void FrameWhileFocused(QWidget *control);

// The dialog gets no default button: Enter in a tree, a list, a field or the thumbnail
// neither acts nor closes, so the choice is never thrown away or acted on unasked. Enter
// presses a button only when that button has the focus, as Space does. Call it once the
// dialog's buttons are made.
void EnterPressesOnlyAFocusedButton(QDialog *dialog);

// The dialog opens in the first of `choices` (its lists of parents, in Tab order) that the
// selection left without an entry, or, when it chose them all, in `field`: typing at once
// then fills the name rather than choosing another parent by the list's type-ahead. Lists
// that are absent (null) or fixed (disabled) are passed over. Call it before the dialog shows.
void StartInFirstOpenChoice(std::initializer_list<QComboBox *> choices, QWidget *field);
