#include "VobixRun.h"

#include "admin/StartupRecovery.h"
#include "core/Application.h"
#include "core/datafolder/DataFileRemoval.h"
#include "frmSplash.h"
#include "platform/WebEngineStart.h"

int RunVobix(int &argc, char **argv)
{
    PrepareWebEngine();
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Vobix"));
    // Held until the program ends, so no backup or restore of another program swaps the
    // data folder under this one.
    const std::unique_ptr<DataLock> lock = HoldDataLockForVobix();
    if (!lock)
        return 1;
    StartApplication();
    const int status = Application::exec();
    // A purge's files go after its commit; they are gone before the data is let go.
    FinishDataFileRemovals();
    return status;
}
