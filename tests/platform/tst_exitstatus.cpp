/*
 * Runs a separate driver program and checks how that process ends: its exit status, what it prints
 * and which message boxes it reports. Each test prepares a data folder in this process, sets up
 * the obstacle its row names, then hands the folder to the driver through RunDriver. The driver is
 * a process of its own, so a crash while it exits is seen as a result and does not end the test
 * program. The folder must be in its final state, and a lock that is to be in the way must be
 * held, before the driver starts.
 */
#include "admin/Backup.h"
#include "core/Database.h"
#include "support/LockHolder.h"
#include "support/SaneTestBackend.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Runs the exit driver with `arguments` to its end; false when it did not end in a minute.
bool RunDriver(QProcess &driver, const QStringList &arguments)
{
    // Also false when the driver cannot be started. One that hangs is killed and then waited for,
    // so that no QProcess is destroyed while its process still runs.
    driver.start(EXIT_DRIVER, arguments);
    if (driver.waitForStarted() && driver.waitForFinished(60000))
        return true;
    driver.kill();
    driver.waitForFinished();
    return false;
}
}

// Vobix's ends, each in a process of its own after SANE has listed scanners: SANE must be
// ended while the program is still whole, and each end gives the status it means. And the
// programs' own starts, refused: a script that started one must see that it did not run.
class ExitStatusTest : public QObject {
    Q_OBJECT
private slots:
    void endsWithItsStatusAfterTheScannerList_data();
    void endsWithItsStatusAfterTheScannerList();
    void aRefusedStartEndsWithFailure_data();
    void aRefusedStartEndsWithFailure();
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
    // Closed before the file is left to another process or, in the no-data row, deleted. The
    // backup comes first because it still needs the database.
    gcnDB.Close();
    if (mode == u"no-data")
        QVERIFY(QFile::remove(env.DataFile("VOBIX.db")));

    QProcess driver;
    QVERIFY2(RunDriver(driver, {mode, env.AppFolder(), archive}), "the driver did not end");
    // Reading empties the buffer, so the text is kept for both failure messages below.
    // exitStatus() is checked before exitCode(), which means nothing after a crash.
    const QByteArray errors = driver.readAllStandardError();
    QCOMPARE(driver.readAllStandardOutput().trimmed(), listed.toUtf8());
    QVERIFY2(driver.exitStatus() == QProcess::NormalExit, errors.constData());
    QVERIFY2(driver.exitCode() == status, errors.constData());
}

void ExitStatusTest::aRefusedStartEndsWithFailure_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("hindrance");
    QTest::addColumn<QString>("told");  // what the box that refuses the start says
    QTest::addColumn<int>("status");
    // The check uses contains(), so the sentence that opens the message is enough for both
    // programs, whatever follows it.
    const QString busy = "A backup or restore of the data is in progress.";
    QTest::newRow("Vobix while a backup or restore holds the data") << "vobix" << "backup" << busy << 1;
    QTest::newRow("Vobix with a lock file that cannot be opened") << "vobix" << "lock file" << "vobix.lock" << 1;
    QTest::newRow("Kelpra while a backup or restore holds the data") << "kelpra" << "backup" << busy << 1;
    QTest::newRow("Kelpra on a folder that is not there") << "kelpra" << "no folder" << "cannot be found." << 1;
    // Nothing to do is no failure.
    QTest::newRow("Kelpra on a blank command line") << "kelpra" << "blank" << QString() << 0;
}

void ExitStatusTest::aRefusedStartEndsWithFailure()
{
    QFETCH(QString, program);
    QFETCH(QString, hindrance);
    QFETCH(QString, told);
    QFETCH(int, status);
    TestEnvironment env(false);
    QTemporaryDir sources;
    QString folder = sources.path();
    // Declared at function level so that the lock is still held while the driver runs.
    std::unique_ptr<LockHolder> backup;
    if (hindrance == "backup") {
        backup = std::make_unique<LockHolder>(LockHolder::As::Backup);
        QVERIFY(backup->held);
    } else if (hindrance == "lock file") {
        QVERIFY(QDir(env.AppFolder()).mkdir("vobix.lock"));
    } else if (hindrance == "no folder") {
        folder += "/not there";
    } else {
        folder = " ";
    }

    QProcess driver;
    QStringList arguments{program, env.AppFolder()};
    // Vobix gets the data folder alone. In Kelpra's backup row `folder` is an existing empty
    // folder, so the lock is the only obstacle.
    if (program == "kelpra")
        arguments << folder;
    QVERIFY2(RunDriver(driver, arguments), "the program did not end");
    const QString errors = QString::fromLocal8Bit(driver.readAllStandardError());
    const QStringList boxes = errors.split('\n').filter(QRegularExpression("^box: "));
    if (told.isEmpty()) {
        QVERIFY2(boxes.isEmpty(), qPrintable(errors));
    } else {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains(told), qPrintable(errors));
    }
    QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(driver.exitCode(), status);
}

QTEST_MAIN(ExitStatusTest)
#include "tst_exitstatus.moc"
