// Ends a run of the program's library the ways Vobix ends, after scanners were listed, so
// that a test can read the exit status of a real process.
//
//   exit_driver MODE APPFOLDER [ARCHIVE]
//
//   quit      lists the scanners, then leaves the event loop as closing the main window does
//   restore   lists the scanners, then restores ARCHIVE: a finished restore ends the program
//   no-data   lists the scanners, then opens a database that is not there: a failed end
//
// Prints the number of scanners found. Or it runs a program's own start on APPFOLDER and
// ends with its exit status:
//
//   exit_driver vobix APPFOLDER
//   exit_driver kelpra APPFOLDER FOLDER
//
// Every box is printed to the standard error and answered with its default button.
#include "admin/Restore.h"
#include "admin/StartupRecovery.h"
#include "core/Application.h"
#include "core/Database.h"
#include "importer/KelpraStartup.h"
#include "mainwindow/VobixRun.h"
#include "platform/AppFolder.h"
#include "platform/DataLock.h"
#include "core/DialogServices.h"
#include "platform/MsgBox.h"
#include "platform/Scanner.h"
#include "platform/WebEngineStart.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {
void PrintBoxes()
{
    SetMsgBoxAnswerer([](const MsgBoxRequest &request) {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        return request.defaultButton;
    });
    SetMessageWindowHook([](const QString &text) { std::fprintf(stderr, "notice: %s\n", qPrintable(text)); });
}

// The program's start as its main() runs it, with the command line it would have: none for
// Vobix, the folder for Kelpra.
int RunProgram(int argc, char *argv[])
{
    const bool kelpra = std::strcmp(argv[1], "kelpra") == 0;
    if (argc != (kelpra ? 4 : 3))
        return 2;
    SetAppFolder(QString::fromLocal8Bit(argv[2]));
    PrintBoxes();
    std::vector<char *> commandLine{argv[0]};
    if (kelpra)
        commandLine.push_back(argv[3]);
    int count = int(commandLine.size());
    commandLine.push_back(nullptr);
    return kelpra ? Kelpra::Run(count, commandLine.data()) : RunVobix(count, commandLine.data());
}
}

int main(int argc, char *argv[])
{
    if (argc >= 2 && (std::strcmp(argv[1], "vobix") == 0 || std::strcmp(argv[1], "kelpra") == 0))
        return RunProgram(argc, argv);
    PrepareWebEngine();
    Application app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    const QString mode = arguments[1];
    SetAppFolder(arguments[2]);
    PrintBoxes();
    const std::unique_ptr<DataLock> lock = HoldDataLockForVobix();
    if (!lock)
        return 2;

    std::printf("scanners: %d\n", int(Scanner().SourceNames().size()));
    std::fflush(stdout);
    if (mode == u"quit") {
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return QApplication::exec();
    }
    if (mode == u"restore" && arguments.size() == 4) {
        OpenDatabase();
        RestoreDatabase(arguments[3]);
        return 3;  // a restore that returns was refused
    }
    if (mode == u"no-data") {
        OpenDatabase();
        return 3;
    }
    return 2;
}
