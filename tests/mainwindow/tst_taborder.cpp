#include "support/EveryWindow.h"
#include "support/SaneTestBackend.h"
#include "support/TabOrder.h"

#include "platform/PictureButton.h"

#include <QTableView>
#include <QTreeView>
#include <QtTest>

// Tab takes the user through every window's controls in the order they are laid out: rows
// from top to bottom, a row's columns from left to right, a panel's controls together.
class TabOrderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void tabFollowsTheLayout();
    void tabLeavesEveryTree();
    void tabLeavesEveryGrid();
    void tabNeverReachesACloseButton();

private:
    // The scanner windows list SANE's test scanners only, not whatever this machine has.
    std::unique_ptr<SaneTestBackend> backend_;
};

void TabOrderTest::initTestCase() { backend_ = std::make_unique<SaneTestBackend>("test\n"); }

void TabOrderTest::tabFollowsTheLayout()
{
    EveryWindow every;
    QList<QPair<const char *, EveryWindow::Opener>> windows = every.Openers();
    windows += EveryWindow::ModeOpeners();
    // Windows whose Tab takes another way on purpose, and why.
    const QHash<QString, const char *> exceptions{
        {"print", "set on purpose: the scale options, then OK and Cancel before the printer's own commands"},
        {"import", "set on purpose: the choices, then Import, the button that acts on them, before Cancel"},
        {"folder importer", "the import window's order"},
        {"transfer", "set on purpose: from the From tree straight to the To tree, then the thumbnail, then Transfer, "
                     "the button that acts on them, before Cancel"},
        {"route", "the transfer dialog's order"},
    };
    QStringList astray;
    for (const auto &[name, open] : windows) {
        if (exceptions.contains(QLatin1String(name)))
            continue;
        std::unique_ptr<QWidget> window = open();
        QWidget *shown = window ? window.get() : &every.w.main;
        shown->show();
        if (const QString mismatch = TabOrder::Mismatch(shown); !mismatch.isEmpty())
            astray << QStringLiteral("%1:\n%2").arg(QLatin1String(name), mismatch);
        shown->hide();
    }
    // Each on its own: a long message is cut short.
    for (const QString &window : std::as_const(astray))
        qWarning().noquote() << window;
    QVERIFY2(astray.isEmpty(), qPrintable(QStringLiteral("%1 windows").arg(astray.size())));
}

namespace {
// The controls of type `Control` in every window that Tab, pressed once, does not leave for
// the next control, or leaves for one that shows no focus.
template <typename Control>
QStringList WhereTabIsStuck()
{
    EveryWindow every;
    QStringList stuck;
    every.ShowEach([&stuck](const char *name, QWidget *window) {
        for (Control *control : window->findChildren<Control *>()) {
            if (!TabOrder::IsTabStop(control, window))
                continue;
            control->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY2(control->hasFocus(), name);
            QWidget *next = TabOrder::Chain(window, control).value(1);
            // Where a frame drawn around the control would show, too.
            const QRect around = QRect(next->mapTo(window, QPoint(0, 0)), next->size()).adjusted(-3, -3, 3, 3);
            const QImage before = window->grab(around).toImage();
            const QWidget *reached = TabOrder::Press(Qt::Key_Tab);
            const QString where = QStringLiteral("%1: %2").arg(QLatin1String(name), TabOrder::NameOf(control));
            if (reached != next)
                stuck << where;
            else if (window->grab(around).toImage() == before)
                stuck << where + QStringLiteral(" to %1, which shows no focus").arg(TabOrder::NameOf(next));
        }
    });
    return stuck;
}
}

void TabOrderTest::tabLeavesEveryTree()
{
    const QStringList stuck = WhereTabIsStuck<QTreeView>();
    QVERIFY2(stuck.isEmpty(), qPrintable(stuck.join(QStringLiteral(", "))));
}

// A grid is read, not edited: Tab goes on to the next control, not to the next cell.
void TabOrderTest::tabLeavesEveryGrid()
{
    const QStringList stuck = WhereTabIsStuck<QTableView>();
    QVERIFY2(stuck.isEmpty(), qPrintable(stuck.join(QStringLiteral(", "))));
}

namespace {
// The caption-less picture button of a skinned dialog's title: its close button.
QList<QWidget *> CloseButtonsOf(QWidget *window)
{
    QList<QWidget *> buttons;
    for (PictureButton *button : window->findChildren<PictureButton *>())
        if (button->text().isEmpty() && button->isVisibleTo(window))
            buttons << button;
    return buttons;
}
}

// The close button stands in the dialog's title, which the keyboard never reaches: Enter there
// would close the dialog and drop what the user chose, without a word.
void TabOrderTest::tabNeverReachesACloseButton()
{
    EveryWindow every;
    QList<QPair<const char *, EveryWindow::Opener>> windows = every.Openers();
    windows += EveryWindow::ModeOpeners();
    bool closeButtonSeen = false;
    QStringList reached;
    every.ShowEach(windows, [&](const char *name, QWidget *window) {
        const QList<QWidget *> closeButtons = CloseButtonsOf(window);
        closeButtonSeen = closeButtonSeen || !closeButtons.isEmpty();
        if (closeButtons.isEmpty())
            return;
        const QList<QWidget *> reading = TabOrder::ReadingOrder(window);
        for (QWidget *stop : TabOrder::Chain(window, reading.first())) {
            stop->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY2(stop->hasFocus(), name);
            if (closeButtons.contains(TabOrder::Press(Qt::Key_Tab)))
                reached << QStringLiteral("%1: from %2").arg(QLatin1String(name), TabOrder::NameOf(stop));
        }
    });
    QVERIFY(closeButtonSeen);
    QVERIFY2(reached.isEmpty(), qPrintable(reached.join(QStringLiteral(", "))));
}

QTEST_MAIN(TabOrderTest)
#include "tst_taborder.moc"
