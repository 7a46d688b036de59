#include "StartupRecovery.h"

#include "RestoreFolders.h"
#include "capture/ScanFiling.h"
#include "core/DataRepair.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/ZipArchive.h"

#include <QDebug>

void RepairDataFolder()
{
    // The data folder whole first: the repair of its files works on it.
    RecoverInterruptedRestore();
    RemoveKilledArchiveWrite();
    RepairDataFiles();
}

void RecoverDataFolder()
{
    try {
        RepairDataFolder();
    } catch (const DbError &error) {
        // The start goes on; opening the database reports it when it cannot be opened.
        qWarning().noquote() << "The data folder's repair could not read the database:" << error.number
                             << error.description;
    }
    RemoveScanWorkFiles();
}

std::unique_ptr<DataLock> HoldDataFolderForRun(DataProgram program, const QString &busyText)
{
    std::unique_ptr<DataLock> lock = DataLock::ForRun(program, RecoverDataFolder);
    switch (lock->Refusal()) {
    case DataLockRefusal::None:
        return lock;
    case DataLockRefusal::Unopenable:
        MsgBox(lock->OpenErrorText(), MsgIcon::Critical);
        return nullptr;
    default:
        MsgBox(busyText, MsgIcon::Exclamation);
        return nullptr;
    }
}

std::unique_ptr<DataLock> HoldDataLockForVobix()
{
    return HoldDataFolderForRun(
        DataProgram::Vobix,
        QStringLiteral("A backup or restore of the data is in progress. Please start Vobix when it has finished."));
}
