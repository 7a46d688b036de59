#pragma once

#include <QString>

#include <functional>
#include <memory>

class QRect;
class QWidget;
class frmMsg;

// The main window makes itself known here once it exists, and takes itself back when it
// goes; dialogs centre over it. The one record of it: the windows above core reach its hub
// through this too (MainHub()).
void RegisterMainWindow(QWidget *mainWindow, QWidget *toolbar);
QWidget *MainWindowWidget();

// A program without a main window (the folder importer) makes its one window known here:
// dialogs then centre over that window, wherever the user has dragged it.
void RegisterOwnerWindow(QWidget *ownerWindow);

// Reports a success in the 2-second message window and returns when it has closed.
void ShowMessage(const QString &text);
// The folder importer shows the message window in its own look; empty restores Vobix's.
void SetMessageWindowFactory(std::function<std::unique_ptr<frmMsg>()> factory);
// Tests read the notices here instead of waiting for the window; empty restores it.
void SetMessageWindowHook(std::function<void(const QString &)> hook);

// Opens the help file of the application folder at a help context id.
void ShowHelp(int helpContextId);
// Opens a page of the help in the desktop's browser; says so when none takes it.
void OpenHelpPage(const QString &page);
QString HelpFilePath();
// The page beside the help file that leads to the topic of a help context id.
QString HelpTopicPath(int helpContextId);

// The hourglass for as long as a command runs, whatever way it ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Centres a dialog over the main window, in the band below its toolbar; without one, over
// the registered owner window.
void CenterForm(QWidget *form);
// Centres a window, frame included, on `area`.
void CentreInRect(QWidget *window, const QRect &area);

// Centres a window on the main window's whole rectangle (its place included, no toolbar
// offset).
void CentreOnMainWindow(QWidget *window);

// Lets pending window messages run: windows repaint, but no user input can start a
// command in the middle of a running one.
void LetPendingMessagesRun();
