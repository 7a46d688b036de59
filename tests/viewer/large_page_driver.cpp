// The viewer on a page too large for the memory a process may have, in a process of its own
// whose address space is limited as a user's may be. Arguments: the application folder, a data
// file holding one large page, and the address-space limit in MB. It opens the file and draws
// a freehand stroke and a rectangle on the page. Then it lowers its limit to what it uses
// already and a little more, so that no second copy of the page fits either, turns the page
// left and saves. Prints every box ("box: ") and message window ("message: "), and before the
// save how many pages the viewer counts as changed ("changed: ") and the depth of the page
// shown ("depth: "). Ends itself when it runs for longer than a minute.
#include "core/Database.h"
#include "core/DialogServices.h"
#include "platform/AppFolder.h"
#include "platform/ImageControl.h"
#include "platform/MsgBox.h"
#include "viewer/frmDocView.h"

#include <QApplication>
#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr unsigned kDeadlineSeconds = 60;
// What turning and saving need beside the page's copy: a file name, libtiff's buffers, a few rows.
constexpr rlim_t kRoomBesideThePage = rlim_t(16) << 20;

bool LimitAddressSpace(rlim_t bytes)
{
    const rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// The bytes of address space the process holds now; 0 when the system does not tell.
rlim_t AddressSpaceInUse()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const rlim_t pages = statm.readLine().split(' ').value(0).toULongLong();
    return pages * rlim_t(sysconf(_SC_PAGESIZE));
}

void Print(const char *what, const QString &text)
{
    std::printf("%s: %s\n", what, qPrintable(text));
    std::fflush(stdout);
}

// A freehand stroke across the page, then a filled rectangle, as a user draws them.
void DrawOnThePage(frmDocView &viewer)
{
    viewer.SetScribble();
    viewer.ImgEdtView_MouseDown(100, 100);
    for (int x = 200; x <= 600; x += 100)
        viewer.ImgEdtView_MouseMove(x, 150);
    viewer.ImgEdtView_MouseUp(700, 150);
    viewer.SetRect(true);
    viewer.ImgEdtView_RegionSelected(1000, 1000, 3000, 2000);
}
}

int main(int argc, char *argv[])
{
    alarm(kDeadlineSeconds);
    if (argc != 4 || !LimitAddressSpace(rlim_t(std::atoll(argv[3])) << 20))
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetAppFolder(QString::fromLocal8Bit(argv[1]));
    SetMsgBoxAnswerer([](const MsgBoxRequest &request) {
        Print("box", request.text);
        return request.defaultButton;
    });
    SetMessageWindowHook([](const QString &text) { Print("message", text); });
    ConnectDatabase(gcnDB);

    frmDocView viewer;
    if (!viewer.LoadImage(QString::fromLocal8Bit(argv[2]), false))
        return 3;
    DrawOnThePage(viewer);

    const rlim_t inUse = AddressSpaceInUse();
    if (inUse == 0 || !LimitAddressSpace(inUse + kRoomBesideThePage))
        return 4;
    viewer.tbarView_ButtonClick(7);
    Print("changed", QString::number(viewer.ImgEdtView->ChangedPages().size()));
    Print("depth", QString::number(viewer.ImgEdtView->Image().depth()));
    viewer.tbarView_ButtonClick(1);
    return 0;
}
