#include "support/SampleWindow.h"

#include "containers/frmCrFol.h"
#include "core/DialogServices.h"
#include "core/Globals.h"
#include "core/TextBox.h"
#include "core/frmMsg.h"
#include "core/frmSecurity.h"
#include "intake/frmInternetSave.h"
#include "platform/FocusReturn.h"
#include "viewer/frmDocView.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// What a user at the keyboard meets: where the focus goes as windows open and close, the
// help key in the skinned dialogs, and dates typed into a date field.
class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FocusReturn::Install(); }
    void focusComesBackAfterARefusedPassword();
    void focusComesBackWhenAWindowCloses();
    void aNoticeAfterADialogStandsOnItsOpener();
    void helpKeyWithModifiers();
    void typingAWholeDate();
};

namespace {
QTreeWidgetItem *NodeCaptioned(TreeControl &tree, const QString &caption)
{
    const QList<QTreeWidgetItem *> found = tree.findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Presses a key on whatever has the focus once the running handler has returned, so a
// dialog watch never waits inside the modal loop that the key opens.
void PressSoon(Qt::Key key, int attempts = 500)
{
    QTimer::singleShot(attempts == 500 ? 0 : 10, [key, attempts] {
        // On a busy machine the focus can come an event after the window that takes it.
        if (QWidget *focused = QApplication::focusWidget())
            QTest::keyClick(focused, key);
        else if (attempts > 0)
            PressSoon(key, attempts - 1);
    });
}
}

void KeyboardTest::focusComesBackAfterARefusedPassword()
{
    LoadedSampleWindow w;
    SetMsgBoxAnswerer({});  // the real box, closed by a key like the user's
    w.main.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    TreeControl &tree = w.Tree();
    QTreeWidgetItem *water = NodeCaptioned(tree, "Water");  // a locked folder
    QVERIFY(water);
    QTreeWidgetItem *above = tree.itemAbove(water);
    tree.setCurrentItem(above);
    tree.setFocus();

    bool typedIntoPrompt = false;
    QStringList boxTexts;
    const auto watch = WhenEachModalShown([&](QWidget *modal) {
        if (auto *prompt = qobject_cast<frmSecurity *>(modal)) {
            // Opened from a key: the password box has the focus in the active window.
            QTRY_COMPARE(QApplication::activeWindow(), prompt);
            QTRY_COMPARE(QApplication::focusWidget(), prompt->txtSecurity);
            QTest::keyClicks(QApplication::focusWidget(), "wrong");
            typedIntoPrompt = prompt->txtSecurity->text() == "wrong";
            PressSoon(Qt::Key_Return);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxTexts << box->text();
            PressSoon(Qt::Key_Return);
        }
    });
    QTest::keyClick(&tree, Qt::Key_Down);
    QTRY_COMPARE(boxTexts, QStringList{"Invalid Password."});
    QVERIFY(typedIntoPrompt);
    QCOMPARE(gbPwdOK, false);

    // The main window has the focus back: the next key moves in the tree without a click.
    QTRY_COMPARE(QApplication::activeWindow(), &w.main);
    // The focus follows the activation in an event of its own, later on a busy machine.
    QTRY_VERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(tree.currentItem(), above);
}

void KeyboardTest::focusComesBackWhenAWindowCloses()
{
    LoadedSampleWindow w;
    SetMsgBoxAnswerer({});
    w.main.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    const struct {
        const char *window;
        std::function<void()> open;
        Qt::Key closingKey;
    } cases[] = {
        {"dialog", [] { frmCrFol(MainWindowWidget()).exec(); }, Qt::Key_Escape},
        {"box", [] { MsgBox("Select a folder.", MsgIcon::Information); }, Qt::Key_Return},
    };
    for (const auto &c : cases) {
        w.main.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &w.main);
        const auto watch = WhenModalShown([&c](QWidget *) { PressSoon(c.closingKey); });
        c.open();
        QVERIFY2(watch->Acted(), c.window);
        QTRY_COMPARE(QApplication::activeWindow(), &w.main);
    }
}

void KeyboardTest::aNoticeAfterADialogStandsOnItsOpener()
{
    LoadedSampleWindow w;
    SetMessageWindowHook({});  // the real window
    // Other windows of the program open behind: the notice must not pick one of them.
    std::array<frmDocView, 6> viewers;
    for (frmDocView &viewer : viewers)
        viewer.show();
    w.main.show();
    w.main.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &w.main);
    frmCrFol dialog(&w.main);
    dialog.show();
    QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    QWidget *owner = nullptr;
    const auto watch = WhenModalShown([&owner](QWidget *notice) {
        owner = notice->parentWidget();
        qobject_cast<frmMsg *>(notice)->tmr_Timer();
    });
    // The dialog closes and its command reports at once, before the window system has
    // given the focus back.
    dialog.reject();
    ShowMessage("Successfully saved the record.");
    QVERIFY(watch->Acted());
    QCOMPARE(owner, &w.main);
}

void KeyboardTest::helpKeyWithModifiers()
{
    TestEnvironment env;
    frmSecurity prompt;
    prompt.show();
    QVERIFY(QTest::qWaitForWindowActive(&prompt));
    prompt.txtSecurity->setFocus();
    const Qt::KeyboardModifiers held[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                          Qt::ShiftModifier | Qt::ControlModifier, Qt::AltModifier};
    for (const Qt::KeyboardModifiers modifiers : held) {
        env.openedUrls.clear();
        QTest::keyClick(prompt.txtSecurity, Qt::Key_F1, modifiers);
        QCOMPARE(env.openedUrls.size(), 1);
        QCOMPARE(HelpTopicOf(env.openedUrls[0]), QString("1022"));
    }
    // Other keys with the same modifiers open nothing.
    env.openedUrls.clear();
    QTest::keyClick(prompt.txtSecurity, Qt::Key_F2, Qt::ShiftModifier);
    QVERIFY(env.openedUrls.isEmpty());
}

void KeyboardTest::typingAWholeDate()
{
    TestEnvironment env;
    frmInternetSave dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QDateEdit *created = dialog.dtpImport[0];
    const QDate before(2026, 12, 13);
    const struct {
        const char *typed;
        QDate expected;
    } cases[] = {
        {"11/30/2026", QDate(2026, 11, 30)},  // a separator after a full month
        {"11302026", QDate(2026, 11, 30)},
        {"1/5/2027", QDate(2027, 1, 5)},
        {"03-07-2025", QDate(2025, 3, 7)},
        {"12.24.2024", QDate(2024, 12, 24)},
        {"02/29/2024", QDate(2024, 2, 29)},
    };
    for (const auto &c : cases) {
        for (const bool byClick : {false, true}) {
            created->setDate(before);
            dialog.txtImport[0]->setFocus();
            if (byClick)
                QTest::mouseClick(created, Qt::LeftButton, {}, QPoint(8, created->height() / 2));
            else
                created->setFocus(Qt::TabFocusReason);  // the whole text selected, as Tab leaves it
            QVERIFY(created->hasFocus());
            QTest::keyClicks(created, c.typed);
            QVERIFY2(created->date() == c.expected,
                     qPrintable(QString("%1 (%2): %3").arg(c.typed, byClick ? "click" : "tab",
                                                           created->date().toString(Qt::ISODate))));
        }
    }
    // The arrow keys still step the section the cursor stands in.
    created->setDate(QDate(2026, 5, 13));
    created->setFocus(Qt::TabFocusReason);
    QTest::keyClick(created, Qt::Key_Home);
    QTest::keyClick(created, Qt::Key_Up);
    QCOMPARE(created->date(), QDate(2026, 6, 13));
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
