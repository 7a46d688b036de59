#pragma once

#include "platform/Colours.h"

#include <QString>

#include <initializer_list>

class QCheckBox;
class QColor;
class QDateEdit;
class QFont;
class QLabel;
class QLineEdit;
class QWidget;

// Controls placed as the dialog designs give them: places and sizes in twips.

// The dialogs' type face, "MS Sans Serif" or its stand-in.
QFont SansSerifFont(double pointSize, bool bold = false);

void PlaceInTwips(QWidget *control, int left, int top, int width, int height);

// A label with a transparent background.
QLabel *AddLabel(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width,
                 int height);

// A text box that shows "*" for each character typed and takes at most `maxLength`.
QLineEdit *AddPasswordBox(QWidget *parent, const QString &name, int maxLength, int left, int top, int width,
                          int height);

// Gives a box that is locked against typing the background this style gives a box that takes
// no input: a read-only box of its own looks like any other.
void LookUntypeable(QWidget *box);

// A text box that only the program writes: locked against typing, and looking so
// (LookUntypeable). Its text can still be selected and copied.
QLineEdit *AddUntypeableBox(QWidget *parent, const QString &name, int left, int top, int width, int height);

// A date picker showing mm/dd/yyyy, with a calendar to drop down.
QDateEdit *AddDatePicker(QWidget *parent, const QString &name, int left, int top, int width, int height);

// The "Lock:" check box, its caption left of the box.
QCheckBox *AddLockBox(QWidget *parent, const QString &name, int left, int top, int width, int height);

// Tab takes the user through `controls` in this order, the order they stand in on screen;
// the window's other controls keep their places before and after them.
void SetTabOrder(std::initializer_list<QWidget *> controls);
