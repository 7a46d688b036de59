// Vobix on the data folder in a process of its own, for the tests that need a second program
// or a real kill. Each mode starts as Vobix starts (the run lock, the start's recovery, the
// database opened) and then:
//   hold APPFOLDER                 keeps the run lock until its input closes;
//   backup APPFOLDER ARCHIVE       backs up to ARCHIVE, answering Yes to the overwrite;
//   restore APPFOLDER ARCHIVE KILL EXCHANGE DAMAGE
//                                  restores ARCHIVE, killing itself (SIGKILL) when it is
//                                  about to make its rename number KILL (from 0, -1 never);
//                                  EXCHANGE 0 refuses RENAME_EXCHANGE as FAT or NFS do;
//                                  DAMAGE 1 damages the staged database after its check, so
//                                  that the swapped-in data does not open;
//   stage APPFOLDER                writes a new file as a save or a scan stages it, prints
//                                  "staged PATH" and stays inside the write until its input
//                                  closes, for a kill to find it there.
// Prints "held" once it holds the run lock; every message box's text goes to the standard
// error. A refused start exits 3, a finished restore ends as the program ends.
#include "admin/Backup.h"
#include "admin/Restore.h"
#include "admin/StartupRecovery.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "core/datafolder/IncomingDataFile.h"
#include "platform/AppFolder.h"
#include "platform/FolderSwap.h"
#include "platform/MsgBox.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>

namespace {
void Restore(const QStringList &arguments)
{
    const int killAt = arguments[4].toInt();
    const bool exchange = arguments[5] == u"1";
    const bool damage = arguments[6] == u"1";
    int renames = 0;
    SetRenameFunction([=](const QByteArray &from, const QByteArray &to, unsigned flags) mutable {
        if (!exchange && flags == RENAME_EXCHANGE) {
            errno = EINVAL;
            return -1;
        }
        if (renames == killAt)
            ::raise(SIGKILL);
        if (damage && renames == 0) {
            QFile database(RestoreStagingFolder() + u'/' + kDatabaseFileName);
            if (database.open(QIODevice::WriteOnly | QIODevice::Truncate))
                database.write("damaged after its check");
        }
        ++renames;
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags);
    });
    RestoreDatabase(arguments[3]);
}

int Stage()
{
    const std::unique_ptr<StagedFile> staged = StagedFile::Write(QStringLiteral(".tif"), [](const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("the pages so far") < 0)
            return false;
        file.close();
        std::printf("staged %s\n", qPrintable(path));
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return true;
    });
    return staged ? 0 : 1;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    const bool known = (mode == u"hold" && arguments.size() == 3) || (mode == u"backup" && arguments.size() == 4) ||
                       (mode == u"restore" && arguments.size() == 7) || (mode == u"stage" && arguments.size() == 3);
    if (!known)
        return 2;
    SetMsgBoxAnswerer([](const MsgBoxRequest &request) {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        return request.buttons == MsgButtons::YesNo ? MsgResult::Yes : request.defaultButton;
    });
    SetMessageWindowHook([](const QString &text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); });
    SetAppFolder(arguments[2]);
    const std::unique_ptr<DataLock> lock = HoldDataLockForVobix();
    if (!lock)
        return 3;
    std::printf("held\n");
    std::fflush(stdout);
    if (mode == u"hold") {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    OpenDatabase();
    if (mode == u"stage")
        return Stage();
    if (mode == u"backup") {
        QString path = arguments[3];
        return BackupDatabase(path) == BackupOutcome::Succeeded ? 0 : 1;
    }
    Restore(arguments);
    return 0;
}
