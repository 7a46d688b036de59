/*
 * Builds the splash window, lays it out and closes it once the main form can take over.
 * StartApplication shows it and then starts the load, while two timers begun in the constructor
 * drive the rest: one steps the progress bar, the other tests for the hand-over. The bar follows
 * the clock alone, so it does not measure how far the load has come.
 */
#include "frmSplash.h"

#include "core/Artwork.h"
#include "core/DialogServices.h"
#include "core/HandlerGuard.h"
#include "frmMain.h"
#include "platform/Panel3D.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

frmSplash::frmSplash(QWidget *parent)
    // Not kept on top: a box of the load (a database that cannot be opened) must stand
    // above the splash, where the user can answer it.
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    // The splash frees itself through close(); StartApplication keeps no pointer to delete later.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(TwipsToPixels(5850), TwipsToPixels(3195));

    spnlSplash = new Panel3D(this);
    spnlSplash->setObjectName(QStringLiteral("spnlSplash"));
    spnlSplash->setGeometry(TwipsRect(90, 180, 5505, 2880));
    Picture1 = new QLabel(spnlSplash);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(TwipsRect(90, 90, 5355, 975));
    Picture2 = new QLabel(spnlSplash);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(TwipsRect(75, 1110, 5370, 1635));
    pbarSplash = new QProgressBar(spnlSplash);
    pbarSplash->setObjectName(QStringLiteral("pbarSplash"));
    pbarSplash->setGeometry(TwipsRect(4320, 2250, 1065, 285));
    pbarSplash->setRange(0, 100);
    pbarSplash->setValue(0);
    pbarSplash->setTextVisible(false);
    lblSplash0 = new QLabel(QStringLiteral("Loading application"), spnlSplash);
    lblSplash0->setObjectName(QStringLiteral("lblSplash0"));
    lblSplash0->move(TwipsToPixels(2040), TwipsToPixels(2280));
    lblSplash0->adjustSize();

    // Milliseconds by timer index: 0 tests for the hand-over, 1 steps the bar.
    const std::array<int, 2> intervals{5000, 500};
    for (int index = 0; index < 2; ++index) {
        tmrSplash[index] = new QTimer(this);
        tmrSplash[index]->setInterval(intervals[index]);
        // A coarse timer may tick up to 5% early; the hand-over is never before five seconds.
        tmrSplash[index]->setTimerType(Qt::PreciseTimer);
        connect(tmrSplash[index], &QTimer::timeout, this, Guarded([this, index] { tmrSplash_Timer(index); }));
    }

    Form_Load();
    for (QTimer *timer : tmrSplash)
        timer->start();
}

void frmSplash::Form_Load()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred on the screen, wherever that screen lies among several.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    // Scale the upper picture with the panel, measured while the panel has its design width.
    Picture1->resize(RoundHalfEven(double(width()) / spnlSplash->width() * Picture1->width()), Picture1->height());
    // From here the panel is as wide as the window; done earlier, the ratio above would be 1 and
    // the picture would stay unscaled.
    spnlSplash->setGeometry(0, 0, width(), height());
    Picture2->setGeometry(Picture1->x(), Picture2->y(), Picture1->width(), Picture2->height());
    spnlSplash->SetBackColor(QColor(183, 205, 235));
    Picture1->setPixmap(SplashUpperArt(Picture1->size()));
    Picture2->setPixmap(SplashLowerArt(Picture2->size()));
    miProgressStep = 0;
    // The order of these moves matters: the bar takes its top from the label, then the label its
    // left from the bar. With the bar at x 300 and a label 100 wide, the label goes to 180 and
    // ends 20 short of the bar.
    lblSplash0->move(lblSplash0->x(), spnlSplash->height() - 2 * lblSplash0->height());
    pbarSplash->move(Picture2->width() - pbarSplash->width(), lblSplash0->y());
    lblSplash0->move(RoundHalfEven(pbarSplash->x() - 1.2 * lblSplash0->width()), lblSplash0->y());
    LetPendingMessagesRun();
}

void frmSplash::tmrSplash_Timer(int index)
{
    if (index == 1) {
        // Step 9 still advances, to 10 and a full bar; the next tick empties it, so a round takes
        // 11 ticks, or 5.5 seconds.
        if (miProgressStep <= 9) {
            ++miProgressStep;
            pbarSplash->setValue(miProgressStep * 10);
        } else {
            miProgressStep = 0;
            pbarSplash->setValue(0);
        }
    } else if (index == 0) {
        frmMain *main = MainForm();
        // Otherwise both timers run on and the test comes again five seconds later.
        if (main && main->bLoading) {
            main->show();
            for (QTimer *timer : tmrSplash)
                timer->stop();
            close();
        }
    }
}

void frmSplash::StartMainForm() { LoadMainForm(); }

void StartApplication()
{
    auto *splash = new frmSplash;
    LetPendingMessagesRun();
    splash->show();
    LetPendingMessagesRun();
    splash->StartMainForm();
}
