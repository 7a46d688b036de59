#include "StartupRecovery.h"

#include "RestoreFolders.h"
#include "core/datafolder/DataRepair.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/ZipArchive.h"
#include "scanning/ScanFiling.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>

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

namespace {
// A start that waits for another program's start-up repair says so, in a small window shown
// at the first look and repainted at every one; it goes with the wait.
class RecoveryWaitNotice {
public:
    void Look()
    {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        if (!window_)
            window_ = NoticeWindow();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    static std::unique_ptr<QLabel> NoticeWindow()
    {
        auto window = std::make_unique<QLabel>(QStringLiteral("Waiting for another program to finish repairing the data."));
        window->setObjectName(QStringLiteral("RecoveryWaitNotice"));
        window->setWindowTitle(QCoreApplication::applicationName());
        window->setMargin(20);
        // Its end is not the program's.
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->show();
        return window;
    }

    std::unique_ptr<QLabel> window_;
};
}

std::unique_ptr<DataLock> HoldDataFolderForRun(DataProgram program, const QString &busyText)
{
    std::unique_ptr<DataLock> lock;
    {
        RecoveryWaitNotice notice;
        lock = DataLock::ForRun(program, RecoverDataFolder, [&notice] { notice.Look(); });
    }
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
