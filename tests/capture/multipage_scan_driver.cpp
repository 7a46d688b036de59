// Scans multi-page items into Home > Bills > Electricity through the document dialog, one
// after another, until it is killed: every other scan a document, the others held items.
// The test kills it as one of its pages is being added and checks what the next start's
// repair makes of what it left. Argument: the application folder. SANE's test backend
// comes from the test's SANE_CONFIG_DIR. Prints "scanning" before the first scan; every
// box's text goes to the standard error.
#include "capture/frmScan.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "platform/AppFolder.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The test backend's reader writes into a pipe that a cancelled frame closes.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    SetAppFolder(QString::fromLocal8Bit(argv[1]));
    SetMsgBoxAnswerer([](const MsgBoxRequest &request) {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        return request.defaultButton;
    });
    ConnectDatabase(gcnDB);
    gsDeviceName = QStringLiteral("test:1");
    std::printf("scanning\n");
    std::fflush(stdout);
    for (int scan = 0;; ++scan) {
        frmScan dialog;
        dialog.msKey = QStringLiteral("000002F");
        dialog.SetNewItemToScan();
        dialog.optScan[1]->setChecked(true);
        dialog.chkScan[0]->setChecked(scan % 2 == 1);
        dialog.cmdScan_Click(0);
    }
}
