#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "core/DialogServices.h"
#include "core/Globals.h"
#include "core/SkinnedDialog.h"
#include "core/frmMsg.h"
#include "core/frmSplash.h"
#include "mainwindow/frmMain.h"
#include "platform/PictureButton.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

namespace {
// The smallest skinned dialog: OK, Cancel, close and one other command.
class SampleDialog : public SkinnedDialog {
public:
    SampleDialog()
    {
        resize(300, 200);
        AddPictureButton("OK", ButtonRole::Confirm, 3000, 2400, 1260, 420);
        AddPictureButton("Cancel", ButtonRole::Cancel, 1600, 2400, 1260, 420);
        AddPictureButton("", ButtonRole::Close, 4000, 60, 360, 360);
        AddPictureButton("Browse", ButtonRole::Other, 200, 2400, 1260, 420);
        caption = new QLabel("Name:", this);
        caption->setGeometry(20, 40, 80, 20);
        ShapeDialogWindow();
    }
    PictureButton *Button(int index) const { return pictureButtons_.at(index); }
    QLabel *caption;

protected:
    int HelpContextId() const override { return 1009; }
};
}

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void splashProgressCycle();
    void splashHandsOverOnlyAfterLoad();
    void mainFormLoadOpensDatabaseAndSetsLoadingLast();
    void messageWindowClosesItself();
    void centerFormUsesBandBelowToolbar();
    void skinnedDialogShapeAndHelp();
    void skinnedDialogHoverLook();
    void skinnedDialogDragging();
};

void DialogsTest::splashProgressCycle()
{
    TestEnvironment env;
    frmSplash splash;
    QCOMPARE(splash.pbarSplash->value(), 0);
    QList<int> shown;
    for (int tick = 0; tick < 13; ++tick) {
        splash.tmrSplash_Timer(1);
        shown << splash.pbarSplash->value();
    }
    QCOMPARE(shown, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0, 10, 20}));
    QCOMPARE(splash.tmrSplash[0]->interval(), 5000);
    QCOMPARE(splash.tmrSplash[1]->interval(), 500);
}

void DialogsTest::splashHandsOverOnlyAfterLoad()
{
    TestEnvironment env(false);
    auto *splash = new frmSplash;
    QPointer<frmSplash> alive(splash);
    frmMain main;
    splash->tmrSplash_Timer(0);  // still loading: nothing happens
    QVERIFY(!main.isVisible());
    QVERIFY(alive);

    main.MDIForm_Load();
    splash->tmrSplash_Timer(0);
    QVERIFY(main.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
}

void DialogsTest::mainFormLoadOpensDatabaseAndSetsLoadingLast()
{
    {
        TestEnvironment env(false);
        frmMain main;
        main.MDIForm_Load();
        QVERIFY(gcnDB.IsOpen());
        QVERIFY(main.bLoading);
        QVERIFY(!gbStartingUp);
        QCOMPARE(gsVerMajor + "." + gsVerMinor, QString("2.1"));
        main.close();
        QVERIFY(!gcnDB.IsOpen());
    }
    {
        TestEnvironment env(false);
        QFile::remove(env.DataFile("VOBIX.db"));
        frmMain main;
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, main.MDIForm_Load());
        QVERIFY(!main.bLoading);
        QCOMPARE(env.boxes.size(), 1);
    }
}

void DialogsTest::messageWindowClosesItself()
{
    frmMsg window;
    window.lblMsg->setText("Successfully saved the record.");
    QVERIFY(window.tmr->isActive());
    QCOMPARE(window.tmr->interval(), 2000);
    QTimer::singleShot(0, &window, [&window] { window.tmr_Timer(); });
    QElapsedTimer clock;
    clock.start();
    window.exec();
    QVERIFY(clock.elapsed() < 1500);  // closed by its timer handler, not by a person

    TestEnvironment env;
    ShowMessage("Successfully deleted.");
    QCOMPARE(env.notices, QStringList{"Successfully deleted."});
}

