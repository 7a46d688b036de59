#include "support/LockHolder.h"

#include "platform/AppFolder.h"
#include "platform/DataLock.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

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
    std::optional<LockHolder> holder;
    if (!otherMode.isEmpty()) {
        holder.emplace(otherMode);
        QVERIFY(holder->held);
    }
    {
        DataLock shared(DataLock::Kind::Shared);
        QCOMPARE(shared.Held(), sharedTaken);
    }
    {
        DataLock exclusive(DataLock::Kind::Exclusive);
        QCOMPARE(exclusive.Held(), exclusiveTaken);
    }
    holder.reset();
    QVERIFY(!QFile::exists(DataFolder()));
}

void DataLockTest::releasedWhenTheHolderGoes()
{
    {
        const LockHolder holder(QStringLiteral("--exclusive"));
        QVERIFY(holder.held);
        QVERIFY(!DataLock(DataLock::Kind::Shared).Held());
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
