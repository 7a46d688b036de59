#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

class QRandomGenerator;

// Operations that write the data folder, run by the programs' own functions in a child
// process (tests/admin/kill_recovery_driver) and killed with SIGKILL at a chosen moment;
// then the next start's repair in another child; then every check of what must hold after
// any kill. The test runs a few kills of each operation, the benchmark hundreds.

// The checks, by the name a violation is counted under.
namespace KillCheck {
inline const QString Completes = QStringLiteral("an operation that ran to its end succeeded");
inline const QString RepairRuns = QStringLiteral("the start-up repair ran");
inline const QString DatabaseWhole = QStringLiteral("the database passes integrity_check");
inline const QString RowFiles = QStringLiteral("every row's file is there with its FileSize");
inline const QString NewFileBytes = QStringLiteral("a new document holds the bytes it was made from");
inline const QString NothingLost = QStringLiteral("no file lost or overwritten");
inline const QString NoOrphans = QStringLiteral("no file without a row");
inline const QString NoTemporaries = QStringLiteral("no hidden .vobix- file left");
inline const QString RemovedGone = QStringLiteral("removed files are gone");
inline const QString DataWhole = QStringLiteral("the data folder holds the old or the new filing whole");
inline const QString ArchiveWhole = QStringLiteral("the archive path holds the earlier or a complete new archive");
inline const QString NoLeftovers = QStringLiteral("no restore or backup leftovers");
inline const QString NextRestore = QStringLiteral("the next restore succeeds and leaves the new filing");
}
// Every check in the order reports list them.
const QStringList &KillChecks();

// What a violated check found, by check; empty when every check held.
using KillViolations = QMap<QString, QStringList>;

// One row of the operations' table.
struct KillOperation {
    enum class Removes {
        Nothing,
        BinDocuments,  // the files of the recycle-bin cabinet's documents
        HeldFiles,     // the held items' files
        GifFiles,      // the GIF documents' files, stored again as TIFFs
    };
    enum class Replaces {
        Nothing,
        Archive,     // the archive at the backup path
        DataFolder,  // the whole data folder
    };

    QString mode;             // the driver's mode, also the operation's name
    QStringList arguments;    // the driver's arguments after the application folder
    Removes removes = Removes::Nothing;
    bool removedFilesMove = false;  // what it removes reappears as new documents' files
    Replaces replaces = Replaces::Nothing;
};

// How large the fixture filing is: large enough that each operation works for some hundreds
// of milliseconds, so that the kills land in the middle of the work.
struct KillFixtureSize {
    int importFiles = 1000;    // small source files of the imports
    int binDocuments = 800;    // documents of the recycle-bin cabinet the purge removes
    int heldItems = 400;       // held scans the routing files and the held deletion deletes
    int gifDocuments = 150;    // GIF documents the viewer's Save stores as TIFFs
    int bulkFiles = 8;         // larger documents, so that backup and restore take a while
    int bulkKilobytes = 512;
};

// One run of an operation, the repair after it and the checks.
struct KillRound {
    bool killed = false;   // the kill came before the operation had ended
    qint64 workedMs = 0;   // from the start of its work to its end or its kill
    QString outcome;       // a restore's or backup's result: "old data", "new data", "earlier archive", "new archive"
    KillViolations violations;
};

class KillRecoveryHarness {
public:
    // Builds the fixture filings (A, which every operation starts from, and B, whose
    // archive the restore unpacks and the backup replaces) in a temporary folder.
    explicit KillRecoveryHarness(const KillFixtureSize &size = {});
    // Why the fixtures could not be made; empty when the harness is ready.
    const QString &Error() const { return error_; }

    const std::vector<KillOperation> &Operations() const { return operations_; }
    const KillOperation *Operation(const QString &mode) const;

    // Starts the operation on a fresh copy of filing A and lets it work to its end
    // (`killAfterMs` < 0) or kills it with SIGKILL that many milliseconds after its work
    // began; runs the start-up repair; then checks.
    KillRound Run(const KillOperation &operation, qint64 killAfterMs);
    // Runs the operation once to its end, then kills it until `kills` kills have landed
    // during its work (at most twice that many rounds): each at a random moment within the
    // shortest run to its end seen so far, since a loaded machine stretches some runs.
    // `each` sees every round, the first with a delay of -1.
    void RunKills(const KillOperation &operation, int kills, QRandomGenerator &random,
                  const std::function<void(qint64 delayMs, const KillRound &round)> &each);

private:
    // Every check of what the data folder, its database and the archive path hold.
    KillViolations CheckInvariants(const KillOperation &operation, QString &outcome) const;
    QString BuildFixtures(const KillFixtureSize &size);
    void ResetApplicationFolder(const KillOperation &operation) const;
    QSet<QString> RemovableFiles(const KillOperation &operation) const;
    QString RestoreOutcome(KillViolations &found) const;
    QString ArchiveOutcome(const QString &path, KillViolations &found) const;
    void CheckNextRestore(KillViolations &found) const;

    QTemporaryDir root_;
    QString error_;
    QString app_;
    QString archiveB_;
    std::vector<KillOperation> operations_;

    // What filing A and B hold, file name to hash; the database's own files left out.
    QMap<QString, QByteArray> filesA_, filesB_;
    QSet<QString> documentIdsA_;
    QSet<QString> gifFilesA_;
    QSet<QString> binFilesA_, heldFilesA_;
    // What a new document must hold, by its name: the import sources and the held scans.
    QMap<QString, QByteArray> newDocumentBytes_;
    QByteArray earlierArchive_;
};

// The violations as lines "check: count, first details", for a failure's message.
QString DescribeViolations(const KillViolations &violations);
