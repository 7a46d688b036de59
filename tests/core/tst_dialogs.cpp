#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "core/DialogServices.h"
#include "core/Globals.h"
#include "core/SkinnedDialog.h"
#include "core/frmMsg.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSplash.h"
#include "platform/PictureButton.h"
#include "viewer/frmDocView.h"
#include "viewer/frmPrint.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QAbstractButton>
#include <QMessageBox>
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
    void splashHandsOverByItsOwnTimers();
    void startUpBoxStandsAboveTheSplash();
    void mainFormLoadOpensDatabaseAndSetsLoadingLast();
    void messageWindowClosesItself();
    void modalWatchGivesUpWithItsTest();
    void centerFormUsesBandBelowToolbar();
    void dialogsOwnedAndCentred_data();
    void dialogsOwnedAndCentred();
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

void DialogsTest::splashHandsOverByItsOwnTimers()
{
    TestEnvironment env(false);
    QElapsedTimer clock;
    clock.start();
    StartApplication();
    QPointer<QWidget> splash;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == "frmSplash")
            splash = window;
    QVERIFY(splash && splash->isVisible());
    QPointer<frmMain> main = MainForm();
    QVERIFY(main && main->bLoading && !main->isVisible());

    // The half-second timer steps the bar; the five-second one hands over, not sooner.
    auto *bar = splash->findChild<QProgressBar *>("pbarSplash");
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 8000);
    QVERIFY2(clock.elapsed() >= 5000, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY(!splash);
    main->close();
}

void DialogsTest::startUpBoxStandsAboveTheSplash()
{
    TestEnvironment env(false);
    QFile::remove(env.DataFile("VOBIX.db"));
    SetMsgBoxAnswerer({});  // the real box, as the user sees it
    QString text;
    QPointer<QWidget> owner;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        text = box->text();
        owner = box->parentWidget();
        box->accept();
    });
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, StartApplication());
    QVERIFY(watch->Acted());
    QVERIFY(text.endsWith(" Failed to connect to the database."));
    // The box belongs to the splash, which does not keep itself above its own boxes.
    QVERIFY(owner);
    QCOMPARE(owner->objectName(), QString("frmSplash"));
    QVERIFY(!(owner->windowFlags() & Qt::WindowStaysOnTopHint));
    delete owner;
    delete MainForm();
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
    TestEnvironment env;
    SetMessageWindowHook({});  // the real window and its own timer
    QString shownText;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *window = qobject_cast<frmMsg *>(modal);
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QString("Vobix"));
        shownText = window->lblMsg->text();
    });
    QElapsedTimer clock;
    clock.start();
    ShowMessage("Successfully saved the record.");
    const qint64 held = clock.elapsed();
    QVERIFY(watch->Acted());
    QCOMPARE(shownText, QString("Successfully saved the record."));
    // The caller waits until the window has closed itself, about two seconds later.
    QVERIFY2(held >= 1900 && held < 5000, qPrintable(QString::number(held)));

    SetMessageWindowHook([&env](const QString &text) { env.notices << text; });
    ShowMessage("Successfully deleted.");
    QCOMPARE(env.notices, QStringList{"Successfully deleted."});
}

void DialogsTest::modalWatchGivesUpWithItsTest()
{
    bool acted = false;
    {
        const auto watch = WhenModalShown([&acted](QWidget *) { acted = true; });
    }
    // A dialog of whatever comes next is left alone.
    QDialog later;
    QTimer::singleShot(200, &later, &QDialog::reject);
    later.exec();
    QVERIFY(!acted);
}

namespace {
// Dialogs stand centred on the band of the main window below its toolbar, taken by the
// main window's size alone, as it stands maximised at the screen's corner: moved elsewhere,
// the dialogs stay where they would stand then. Whether `window` stands so, within half a
// pixel for rounding and, for a window placed before it was shown, within the width of the
// frame it did not know yet.
bool CentredBelowTheToolbar(const QWidget *window, const frmMain &main)
{
    const QSize outer = main.frameGeometry().size();
    const int toolbar = main.picToolBar->height();
    const QPointF band = QRectF(0, toolbar, outer.width(), outer.height() - toolbar).center();
    const QPointF off = QRectF(window->frameGeometry()).center() - band;
    const qreal tolerance = 0.5 + (window->frameGeometry().width() - window->width());
    return qAbs(off.x()) <= tolerance && qAbs(off.y()) <= tolerance;
}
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
    QVERIFY2(CentredBelowTheToolbar(&form, main), qPrintable(QStringLiteral("at %1, %2").arg(form.x()).arg(form.y())));

