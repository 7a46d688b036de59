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
    // When the hand-over fails within a few seconds (no program for the file's type, no
    // browser), `refused` runs then, from the event loop.
    virtual void OpenUrl(const QUrl &url, std::function<void()> refused) = 0;
    // Starts a program with its arguments and waits a few seconds for its answer: false when
    // it could not be started or ended with a failure; still running counts as handed over.
    virtual bool StartProgram(const QString &program, const QStringList &arguments) = 0;
};

Shell &TheShell();
// Tests install a recorder; nullptr restores the desktop shell.
void SetShell(std::unique_ptr<Shell> shell);
