// Every operation that writes the data folder, killed with SIGKILL at random moments in a
// process of its own, leaves a state that the next repair turns into a whole filing: the
// database passes its check, every row's file is there with its size, no file is lost,
// overwritten or left without a row, no temporary file stays; a restore leaves the old or
// the new filing whole and a backup the earlier or a complete new archive.
//
// Each operation is killed alone (the next start repairs), and those that add or remove
// data files also beside a second running Vobix (no start repairs: that program's backup
// must, and its restore of the backup must leave a whole filing) and, where they name new
// files, on a file system without hard links.
//
// One row of the table runs per CTest entry (`everyKillIsRepaired:<round>`), so that each
// has its own time limit. The kills fall at random within the time the operation takes
// uninterrupted. The seed is printed; VOBIX_KILL_SEED=n runs the same kills again.
#include "support/KillRecovery.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {
// Kills that land during the work, for each kind of round: enough to meet most faults, few
// enough that each entry stays within a minute or two. Without links, what only that
// repair clears is left by a kill inside a batch's transaction, about a tenth of an
// import's run, so those rounds kill more often.
int KillsOf(KillSetting setting) { return setting == KillSetting::WithoutLinks ? 12 : 3; }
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

    // A kind of round without a CTest entry of its own would never run there.
    const QStringList entries = QStringLiteral(KILL_RECOVERY_ENTRIES).split(u',');
    for (const KillOperation &operation : harness_->Operations())
        for (const KillSetting setting : operation.settings)
            QVERIFY2(entries.contains(KillRoundName(operation, setting)),
                     qPrintable(KillRoundName(operation, setting) + QStringLiteral(" has no CTest entry")));
}

void KillRecoveryTest::everyKillIsRepaired_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<KillSetting>("setting");
    // initTestCase has built the harness by now.
    for (const KillOperation &operation : harness_->Operations())
        for (const KillSetting setting : operation.settings)
            QTest::newRow(qPrintable(KillRoundName(operation, setting))) << operation.mode << setting;
}

void KillRecoveryTest::everyKillIsRepaired()
{
    QFETCH(QString, mode);
    QFETCH(KillSetting, setting);
    if (setting == KillSetting::WithoutLinks) {
        const QString unrefused = harness_->LinksRefusedError();
        QVERIFY2(unrefused.isEmpty(), qPrintable(unrefused));
    }
    const KillOperation *operation = harness_->Operation(mode);
    QVERIFY(operation);
    const QString round = QString::fromLatin1(QTest::currentDataTag());
    // One generator per row, so that one row run alone gets the same kills.
    QRandomGenerator random(seed_ ^ qHash(round));

    QStringList failures;
    qint64 uninterruptedMs = 0;
    int rounds = 0, landed = 0;
    harness_->RunKills(*operation, setting, KillsOf(setting), random, [&](qint64 delayMs, const KillRound &run) {
        if (delayMs < 0)
            uninterruptedMs = run.workedMs;
        else
            ++rounds, landed += run.killed;
        if (!run.violations.isEmpty())
            failures << (delayMs < 0 ? QStringLiteral("run to its end:\n") : QStringLiteral("killed after %1 ms:\n").arg(delayMs)) +
                            DescribeViolations(run.violations);
    });
    qInfo("%s: %lld ms uninterrupted, %d of %d kills during the work", qPrintable(round), uninterruptedMs, landed,
          rounds);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // Without a kill before the end, only the uninterrupted run was tested.
    QVERIFY2(landed > 0, qPrintable(QStringLiteral("no kill landed before %1 ended, in %2 rounds").arg(round).arg(rounds)));
}

QTEST_MAIN(KillRecoveryTest)
#include "tst_kill_recovery.moc"
