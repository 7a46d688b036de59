// Runs Kelpra's import of every file of a folder into a target folder, as the Import button
// does, in a process of its own: the concurrency test starts several beside Vobix's import.
// Arguments: application folder, source folder, target folder key, files a transaction (a
// pause for the others every 5 ms).
// Prints "ready" once the database is open and waits for a line on its input before it
// imports, so that all importers start together. Exit 0 when every file was filed and no
// message box was shown; every box's text goes to the standard error.
#include "core/Database.h"
#include "importer/KelpraDatabase.h"
#include "importer/KelpraImport.h"
#include "platform/AppFolder.h"
#include "platform/MsgBox.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return 2;
    int boxes = 0;
    SetMsgBoxAnswerer([&boxes](const MsgBoxRequest &request) {
        ++boxes;
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        return request.defaultButton;
    });
    SetAppFolder(arguments[1]);
    if (!Kelpra::OpenDatabase())
        return 3;
    const QStringList names = QDir(arguments[2]).entryList(QDir::Files, QDir::Name);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    const ImportRun run = Kelpra::ImportFiles(arguments[2], names, arguments[3], nullptr,
                                              ImportBatching{arguments[4].toInt(), std::chrono::hours(1),
                                                             std::chrono::milliseconds(5)});
    std::printf("imported %d\n", run.imported);
    return run.imported == names.size() && boxes == 0 ? 0 : 1;
}