    QWidget huge;
    huge.resize(3000, 3000);
    CenterForm(&huge);
    QVERIFY(huge.pos().x() < 0);  // not clamped to the screen
}

void DialogsTest::dialogsOwnedAndCentred_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("wanted");   // window flags it has
    QTest::addColumn<int>("refused");  // window flags it has not
    // A title and a close button, and nothing the window system adds of its own.
    QTest::newRow("a box") << "box" << "main"
                           << int((Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint).toInt())
                           << int((Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint).toInt());
    // A plain window with a title bar.
    QTest::newRow("the print dialog") << "print dialog" << "viewer"
                                      << int((Qt::WindowTitleHint | Qt::WindowCloseButtonHint).toInt())
                                      << int(Qt::WindowFlags(Qt::WindowMinMaxButtonsHint).toInt());
    // Owned by the active viewer, the window system keeps the main window behind it; a
    // title bar and nothing on it.
    QTest::newRow("the message window")
        << "message window" << "viewer" << int((Qt::CustomizeWindowHint | Qt::WindowTitleHint).toInt())
        << int((Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint).toInt());
}

void DialogsTest::dialogsOwnedAndCentred()
{
    QFETCH(QString, window);
    QFETCH(QString, owner);
    QFETCH(int, wanted);
    QFETCH(int, refused);
    TestEnvironment env(false);
    // A main window away from the screen's corner, with a toolbar.
    frmMain main;
    main.resize(1000, 700);
    main.move(100, 80);
    main.picToolBar->setFixedHeight(40);
    main.show();
    frmDocView viewer;

    QWidget *ownedBy = nullptr;
    Qt::WindowFlags flags;
    bool centred = false;
    const auto look = [&](QWidget *shown) {
        ownedBy = shown->parentWidget();
        flags = shown->windowFlags();
        centred = CentredBelowTheToolbar(shown, main);
    };
    if (window == "box") {
        SetMsgBoxAnswerer({});  // the real box
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const auto watch = WhenModalShown([&](QWidget *modal) {
            look(modal);
            qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
        });
        MsgBox("Invalid Password.", MsgIcon::Information);
        QVERIFY(watch->Acted());
    } else if (window == "print dialog") {
        frmPrint dialog(&viewer);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        look(&dialog);
    } else {
        SetMessageWindowHook({});  // the real window
        viewer.show();
        viewer.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        const auto watch = WhenModalShown(look);
        ShowMessage("Successfully saved the file.");
        QVERIFY(watch->Acted());
    }
    QCOMPARE(ownedBy, owner == "main" ? static_cast<QWidget *>(&main) : &viewer);
    QCOMPARE(int((flags & Qt::WindowFlags::fromInt(wanted | refused)).toInt()), wanted);
    QVERIFY(centred);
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
    // A page of the topic's own beside the help file, since the desktop's opener drops a
    // #fragment; it leads to a section the help file has.
    const QUrl opened = env.openedUrls[0];
    QVERIFY(!opened.hasFragment());
    QCOMPARE(QFileInfo(opened.toLocalFile()).absolutePath(), QFileInfo(HelpFilePath()).absolutePath());
    QCOMPARE(HelpTopicOf(opened), QString("1009"));
    QFile help(HelpFilePath());
    QVERIFY(help.open(QIODevice::ReadOnly));
    QVERIFY(help.readAll().contains("<section id=\"1009\">"));

    // An id without a topic opens the help file at its start.
    ShowHelp(4242);
    QCOMPARE(env.openedUrls.size(), 2);
    QCOMPARE(env.openedUrls[1], QUrl::fromLocalFile(HelpFilePath()));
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
