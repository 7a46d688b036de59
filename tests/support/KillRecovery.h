#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

class QProcess;
class QRandomGenerator;

// Operations that write the data folder, run by the programs' own functions in a child
// process (tests/admin/kill_recovery_driver) and killed with SIGKILL at a chosen moment;
// then the repair that comes next in another child; then every check of what must hold
// after any kill. The test runs a few kills of each operation, the benchmark hundreds.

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
inline const QString BackupTold = QStringLiteral("a backup says it succeeded, or why it failed");
inline const QString ArchiveFiles =
    QStringLiteral("a successful backup's archive holds every file its rows name and no other");
}
// Every check in the order reports list them.
const QStringList &KillChecks();

// What a violated check found, by check; empty when every check held.
using KillViolations = QMap<QString, QStringList>;

// Where an operation is killed, and so what repairs its leftovers.
enum class KillSetting {
    Alone,         // no other program runs: the next start repairs
    BesideVobix,   // a second Vobix runs on, so no start repairs: its backup does, and its
                   // restore of that backup must leave a whole filing
    WithoutLinks,  // on a file system without hard links (FAT, exFAT), alone
    Traced,        // alone, under strace, which records in TracePath() the order of its
                   // syncs, writes, renames and removals (kTracedCalls)
    KilledAtCommit,  // alone, killed by strace as it begins its first sync of the database's
                     // journal: its commit is written but not yet on disk; the start's
                     // repair that follows is traced into TracePath()
};

// The calls a traced driver's trace records, each with the paths of its descriptors.
inline const QString kTracedCalls =
    QStringLiteral("fsync,fdatasync,sync_file_range,syncfs,unlink,unlinkat,rename,renameat,renameat2,link,linkat,"
                   "write,pwrite64");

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
    QStringList arguments{};  // the driver's arguments after the application folder
    Removes removes = Removes::Nothing;
    bool removedFilesMove = false;  // what it removes reappears as new documents' files
    bool rewritesTiffs = false;     // the TIFF documents' files are saved again in place
    int pagesAdded = 0;             // ... each with this many pages more
    Replaces replaces = Replaces::Nothing;
    QList<KillSetting> settings = {KillSetting::Alone};  // where it is killed
};

// A kind of round by its name: the operation's mode, after "beside-" or "nolinks-" when it
// is not killed alone. The test's entries are named so.
QString KillRoundName(const KillOperation &operation, KillSetting setting);

// How large the fixture filing is: large enough that each operation works for some hundreds
// of milliseconds, so that the kills land in the middle of the work.
struct KillFixtureSize {
    int importFiles = 1000;    // small source files of the imports
    int binDocuments = 800;    // documents of the recycle-bin cabinet the purge removes
    int heldItems = 400;       // held scans the routing files and the held deletion deletes
    int gifDocuments = 150;    // GIF documents the viewer's Save stores as TIFFs
    int tiffDocuments = 150;   // TIFF documents the viewer's Save writes again in place
    int bulkFiles = 8;         // larger documents, so that backup and restore take a while
    int bulkKilobytes = 512;
};

// One run of an operation, the repair after it and the checks.
struct KillRound {
    bool killed = false;   // the kill came before the operation said it had ended
    qint64 workedMs = 0;   // from the start of its work to its end or its kill
    // A restore's or backup's result: "old data", "new data", "earlier archive", "new
    // archive"; beside a second program, what its backup did: "backed up and restored",
    // "backup failed".
    QString outcome;
    KillViolations violations;
};

class KillRecoveryHarness {
public:
    // Builds the fixture filings (A, which every operation starts from, and B, whose
    // archive the restore unpacks and the backup replaces) in a temporary folder, made in
    // `under` where given (a file system of the test's own), else in the system's.
    explicit KillRecoveryHarness(const KillFixtureSize &size = {}, const QString &under = {});
    // Why the fixtures could not be made; empty when the harness is ready.
    const QString &Error() const { return error_; }

    const std::vector<KillOperation> &Operations() const { return operations_; }
    // Where the last round in the setting Traced left its trace.
    QString TracePath() const { return root_.filePath(QStringLiteral("driver.trace")); }
    const KillOperation *Operation(const QString &mode) const;

    // Why the rounds without links cannot run: the driver, with the library that refuses
    // links preloaded, still made one. Empty when it was refused.
    QString LinksRefusedError() const;

    // Starts the operation in `setting` on a fresh copy of filing A and lets it work to its
    // end (`killAfterMs` < 0) or kills it with SIGKILL that many milliseconds after its
    // work began; runs the repair that comes next in that setting; then checks.
    KillRound Run(const KillOperation &operation, KillSetting setting, qint64 killAfterMs);
    // Runs the operation once to its end, then kills it until `kills` kills have landed
    // during its work (at most twice that many rounds): each at a random moment within the
    // shortest run to its end seen so far, since a loaded machine stretches some runs.
    // `each` sees every round, the first with a delay of -1.
    void RunKills(const KillOperation &operation, KillSetting setting, int kills, QRandomGenerator &random,
                  const std::function<void(qint64 delayMs, const KillRound &round)> &each);

private:
    // Every check of what the data folder, its database and the archive path hold.
    KillViolations CheckInvariants(const KillOperation &operation, QString &outcome) const;
    QString BuildFixtures(const KillFixtureSize &size);
    void ResetApplicationFolder(const KillOperation &operation) const;
    // The operation in its driver until its end or its kill, what it did counted in `round`;
    // false when it never began.
    bool RunDriver(const KillOperation &operation, KillSetting setting, qint64 killAfterMs, KillRound &round) const;
    // Killed alone: the next start repairs (traced after KilledAtCommit), then every check.
    void RepairAtStart(const KillOperation &operation, KillSetting setting, KillRound &round) const;
    // The second Vobix of a round beside one, holding the data until told to back up.
    std::unique_ptr<QProcess> StartSurvivor(KillRound &round) const;
    // Beside it: that program's backup repairs; every check of the data folder it leaves,
    // of the archive, and of the data folder again after the restore of that archive.
    void RepairBeside(const KillOperation &operation, QProcess &survivor, KillRound &round) const;
    // `backup` is what the second Vobix printed of its backup, `told` its boxes.
    void CheckBackupWords(const QByteArray &backup, const QString &told, const QString &exit, KillRound &round) const;
    // The second Vobix's archive against the rows of the database it holds.
    void CheckArchiveFiles(KillViolations &found) const;
    QSet<QString> RemovableFiles(const KillOperation &operation) const;
    QString RestoreOutcome(KillViolations &found) const;
    QString ArchiveOutcome(const QString &path, KillViolations &found) const;
    void CheckNextRestore(KillViolations &found) const;

    QTemporaryDir root_;
    QString error_;
    QString app_;
    QString archiveB_;
    // The default backup path, where the backup and a second Vobix's backup write.
    QString archive_;
    std::vector<KillOperation> operations_;

    // What filing A and B hold, file name to hash; the database's own files left out.
    QMap<QString, QByteArray> filesA_, filesB_;
    QSet<QString> documentIdsA_;
    QSet<QString> gifFilesA_;
    QMap<QString, int> tiffPagesA_;  // the TIFF documents' files of the fixture folder, by their pages
    QSet<QString> binFilesA_, heldFilesA_;
    // What a new document must hold, by its name: the import sources and the held scans.
    QMap<QString, QByteArray> newDocumentBytes_;
    QByteArray earlierArchive_;
};

// The violations as lines "check: count, first details", for a failure's message.
QString DescribeViolations(const KillViolations &violations);
