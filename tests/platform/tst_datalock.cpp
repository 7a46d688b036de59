#include "platform/AppFolder.h"
#include "platform/DataLock.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The lock is held by another process here (util-linux's flock), as Kelpra or a backup
// would hold it, because flock() does not conflict within one open file description.
class DataLockTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void anotherProcessHoldingIt_data();
    void anotherProcessHoldingIt();
    void releasedWhenTheHolderGoes();

private:
    QTemporaryDir folder_;
};

void DataLockTest::init() { SetAppFolder(folder_.path()); }
void DataLockTest::cleanup() { SetAppFolder(QString()); }

namespace {
// Starts a process that holds the lock until it is killed (no fork, so the kill frees it);
// waits until it has it.
void HoldElsewhere(QProcess &holder, const QString &mode)
{
    holder.start("flock", {mode, "--nonblock", "--no-fork", DataLockPath(), "-c", "echo held; exec sleep 60"});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("held"));
}
}

void DataLockTest::anotherProcessHoldingIt_data()
{
    QTest::addColumn<QString>("otherMode");
    QTest::addColumn<bool>("sharedTaken");
    QTest::addColumn<bool>("exclusiveTaken");
    QTest::newRow("nobody") << QString() << true << true;
    QTest::newRow("Kelpra running (shared)") << "--shared" << true << false;
    QTest::newRow("backup running (exclusive)") << "--exclusive" << false << false;
}

void DataLockTest::anotherProcessHoldingIt()
{
    QFETCH(QString, otherMode);
    QFETCH(bool, sharedTaken);
    QFETCH(bool, exclusiveTaken);
    QProcess holder;
    if (!otherMode.isEmpty())
        HoldElsewhere(holder, otherMode);
    {
        DataLock shared(DataLock::Kind::Shared);
        QCOMPARE(shared.Held(), sharedTaken);
    }
    {
        DataLock exclusive(DataLock::Kind::Exclusive);
        QCOMPARE(exclusive.Held(), exclusiveTaken);
    }
    holder.kill();
    holder.waitForFinished();
    QVERIFY(!QFile::exists(DataFolder()));
}

void DataLockTest::releasedWhenTheHolderGoes()
{
    {
        QProcess holder;
        HoldElsewhere(holder, "--exclusive");
        QVERIFY(!DataLock(DataLock::Kind::Shared).Held());
        holder.kill();
        holder.waitForFinished();
    }
    QVERIFY(DataLock(DataLock::Kind::Exclusive).Held());

    auto mine = std::make_unique<DataLock>(DataLock::Kind::Exclusive);
    QVERIFY(mine->Held());
    QProcess other;
    other.start("flock", {"--shared", "--nonblock", DataLockPath(), "true"});
    QVERIFY(other.waitForFinished(10000));
    QVERIFY(other.exitCode() != 0);
    mine.reset();
    other.start("flock", {"--shared", "--nonblock", DataLockPath(), "true"});
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(other.exitCode(), 0);
}

QTEST_GUILESS_MAIN(DataLockTest)
#include "tst_datalock.moc"
