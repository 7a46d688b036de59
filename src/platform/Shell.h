#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

// What the program asks of the desktop: open a file or address with the user's program,
// or start another program.
// Arguments always travel as a list, never as one command line.
class Shell {
public:
    virtual ~Shell() = default;
    // Hands a file or address to the desktop's program for it (xdg-open) and returns at once.
    // When the hand-over fails (no program for the file's type, no browser), `refused` runs
    // then, however late, from the event loop.
    virtual void OpenUrl(const QUrl &url, std::function<void()> refused) = 0;
    // Starts a program with its arguments and returns at once. When it cannot be started or
    // ends with a failure, `refused` (when given) runs then, however late, from the event
    // loop. It must not rely on the window that started the program: that may be gone.
    virtual void StartProgram(const QString &program, const QStringList &arguments,
                              std::function<void()> refused) = 0;
};

Shell &TheShell();
// Tests install a recorder; nullptr restores the desktop shell.
void SetShell(std::unique_ptr<Shell> shell);
