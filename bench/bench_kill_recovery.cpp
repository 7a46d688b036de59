// The reliability run, by hand: every operation that writes the data folder (both imports,
// the purge, filing and deleting held scans, GIFs saved as TIFFs, backup, restore) killed
// with SIGKILL at random moments in a process of its own, the start-up repair run after
// each kill, and every check of tst_kill_recovery made after each. Those that add or remove
// data files are also killed beside a second Vobix, whose backup and restore of it follow
// instead of a start, and those that name new files also without hard links. It prints the
// counts by kind of round and by check and exits non-zero on any violation.
//
//   bench_kill_recovery [kills] [--seed N]   (default 60 kills of each operation)
#include "BenchSupport.h"
#include "support/KillRecovery.h"

#include <QGuiApplication>
#include <QMap>
#include <QRandomGenerator>

#include <cstdio>

namespace {
struct Tally {
    int rounds = 0;
    int landed = 0;
    qint64 uninterruptedMs = 0;
    QMap<QString, int> outcomes;
    QMap<QString, int> violations;  // rounds that violated each check
};

void PrintTally(const QString &round, const Tally &tally)
{
    QStringList outcomes;
    for (auto outcome = tally.outcomes.cbegin(); outcome != tally.outcomes.cend(); ++outcome)
        outcomes << QStringLiteral("%1 %2").arg(outcome.key()).arg(outcome.value());
    std::printf("%-22s %5lld ms uninterrupted, %3d kills during the work of %3d%s%s\n", qPrintable(round),
                tally.uninterruptedMs, tally.landed, tally.rounds, outcomes.isEmpty() ? "" : ", ",
                qPrintable(outcomes.join(QStringLiteral(", "))));
    for (auto check = tally.violations.cbegin(); check != tally.violations.cend(); ++check)
        std::printf("%16s%4d rounds: %s\n", "", check.value(), qPrintable(check.key()));
}
}

int main(int argc, char *argv[])
{
    // The sample filing's pages are drawn with fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    int kills = 60;
    quint32 seed = QRandomGenerator::global()->generate();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == u"--seed" && i + 1 < arguments.size())
            seed = arguments[++i].toUInt();
        else
            kills = arguments[i].toInt();
    }
    if (kills <= 0)
        return std::fprintf(stderr, "usage: bench_kill_recovery [kills] [--seed N]\n"), 2;
    std::printf("seed %u, %d kills of each kind of round\n", seed, kills);
    std::fflush(stdout);

    KillRecoveryHarness harness;
    if (!harness.Error().isEmpty())
        return std::fprintf(stderr, "%s\n", qPrintable(harness.Error())), 1;
    if (const QString unrefused = harness.LinksRefusedError(); !unrefused.isEmpty())
        return std::fprintf(stderr, "%s\n", qPrintable(unrefused)), 1;
    QRandomGenerator random(seed);
    QMap<QString, int> total;  // rounds that violated each check, over all operations
    int rounds = 0, violatedRounds = 0;
    const auto runKills = [&](const KillOperation &operation, KillSetting setting) {
        const QString name = KillRoundName(operation, setting);
        Tally tally;
        harness.RunKills(operation, setting, kills, random, [&](qint64 delayMs, const KillRound &round) {
            if (delayMs < 0)
                tally.uninterruptedMs = round.workedMs;
            else
                ++tally.rounds, tally.landed += round.killed;
            if (!round.outcome.isEmpty())
                ++tally.outcomes[round.outcome];
            ++rounds;
            violatedRounds += round.violations.isEmpty() ? 0 : 1;
            for (auto check = round.violations.cbegin(); check != round.violations.cend(); ++check)
                ++tally.violations[check.key()], ++total[check.key()];
            if (!round.violations.isEmpty())
                std::printf("%s, %s: %s\n", qPrintable(name),
                            delayMs < 0 ? "run to its end" : qPrintable(QStringLiteral("killed after %1 ms").arg(delayMs)),
                            qPrintable(DescribeViolations(round.violations).replace(u'\n', QStringLiteral(" | "))));
        });
        PrintTally(name, tally);
        std::fflush(stdout);
    };
    for (const KillOperation &operation : harness.Operations())
        for (const KillSetting setting : operation.settings)
            runKills(operation, setting);
    std::printf("\nrounds that violated each check, over all operations:\n");
    for (const QString &check : KillChecks())
        std::printf("%6d  %s\n", total.value(check), qPrintable(check));
    return EndWithRatios({WithinRatio("rounds that violated a check", violatedRounds, "rounds run", rounds, 0.0)});
}