void DialogsTest::centerFormUsesBandBelowToolbar()
{
    TestEnvironment env(false);
    frmMain main;
    main.resize(1000, 700);
    main.picToolBar->setFixedHeight(40);
    QWidget form;
    form.resize(300, 200);
    CenterForm(&form);
    const QSize outer = main.frameGeometry().size();
    QCOMPARE(form.pos().x(), (outer.width() - form.frameGeometry().width()) / 2);
    QCOMPARE(form.pos().y(), (40 + outer.height() - form.frameGeometry().height()) / 2);

    QWidget huge;
    huge.resize(3000, 3000);
    CenterForm(&huge);
    QVERIFY(huge.pos().x() < 0);  // not clamped to the screen
}

void DialogsTest::skinnedDialogShapeAndHelp()
{
    TestEnvironment env;
    SampleDialog dialog;
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.imgCreate[1]->size(), dialog.size());
    // Rounded corners: the very corner is cut away, the middle stays.
    QVERIFY(!dialog.mask().contains(QPoint(0, 0)));
    QVERIFY(dialog.mask().contains(QPoint(150, 100)));
    QVERIFY(dialog.mask().contains(QPoint(150, 0)));

    dialog.Form_KeyUp(Qt::Key_A);
    QVERIFY(env.openedUrls.isEmpty());
    dialog.Form_KeyUp(112);
    QCOMPARE(env.openedUrls.size(), 1);
    QCOMPARE(env.openedUrls[0].fragment(), QString("1009"));
    QVERIFY(env.openedUrls[0].toLocalFile().endsWith("/vobix.html"));
}

void DialogsTest::skinnedDialogHoverLook()
{
    SampleDialog dialog;
    const struct {
        int index;
        QColor hover;
        int hoverPicture;
        int list;
    } cases[] = {
        {0, QColor(0, 153, 0), 2, 1},
        {1, QColor(255, 51, 51), 5, 1},
        {2, QColor(255, 51, 51), 2, 0},
        {3, QColor(0, 153, 153), 8, 1},
    };
    for (const auto &c : cases) {
        PictureButton *button = dialog.Button(c.index);
        dialog.Buttons_MouseEnter(c.index);
        QCOMPARE(button->TextColor(), c.hover);
        QCOMPARE(button->Picture().cacheKey(), Picture(dialog.imgLstCreate[c.list], c.hoverPicture).cacheKey());
        dialog.Buttons_MouseLeave(c.index);
        QCOMPARE(button->TextColor(), QColor(Qt::black));
        QCOMPARE(button->Picture().cacheKey(), Picture(dialog.imgLstCreate[c.list], c.hoverPicture - 1).cacheKey());
    }
}

void DialogsTest::skinnedDialogDragging()
{
    SampleDialog dialog;
    dialog.move(100, 100);
    const QPoint start = dialog.pos();
    dialog.Form_MouseDown(1000.4, 600.5);
    QCOMPARE(dialog.miDragX, 1000);
    QCOMPARE(dialog.miDragY, 600);  // halves go to the even neighbour
    dialog.Form_MouseMove(1300, 750);
    QCOMPARE(dialog.pos(), start + QPoint(20, 10));  // 300 and 150 twips
    dialog.Form_MouseUp();
    dialog.Form_MouseMove(2000, 2000);
    QCOMPARE(dialog.pos(), start + QPoint(20, 10));

    // A press on the background picture starts the same drag.
    QTest::mousePress(dialog.imgCreate[1], Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dialog.mbDragging);
    QTest::mouseRelease(dialog.imgCreate[1], Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!dialog.mbDragging);
    // A press on a button or a label does not.
    QTest::mousePress(dialog.Button(0), Qt::LeftButton);
    QVERIFY(!dialog.mbDragging);
    QTest::mousePress(dialog.caption, Qt::LeftButton);
    QVERIFY(!dialog.mbDragging);
}

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
