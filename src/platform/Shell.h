#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// What the program asks of the desktop: open a file or address with the user's program,
// or start another program.
// Arguments always travel as a list, never as one command line.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void OpenUrl(const QUrl &url) = 0;
    // Starts a program with its arguments and waits a few seconds for its answer: false when
    // it could not be started or ended with a failure; still running counts as handed over.
    virtual bool StartProgram(const QString &program, const QStringList &arguments) = 0;
};

Shell &TheShell();
// Tests install a recorder; nullptr restores the desktop shell.
void SetShell(std::unique_ptr<Shell> shell);
