#include "core/Application.h"
#include "core/frmSplash.h"
#include "platform/WebEngineStart.h"

int main(int argc, char *argv[])
{
    PrepareWebEngine();
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Vobix"));
    StartApplication();
    return Application::exec();
}
