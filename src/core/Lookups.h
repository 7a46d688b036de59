#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Small lookups shared by the windows. Unless said otherwise they throw DbError and
// leave the report to their caller.

// The parent's bare ID of a drawer ("D"), folder ("F") or document ("O") key, recycle-bin
// rows included; empty when there is none.
QString GetParentID(const QString &key);

// A live sibling under the parent of `parentKey` ("C", "D" or "F") has this name; case and
// surrounding blanks do not matter.
bool NameExists(const QString &name, const QString &parentKey);

// The name holds none of \ / : * ? " < > | ~
bool IsValidName(const QString &name);

// ONHOLD and RECYCLE, in any case, are the system cabinets' names; no user cabinet takes them.
bool IsReservedCabinetName(const QString &name);

// A recycle-bin key names an item deleted itself or with its container, not an ancestor
// kept only as the path to one.
bool IsDeletedItem(const QString &key);

// The stored open-with rule of a file's extension names the built-in viewer. A file
// without a rule (no extension, or one that no row holds) opens in the desktop's program.
bool IsOpenWithViewer(const QString &fileName);

// Reads the stored scanner name into gsDeviceName, when there is one.
void LoadDeviceName();

// Anything with a caption: a label, a grid column heading.
using CaptionSetter = std::function<void(const QString &)>;
CaptionSetter CaptionOf(QLabel *label);

// Gives the two controls the user-field captions followed by ":"; a Null caption leaves
// the control as it is.
void SetFieldCaptions(const CaptionSetter &first, const CaptionSetter &second);

enum class ComboLevel { Cabinets = 1, Drawers = 2, Folders = 3 };

// Appends the live cabinets, the drawers of a cabinet or the folders of a drawer (every
// live one when `parentId` is empty) in name order, each with its combo ID as item data.
// Reports "Failed to load combo box." itself.
void FillCombo(QComboBox *combo, ComboLevel level, const QString &parentId);

// FillCombo into an empty list, leaving no entry chosen: the user or a preselection
// chooses one.
void FillComboUnchosen(QComboBox *combo, ComboLevel level, const QString &parentId);
// Chooses the entry of that text, case aside; an empty or unknown text chooses nothing.
void ChooseComboEntry(QComboBox *combo, const QString &text);

// A combo entry keeps "1" followed by the six-digit ID as a number, so the zeros survive.
int ComboIdOf(const QString &id);
QString IdOfComboId(int comboId);

// Selects a text box's whole text, as the dialogs do when a box gets the focus.
void SelectAllText(QLineEdit *box);
void SelectAllText(QPlainTextEdit *box);
