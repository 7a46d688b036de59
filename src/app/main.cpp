#include "core/Application.h"
#include "core/frmSplash.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Vobix"));
    StartApplication();
    return Application::exec();
}
