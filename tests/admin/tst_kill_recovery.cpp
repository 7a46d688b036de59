// Every operation that writes the data folder, killed with SIGKILL at random moments in a
// process of its own, leaves a state that the next start's repair turns into a whole
// filing: the database passes its check, every row's file is there with its size, no file
// is lost, overwritten or left without a row, no temporary file stays; a restore leaves the
// old or the new filing whole and a backup the earlier or a complete new archive.
//
// The kills fall at random within the time the operation takes uninterrupted. The seed is
// printed; VOBIX_KILL_SEED=n runs the same kills again.
#include "support/KillRecovery.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {
// Kills that land during the work, for each operation: enough to meet most faults, few
// enough that the whole test stays under a minute.
constexpr int kKillsEach = 3;
}

class KillRecoveryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyKillIsRepaired_data();
    void everyKillIsRepaired();

private:
    std::unique_ptr<KillRecoveryHarness> harness_;
    quint32 seed_ = 0;
};

void KillRecoveryTest::initTestCase()
{
    bool given = false;
    seed_ = qEnvironmentVariable("VOBIX_KILL_SEED").toUInt(&given);
    if (!given)
        seed_ = QRandomGenerator::global()->generate();
    qInfo("seed %u (VOBIX_KILL_SEED=%u runs the same kills again)", seed_, seed_);
    harness_ = std::make_unique<KillRecoveryHarness>();
    QVERIFY2(harness_->Error().isEmpty(), qPrintable(harness_->Error()));
}

void KillRecoveryTest::everyKillIsRepaired_data()
{
    QTest::addColumn<QString>("mode");
    // initTestCase has built the harness by now.
    for (const KillOperation &operation : harness_->Operations())
        QTest::newRow(qPrintable(operation.mode)) << operation.mode;
}

void KillRecoveryTest::everyKillIsRepaired()
{
    QFETCH(QString, mode);
    const KillOperation *operation = harness_->Operation(mode);
    QVERIFY(operation);
    // One generator per operation, so that one row run alone gets the same kills.
    QRandomGenerator random(seed_ ^ qHash(mode));

    QStringList failures;
    qint64 uninterruptedMs = 0;
    int rounds = 0, landed = 0;
    harness_->RunKills(*operation, kKillsEach, random, [&](qint64 delayMs, const KillRound &round) {
        if (delayMs < 0)
            uninterruptedMs = round.workedMs;
        else
            ++rounds, landed += round.killed;
        if (!round.violations.isEmpty())
            failures << (delayMs < 0 ? QStringLiteral("run to its end:\n") : QStringLiteral("killed after %1 ms:\n").arg(delayMs)) +
                            DescribeViolations(round.violations);
    });
    qInfo("%s: %lld ms uninterrupted, %d of %d kills during the work", qPrintable(mode), uninterruptedMs, landed, rounds);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

QTEST_MAIN(KillRecoveryTest)
#include "tst_kill_recovery.moc"
