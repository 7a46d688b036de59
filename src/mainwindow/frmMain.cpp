#include "frmMain.h"

#include "core/Database.h"
#include "core/DialogServices.h"
#include "core/Globals.h"

#include <QCloseEvent>
#include <QPointer>

namespace {
QPointer<frmMain> gMainForm;
}

frmMain *MainForm() { return gMainForm; }

frmMain *LoadMainForm()
{
    auto *main = new frmMain;
    main->Form_Load();
    return main;
}

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vobix"));
    picToolBar = new QWidget(this);
    picToolBar->setObjectName(QStringLiteral("picToolBar"));
    setMenuWidget(picToolBar);
    gMainForm = this;
    RegisterMainWindow(this, picToolBar);
}

frmMain::~frmMain()
{
    if (gMainForm == this)
        gMainForm = nullptr;
}

void frmMain::Form_Load()
{
    gsVerMajor = QStringLiteral("2");
    gsVerMinor = QStringLiteral("1");
    gbStartingUp = true;
    OpenDatabase();
    setWindowState(Qt::WindowMaximized);
    gbStartingUp = false;
    gbUnlockAll = false;
    bLoading = true;
}

void frmMain::MDIForm_Unload() { gcnDB.Close(); }

void frmMain::closeEvent(QCloseEvent *event)
{
    MDIForm_Unload();
    event->accept();
}
