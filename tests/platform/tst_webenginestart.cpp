// The web engine's start as a user sees it in the terminal: its settings and the sandbox
// notice, which read like errors, only when asked for.
#include <QProcess>
#include <QtTest>

#include <unistd.h>

class WebEngineStartTest : public QObject {
    Q_OBJECT
private slots:
    void startUpMessagesOnlyWhenAskedFor_data();
    void startUpMessagesOnlyWhenAskedFor();
};

void WebEngineStartTest::startUpMessagesOnlyWhenAskedFor_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("settingsShown");
    QTest::addColumn<bool>("sandboxNoticeShown");
    // Chromium runs without its sandbox only for root, and only then is there a notice.
    const bool root = geteuid() == 0;
    QTest::newRow("not asked") << QString() << QString() << false << false;
    QTest::newRow("asked with VOBIX_WEB_LOG") << "VOBIX_WEB_LOG" << "1" << true << root;
    QTest::newRow("the user's own logging rules") << "QT_LOGGING_RULES" << "qt.webenginecontext.info=true" << true
                                                  << false;
}

void WebEngineStartTest::startUpMessagesOnlyWhenAskedFor()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(bool, settingsShown);
    QFETCH(bool, sandboxNoticeShown);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *asking : {"VOBIX_WEB_LOG", "QT_LOGGING_RULES", "QTWEBENGINE_CHROMIUM_FLAGS",
                               "QTWEBENGINE_DISABLE_SANDBOX"})
        environment.remove(asking);
    if (!variable.isEmpty())
        environment.insert(variable, value);
    QProcess driver;
    driver.setProcessEnvironment(environment);
    driver.start(WEB_START_DRIVER, QStringList());
    QVERIFY(driver.waitForFinished(120000));
    const QString printed = QString::fromLocal8Bit(driver.readAllStandardError());
    // The engine started and loaded its page: the quiet is not that of an engine never started.
    QVERIFY2(driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0, qPrintable(printed));
    QVERIFY2(printed.contains("qt.webenginecontext") == settingsShown, qPrintable(printed));
    QVERIFY2(printed.contains("Sandboxing disabled by user.") == sandboxNoticeShown, qPrintable(printed));
}

QTEST_GUILESS_MAIN(WebEngineStartTest)
#include "tst_webenginestart.moc"
