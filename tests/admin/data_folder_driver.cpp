// Vobix's hold on the data folder in a process of its own, for the tests that need a second
// program: it takes the run lock exactly as Vobix's start does and keeps it until its input
// closes. Arguments: "hold", the application folder.
// Prints "held" once the lock is held, or the start's message box and exits 3 when refused.
#include "admin/StartupRecovery.h"
#include "platform/AppFolder.h"
#include "platform/MsgBox.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3 || arguments[1] != u"hold")
        return 2;
    SetMsgBoxAnswerer([](const MsgBoxRequest &request) {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        return request.defaultButton;
    });
    SetAppFolder(arguments[2]);
    const std::unique_ptr<DataLock> lock = HoldDataLockForVobix();
    if (!lock)
        return 3;
    std::printf("held\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
