// Shows one large page the way the program does, in a process of its own so that its peak
// memory is its own. Arguments: an image file and "thumbnail" or "viewer". Prints the peak
// resident memory in kB before the page is loaded ("before: ") and after it was loaded and
// painted reduced ("after: "), or "failed" when the page would not load. Ends itself when it
// runs for longer than a minute.
#include "platform/ImageControl.h"

#include <QApplication>
#include <QFile>
#include <QImage>

#include <unistd.h>

#include <cstdio>

namespace {
constexpr unsigned kDeadlineSeconds = 60;

long PeakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
}

int main(int argc, char *argv[])
{
    alarm(kDeadlineSeconds);
    if (argc != 3)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool viewer = qstrcmp(argv[2], "viewer") == 0;
    ImageControl control;
    control.SetDisplay(viewer);
    control.resize(viewer ? QSize(800, 600) : QSize(200, 260));
    // Painted once before the page comes, so what painting itself sets up counts as before.
    control.grab();
    std::printf("before: %ld\n", PeakResidentKb());
    if (!control.SetFileName(QString::fromLocal8Bit(argv[1]))) {
        std::printf("failed\n");
        return 0;
    }
    control.grab();
    std::printf("after: %ld\n", PeakResidentKb());
    return 0;
}
