#include "support/EveryWindow.h"
#include "support/SaneTestBackend.h"
#include "support/TabOrder.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

// Enter acts only where the user means it: on the command button that has the focus, or,
// in a window whose OK stands for Enter, on OK. In a tree, a list, a field or a thumbnail
// it never presses a command the user did not choose (Add, Scan, Password) or Cancel,
// which would throw the choice away.
class EnterKeyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void enterPressesTheFocusedButtonOrOk();

private:
    // The scanner windows list SANE's test scanners only, not whatever this machine has.
    std::unique_ptr<SaneTestBackend> backend_;
};

void EnterKeyTest::initTestCase() { backend_ = std::make_unique<SaneTestBackend>("test\n"); }

void EnterKeyTest::enterPressesTheFocusedButtonOrOk()
{
    // The windows whose OK (or Save, Backup) Enter presses from any control but another
    // button; in every other window Enter outside a button presses nothing.
    const QHash<QString, QString> okOfWindow{
        {"password", "cmdSetPwd0"},       {"password prompt", "cmdSecurity0"},
        {"cabinet", "cmdCrCab0"},         {"cabinet, editing", "cmdCrCab0"},
        {"drawer", "cmdCrDra0"},          {"drawer, editing", "cmdCrDra0"},
        {"folder", "cmdCrFol0"},          {"folder, editing", "cmdCrFol0"},
        {"export files", "cmdFile0"},     {"export folder", "cmdDir0"},
        {"backup", "cmdBackup0"},         {"file types", "cmdFileTypeExt0"},
        {"file type", "cmdFileTypeExt0"}, {"select scanner", "cmdSelScan0"},
        {"print", "cmdPrint0"},           {"line and text", "cmdLTBS0"},
        {"document, editing", "cmdScan0"},
    };
    EveryWindow every;
    QList<QPair<const char *, EveryWindow::Opener>> windows;
    // The document dialog is never shown before it is put in one of its modes.
    for (const auto &window : every.Openers())
        if (QLatin1String(window.first) != QLatin1String("document"))
            windows << window;
    windows += EveryWindow::ModeOpeners();

    QStringList astray;
    every.ShowEach(windows, [&](const char *name, QWidget *window) {
        // Which button Enter presses is what counts here, not what the button does: its
        // commands are taken off, so no window closes or opens another on the way.
        QString pressed;
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            connect(button, &QAbstractButton::clicked, window, [&pressed, button] { pressed = TabOrder::NameOf(button); });
        }
        const QString ok = okOfWindow.value(QLatin1String(name));
        for (QWidget *stop : TabOrder::ReadingOrder(window)) {
            const QString where = QStringLiteral("%1: Enter in %2").arg(QLatin1String(name), TabOrder::NameOf(stop));
            stop->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY2(stop->hasFocus(), qPrintable(where));
            // A box of several lines takes Enter as a line of its own.
            const auto *box = qobject_cast<QPlainTextEdit *>(stop);
            const qsizetype linesBefore = box ? box->blockCount() : 0;
            pressed.clear();
            QTest::keyClick(stop, Qt::Key_Return);
            const bool tookANewLine = box && box->blockCount() > linesBefore;
            const QString expected =
                qobject_cast<QPushButton *>(stop) ? TabOrder::NameOf(stop) : tookANewLine ? QString() : ok;
            if (pressed != expected)
                astray << QStringLiteral("%1 pressed \"%2\", not \"%3\"").arg(where, pressed, expected);
        }
    });
    for (const QString &fault : std::as_const(astray))
        qWarning().noquote() << fault;
    QVERIFY2(astray.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(astray.size())));
}

QTEST_MAIN(EnterKeyTest)
#include "tst_enterkey.moc"
