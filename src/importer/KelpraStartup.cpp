/*
 * Takes the program from its raw arguments to its event loop and stops at the first step that
 * fails. The command line is checked before the data lock is taken, and the lock is taken before
 * the window opens the database. Run owns the lock, so it is held until the event loop has ended.
 */
#include "KelpraStartup.h"

#include "KelpraWindows.h"
#include "core/Application.h"
#include "admin/StartupRecovery.h"
#include "platform/FileNameBytes.h"
#include "platform/FilesByBytes.h"
#include "platform/MsgBox.h"


namespace Kelpra {

// The program's name alone leaves an empty string; "kelpra", "/data/My" and "Files" give "/data/My
// Files".
QString CommandLine(const QStringList &arguments) { return arguments.mid(1).join(u' '); }

QStringList Arguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << FileNameFromBytes(argv[i]);
    return arguments;
}

Start CheckCommandLine(const QString &commandLine)
{
    if (commandLine.trimmed().isEmpty())
        return Start::Nothing;
    if (!IsFolder(commandLine)) {
        MsgBox(QStringLiteral("The folder '") + ShownFileName(commandLine) + QStringLiteral("' cannot be found."),
               MsgIcon::Exclamation);
        return Start::Refused;
    }
    return Start::Run;
}

std::unique_ptr<DataLock> HoldDataLock()
{
    return HoldDataFolderForRun(
        DataProgram::Kelpra,
        QStringLiteral("A backup or restore of the data is in progress. Please import when it has finished."));
}

int Run(int &argc, char **argv)
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Kelpra"));
    // What Qt left of the arguments once it took its own.
    const QString commandLine = CommandLine(Arguments(argc, argv));
    switch (CheckCommandLine(commandLine)) {
    case Start::Nothing:
        return 0;
    case Start::Refused:
        return 1;
    case Start::Run:
        break;
    }
    // Declared before the window and so destroyed after it: the window never outlives the lock.
    const std::unique_ptr<DataLock> lock = HoldDataLock();
    if (!lock)
        return 1;
    // The start-up's message boxes come before the window: closing them must not end the program.
    Application::setQuitOnLastWindowClosed(false);
    Kelpra::frmImport window(commandLine);
    // With quitting on the last closed window switched off, this connection ends exec().
    QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);
    window.show();
    return Application::exec();
}

}
