#include "core/frmSplash.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vobix"));
    StartApplication();
    return QApplication::exec();
}
