#include "admin/Backup.h"
#include "core/Database.h"
#include "support/SaneTestBackend.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

// Vobix's ends, each in a process of its own after SANE has listed scanners: SANE must be
// ended while the program is still whole, and each end gives the status it means.
class ExitStatusTest : public QObject {
    Q_OBJECT
private slots:
    void endsWithItsStatusAfterTheScannerList_data();
    void endsWithItsStatusAfterTheScannerList();
};

void ExitStatusTest::endsWithItsStatusAfterTheScannerList_data()
{
    QTest::addColumn<QByteArray>("backends");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("listed");
    QTest::newRow("quit") << QByteArray("test\n") << "quit" << 0 << "scanners: 2";
    QTest::newRow("quit, no scanner at all") << QByteArray("") << "quit" << 0 << "scanners: 0";
    QTest::newRow("a finished restore") << QByteArray("test\n") << "restore" << 0 << "scanners: 2";
    QTest::newRow("a database that does not open") << QByteArray("test\n") << "no-data" << 1 << "scanners: 2";
}

void ExitStatusTest::endsWithItsStatusAfterTheScannerList()
{
    QFETCH(QByteArray, backends);
    QFETCH(QString, mode);
    QFETCH(int, status);
    QFETCH(QString, listed);
    SaneTestBackend sane(backends);
    TestEnvironment env;
    QString archive = env.AppFolder() + "/VobixBU.vxb";
    QCOMPARE(BackupDatabase(archive), BackupOutcome::Succeeded);
    gcnDB.Close();
    if (mode == u"no-data")
        QVERIFY(QFile::remove(env.DataFile("VOBIX.db")));

    QProcess driver;
    driver.start(EXIT_DRIVER, {mode, env.AppFolder(), archive});
    QVERIFY(driver.waitForStarted());
    if (!driver.waitForFinished(60000)) {
        driver.kill();
        driver.waitForFinished();
        QFAIL("the driver did not end");
    }
    const QByteArray errors = driver.readAllStandardError();
    QCOMPARE(driver.readAllStandardOutput().trimmed(), listed.toUtf8());
    QVERIFY2(driver.exitStatus() == QProcess::NormalExit, errors.constData());
    QVERIFY2(driver.exitCode() == status, errors.constData());
}

QTEST_MAIN(ExitStatusTest)
#include "tst_exitstatus.moc"
