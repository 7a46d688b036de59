// What a power cut may leave behind: every step that cannot be undone once its commit holds
// (a new file's temporary removed, a file's new version renamed over it, a removed file's
// mark unlinked, the old data's files removed after a restore) comes only once that commit
// is on disk; every new file's bytes are on disk before a transaction names it; and no
// program waits on syncfs for the other programs' writes. Each operation runs to its end in
// the kill-recovery driver under strace, whose trace gives the order of the syncs, writes,
// renames and removals; the harness then checks the filing it left. The names a transaction
// gives are on disk before its commit, and the repair after a writer killed at its commit's
// sync acts only on what it made durable first. The writers of new files run twice: in the
// system's temporary folder, and on a file system of the test's own mounted with a journal
// that commits in order, where new files are only written out before their commit.
#include "core/Database.h"
#include "core/datafolder/DataFiles.h"
#include "core/datafolder/TransientNames.h"
#include "support/KillRecovery.h"
#include "support/LoopMountedFileSystem.h"
#include "support/SyscallTrace.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

namespace {
constexpr int kImportFiles = 10;
constexpr int kFilesABatch = 4;
const KillFixtureSize kFixtureSize{.importFiles = kImportFiles,
                                   .binDocuments = 5,
                                   .heldItems = 3,
                                   .gifDocuments = 3,
                                   .tiffDocuments = 3,
                                   .bulkFiles = 3,
                                   .bulkKilobytes = 64};

bool IsWal(const TracedCall &call)
{
    return !call.paths.isEmpty() && call.paths[0].endsWith(kDatabaseFileName + QStringLiteral("-wal"));
}

bool IsSync(const TracedCall &call) { return call.name == u"fsync" || call.name == u"fdatasync"; }
bool IsWrite(const TracedCall &call) { return call.name == u"write" || call.name == u"pwrite64"; }
bool IsUnlink(const TracedCall &call) { return call.name == u"unlink" || call.name == u"unlinkat"; }
bool IsRename(const TracedCall &call) { return call.name.startsWith(u"rename"); }
bool IsLink(const TracedCall &call) { return call.name == u"link" || call.name == u"linkat"; }

TransientKind KindOf(const QString &path) { return ParseTransientName(QFileInfo(path).fileName()).kind; }

// Whether `path` is a data file's own name, or a removal's mark in the marks' folder.
bool IsDataFileOrRemovalMark(const QString &path)
{
    const QFileInfo file(path);
    const QString folder = QFileInfo(file.path()).fileName();
    return folder == kRemovalMarksFolderName || (folder == u"data" && IsDataFileName(file.fileName()));
}

// A step that only a committed row makes right: the temporary that records a new file's
// name removed, a removed file's name or its mark unlinked, a new version renamed over its
// file.
bool DependsOnCommit(const TracedCall &call)
{
    if (IsUnlink(call)) {
        const TransientKind kind = KindOf(call.paths.value(0));
        return kind == TransientKind::IncomingNamed || kind == TransientKind::Naming ||
               kind == TransientKind::Removal || kind == TransientKind::Kept ||
               IsDataFileOrRemovalMark(call.paths.value(0));
    }
    return IsRename(call) && KindOf(call.paths.value(0)) == TransientKind::Replacement;
}

// Whether a sync of `path` began after line `after` and ended before line `before`.
bool SyncedBetween(const QList<TracedCall> &calls, const QString &path, int after, int before)
{
    return std::any_of(calls.cbegin(), calls.cend(), [&](const TracedCall &call) {
        return IsSync(call) && call.result == 0 && call.paths.value(0) == path && call.began > after &&
               call.ended < before;
    });
}

// What the trace shows of the commits and the steps that depend on them.
struct CommitOrder {
    int steps = 0;
    int commits = 0;           // the WAL's syncs that steps came after
    QStringList unsynced;      // steps that came while the WAL held a write not yet synced
};

CommitOrder CommitOrderOf(const QList<TracedCall> &calls)
{
    // By the line where each took effect: a write or a sync once it returned, a step as it began.
    enum class Kind { WalWrite, WalSync, Step };
    std::vector<std::tuple<int, Kind, const TracedCall *>> events;
    for (const TracedCall &call : calls) {
        if (call.result < 0)
            continue;
        if (IsWal(call) && IsWrite(call))
            events.emplace_back(call.ended, Kind::WalWrite, &call);
        else if (IsWal(call) && IsSync(call))
            events.emplace_back(call.ended, Kind::WalSync, &call);
        else if (DependsOnCommit(call))
            events.emplace_back(call.began, Kind::Step, &call);
    }
    std::sort(events.begin(), events.end(),
              [](const auto &a, const auto &b) { return std::get<0>(a) < std::get<0>(b); });
    CommitOrder order;
    bool walUnsynced = false;
    QSet<int> commitsBeforeSteps;
    int lastSync = 0;
    for (const auto &[line, kind, call] : events) {
        if (kind == Kind::WalWrite) {
            walUnsynced = true;
        } else if (kind == Kind::WalSync) {
            walUnsynced = false;
            lastSync = line;
        } else {
            ++order.steps;
            if (walUnsynced)
                order.unsynced << QStringLiteral("line %1: %2 %3").arg(line).arg(call->name, call->paths.join(u" -> "));
            else if (lastSync > 0)
                commitsBeforeSteps << lastSync;
        }
    }
    order.commits = int(commitsBeforeSteps.size());
    return order;
}

// Where the call that took effect first after line `after` and matches `wanted` began; the
// trace's end when none did.
int FirstBeganAfter(const QList<TracedCall> &calls, int after, const std::function<bool(const TracedCall &)> &wanted)
{
    int first = std::numeric_limits<int>::max();
    for (const TracedCall &call : calls)
        if (call.result == 0 && call.began > after && wanted(call))
            first = std::min(first, call.began);
    return first;
}

// Whether `path`'s bytes were written out and waited for between lines `after` and `before`.
bool WrittenOutBetween(const QList<TracedCall> &calls, const QString &path, int after, int before)
{
    return std::any_of(calls.cbegin(), calls.cend(), [&](const TracedCall &call) {
        return call.name == u"sync_file_range" && call.result == 0 && call.paths.value(0) == path &&
               call.flags.contains(QStringLiteral("SYNC_FILE_RANGE_WAIT_AFTER")) && call.began > after &&
               call.ended < before;
    });
}

// Whether the copy `rename` gave its recording name was on disk by then: its bytes synced
// before; or its bytes written out before and then, before the commit that follows (the
// WAL's next sync), its folder synced once the name was given, which makes the file's size
// durable with its names.
bool CopySyncedWhenNamed(const QList<TracedCall> &calls, const TracedCall &rename)
{
    const QString &copy = rename.paths[0];
    if (SyncedBetween(calls, copy, 0, rename.began))
        return true;
    const int commit = FirstBeganAfter(calls, rename.ended, [](const TracedCall &call) {
        return IsWal(call) && IsSync(call);
    });
    return WrittenOutBetween(calls, copy, 0, rename.began) &&
           SyncedBetween(calls, QFileInfo(copy).absolutePath(), rename.ended, commit);
}

// New files copied in that were synced whole before their names were given.
QStringList CopiesSyncedWhole(const QList<TracedCall> &calls)
{
    QStringList synced;
    for (const TracedCall &call : calls)
        if (IsRename(call) && call.result == 0 && KindOf(call.paths.value(0)) == TransientKind::Incoming &&
            SyncedBetween(calls, call.paths[0], 0, call.began))
            synced << call.paths[0];
    return synced;
}

// New files copied in under their temporary names that were not on disk before the
// transaction that names them committed (CopySyncedWhenNamed); `named` counts the names given.
QStringList CopiesNamedUnsynced(const QList<TracedCall> &calls, int &named)
{
    QStringList unsynced;
    for (const TracedCall &call : calls) {
        if (!IsRename(call) || call.result != 0 || KindOf(call.paths.value(0)) != TransientKind::Incoming ||
            KindOf(call.paths.value(1)) != TransientKind::IncomingNamed)
            continue;
        ++named;
        if (!CopySyncedWhenNamed(calls, call))
            unsynced << call.paths[0];
    }
    return unsynced;
}

// Names given in the data folder or the removals' marks' folder (a rename or a link to them)
// that a commit's sync came after with no sync of that folder's names between: a power cut
// could keep the commit and lose the name. `named` counts the names given.
QStringList NamesUnsyncedAtCommit(const QList<TracedCall> &calls, int &named)
{
    const auto wal = std::find_if(calls.cbegin(), calls.cend(), IsWal);
    if (wal == calls.cend())
        return {QStringLiteral("no commit was traced")};
    // The data folder, and the removals' marks' folder in it.
    const QString data = QFileInfo(wal->paths[0]).path();
    const QStringList folders{data, data + u'/' + kRemovalMarksFolderName};
    enum class Kind { Name, FolderSync, Commit };
    std::vector<std::tuple<int, Kind, const TracedCall *>> events;
    for (const TracedCall &call : calls) {
        if (call.result < 0)
            continue;
        if ((IsRename(call) || IsLink(call)) && folders.contains(QFileInfo(call.paths.value(1)).path()))
            events.emplace_back(call.began, Kind::Name, &call);
        else if (IsSync(call) && folders.contains(call.paths.value(0)))
            events.emplace_back(call.ended, Kind::FolderSync, &call);
        else if (IsSync(call) && IsWal(call))
            events.emplace_back(call.ended, Kind::Commit, &call);
    }
    std::sort(events.begin(), events.end(),
              [](const auto &a, const auto &b) { return std::get<0>(a) < std::get<0>(b); });
    // By folder: the names given there since its last sync.
    QMap<QString, QStringList> pending;
    QStringList unsynced;
    for (const auto &[line, kind, call] : events) {
        if (kind == Kind::Name) {
            ++named;
            pending[QFileInfo(call->paths.value(1)).path()]
                << QStringLiteral("line %1: %2 %3").arg(line).arg(call->name, call->paths.join(u" -> "));
        } else if (kind == Kind::FolderSync) {
            pending.remove(call->paths.value(0));
        } else {
            for (const QStringList &names : std::as_const(pending))
                unsynced << names;
            pending.clear();
        }
    }
    return unsynced;
}

QStringList SyncfsCalls(const QList<TracedCall> &calls)
{
    QStringList found;
    for (const TracedCall &call : calls)
        if (call.name == u"syncfs")
            found << QStringLiteral("syncfs %1").arg(call.paths.value(0));
    return found;
}

// Why strace cannot trace here; empty when it can.
QString TracingRefusal()
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        return QStringLiteral("strace is not installed");
    QProcess probe;
    probe.start(QStringLiteral("strace"), {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("strace cannot trace here: ") + QString::fromLocal8Bit(probe.readAllStandardError());
    return QString();
}
}

class SyncOrderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aCommitIsOnDiskBeforeWhatDependsOnIt_data();
    void aCommitIsOnDiskBeforeWhatDependsOnIt();
    void aRestoreIsOnDiskBeforeTheOldDataGoes();
    void theOldVersionIsOnDiskBeforeTheNewTakesItsPlace_data();
    void theOldVersionIsOnDiskBeforeTheNewTakesItsPlace();
    void theRepairActsOnlyOnWhatItMadeDurable_data();
    void theRepairActsOnlyOnWhatItMadeDurable();

private:
    // Runs `operation` traced to its end; its trace, or nothing after a failure.
    QList<TracedCall> Traced(KillRecoveryHarness &harness, const KillOperation &operation);
    // The harness on an ext4 of the test's own, mounted with its journal (data=ordered);
    // null where the machine refuses the mount.
    KillRecoveryHarness *OnOrderedJournal();

    std::unique_ptr<KillRecoveryHarness> harness_;
    // Made once, by the first row that needs it; the harness goes before its file system.
    std::unique_ptr<LoopMountedFileSystem> orderedJournal_;
    std::unique_ptr<KillRecoveryHarness> journaledHarness_;
};

void SyncOrderTest::initTestCase()
{
    if (const QString refusal = TracingRefusal(); !refusal.isEmpty())
        QSKIP(qPrintable(refusal));
    harness_ = std::make_unique<KillRecoveryHarness>(kFixtureSize);
    QVERIFY2(harness_->Error().isEmpty(), qPrintable(harness_->Error()));
}

KillRecoveryHarness *SyncOrderTest::OnOrderedJournal()
{
    if (!journaledHarness_) {
        if (!LoopMountedFileSystem::LoopMountsAllowed())
            return nullptr;
        orderedJournal_ = LoopMountedFileSystem::Make(LoopMountedFileSystem::Kind::Ext4);
        orderedJournal_->Mount();
        journaledHarness_ = std::make_unique<KillRecoveryHarness>(kFixtureSize, orderedJournal_->MountPoint());
    }
    return journaledHarness_.get();
}

QList<TracedCall> SyncOrderTest::Traced(KillRecoveryHarness &harness, const KillOperation &operation)
{
    const KillRound round = harness.Run(operation, KillSetting::Traced, -1);
    [&] { QVERIFY2(round.violations.isEmpty(), qPrintable(DescribeViolations(round.violations))); }();
    if (QTest::currentTestFailed())
        return {};
    const QList<TracedCall> calls = ReadTrace(harness.TracePath());
    [&] { QVERIFY2(!calls.isEmpty(), "the trace is empty"); }();
    return calls;
}

void SyncOrderTest::aCommitIsOnDiskBeforeWhatDependsOnIt_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("moreArguments");
    QTest::addColumn<bool>("copiesIn");
    QTest::addColumn<int>("commits");
    QTest::addColumn<bool>("onOrderedJournal");
    const QStringList inBatches{QString::number(kFilesABatch)};
    const int batches = (kImportFiles + kFilesABatch - 1) / kFilesABatch;
    for (const bool journaled : {false, true}) {
        const char *where = journaled ? ", on an ordered journal" : "";
        QTest::addRow("an import in batches%s", where) << "import" << inBatches << true << batches << journaled;
        QTest::addRow("Kelpra's import in batches%s", where)
            << "kelpra-import" << inBatches << true << batches << journaled;
        QTest::addRow("the viewer's Save as a TIFF%s", where)
            << "save-as-tiff" << QStringList() << true << 1 << journaled;
    }
    QTest::newRow("the viewer's Save in place") << "save-in-place" << QStringList() << false << 1 << false;
    QTest::newRow("a scan's next page") << "append-page" << QStringList() << false << 1 << false;
    QTest::newRow("held scans filed") << "file-held" << QStringList() << false << 1 << false;
    QTest::newRow("held items deleted") << "delete-held" << QStringList() << false << 1 << false;
    QTest::newRow("a purge") << "purge" << QStringList() << false << 1 << false;
}

void SyncOrderTest::aCommitIsOnDiskBeforeWhatDependsOnIt()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, moreArguments);
    QFETCH(bool, copiesIn);
    QFETCH(int, commits);
    QFETCH(bool, onOrderedJournal);
    KillRecoveryHarness *harness = harness_.get();
    if (onOrderedJournal) {
        try {
            harness = OnOrderedJournal();
        } catch (const LoopMountedFileSystem::FileSystemStepFailed &failure) {
            QFAIL(failure.what());
        }
        if (!harness)
            QSKIP(LoopMountedFileSystem::kMountRefused);
        QVERIFY2(harness->Error().isEmpty(), qPrintable(harness->Error()));
    }
    const KillOperation *known = harness->Operation(mode);
    QVERIFY(known);
    KillOperation operation = *known;
    operation.arguments << moreArguments;
    const QList<TracedCall> calls = Traced(*harness, operation);
    if (QTest::currentTestFailed())
        return;
    // There the copies are only written out, and what follows checks that way's order.
    if (onOrderedJournal) {
        const QStringList synced = CopiesSyncedWhole(calls);
        QVERIFY2(synced.isEmpty(), qPrintable(QStringLiteral("synced whole on an ordered journal: ") + synced.join(u", ")));
    }

    const CommitOrder order = CommitOrderOf(calls);
    qInfo("%d steps after %d synced commits, %d unsynced", order.steps, order.commits, int(order.unsynced.size()));
    QVERIFY2(order.steps > 0, "no step that depends on a commit was traced");
    QVERIFY2(order.unsynced.isEmpty(), qPrintable(QStringLiteral("before the commit was synced:\n") +
                                                  order.unsynced.mid(0, 5).join(u'\n')));
    QVERIFY2(order.commits >= commits, qPrintable(QStringLiteral("%1 commits seen").arg(order.commits)));
    if (copiesIn) {
        int named = 0;
        const QStringList unsynced = CopiesNamedUnsynced(calls, named);
        QVERIFY2(named > 0, "no new file was named");
        QVERIFY2(unsynced.isEmpty(),
                 qPrintable(QStringLiteral("named, its bytes not on disk by the commit: ") + unsynced.join(u", ")));
    }
    int named = 0;
    const QStringList unsyncedNames = NamesUnsyncedAtCommit(calls, named);
    QVERIFY2(named > 0, "no name was given in the data folder or the marks' folder");
    QVERIFY2(unsyncedNames.isEmpty(), qPrintable(QStringLiteral("committed before the name was synced:\n") +
                                                 unsyncedNames.mid(0, 5).join(u'\n')));
    const QStringList syncfs = SyncfsCalls(calls);
    QVERIFY2(syncfs.isEmpty(), qPrintable(syncfs.join(u", ")));
}

void SyncOrderTest::aRestoreIsOnDiskBeforeTheOldDataGoes()
{
    const KillOperation *restore = harness_->Operation(QStringLiteral("restore"));
    QVERIFY(restore);
    const QList<TracedCall> calls = Traced(*harness_, *restore);
    if (QTest::currentTestFailed())
        return;
    const QStringList syncfs = SyncfsCalls(calls);
    QVERIFY2(syncfs.isEmpty(), qPrintable(syncfs.join(u", ")));

    // The staged data takes the data folder's name in one exchange of the two names.
    const auto exchange = std::find_if(calls.cbegin(), calls.cend(), [](const TracedCall &call) {
        return call.name == u"renameat2" && call.result == 0 && call.flags.contains(QStringLiteral("RENAME_EXCHANGE"));
    });
    QVERIFY2(exchange != calls.cend(), "no exchange of the data folders was traced");
    const QString data = exchange->paths.value(0);
    const QString stage = exchange->paths.value(1);

    // Every unpacked file that is still there at the exchange, synced since its last write.
    QMap<QString, int> lastWrite;
    for (const TracedCall &call : calls) {
        if (call.ended >= exchange->began || call.result < 0 || call.paths.isEmpty() ||
            !call.paths[0].startsWith(stage + u'/'))
            continue;
        if (IsWrite(call))
            lastWrite[call.paths[0]] = call.ended;
        else if (IsUnlink(call))
            lastWrite.remove(call.paths[0]);
    }
    QVERIFY2(!lastWrite.isEmpty(), "no unpacked file was traced");
    int lastOfAll = 0;
    for (auto file = lastWrite.cbegin(); file != lastWrite.cend(); ++file) {
        QVERIFY2(SyncedBetween(calls, file.key(), file.value(), exchange->began),
                 qPrintable(file.key() + QStringLiteral(" not synced before the exchange")));
        lastOfAll = std::max(lastOfAll, file.value());
    }
    QVERIFY2(SyncedBetween(calls, stage, lastOfAll, exchange->began), "the unpacked files' names not synced");

    // Then the old data's files go, under the staging name, only once the exchange is on disk.
    const auto firstRemoval = std::find_if(exchange, calls.cend(), [&](const TracedCall &call) {
        return IsUnlink(call) && call.began > exchange->ended && call.paths.value(0).startsWith(stage + u'/');
    });
    QVERIFY2(firstRemoval != calls.cend(), "no file of the old data was removed");
    QVERIFY2(SyncedBetween(calls, QFileInfo(data).path(), exchange->ended, firstRemoval->began),
             "the old data's files were removed before the exchange was synced");
}

// A file's new version takes its place only once what decides on the old one is on disk:
// the step's id (its bytes and its name) before the old version is kept under a name with
// that id, and that name before the rename. A power cut after the rename still finds both.
void SyncOrderTest::theOldVersionIsOnDiskBeforeTheNewTakesItsPlace_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("the viewer's Save in place") << "save-in-place";
    QTest::newRow("a scan's next page") << "append-page";
}

void SyncOrderTest::theOldVersionIsOnDiskBeforeTheNewTakesItsPlace()
{
    QFETCH(QString, mode);
    const KillOperation *operation = harness_->Operation(mode);
    QVERIFY(operation);
    const QList<TracedCall> calls = Traced(*harness_, *operation);
    if (QTest::currentTestFailed())
        return;

    int steps = 0;
    QStringList unsynced;
    for (const TracedCall &keep : calls) {
        if (!(IsLink(keep) || IsRename(keep)) || keep.result != 0 || KindOf(keep.paths.value(1)) != TransientKind::Kept)
            continue;
        ++steps;
        const QString folder = QFileInfo(keep.paths[1]).path();
        const QString file = ParseTransientName(QFileInfo(keep.paths[1]).fileName()).file;
        const QString begun = folder + u'/' + StepBegunName(file);
        const auto placed = std::find_if(calls.cbegin(), calls.cend(), [&](const TracedCall &call) {
            return IsRename(call) && call.result == 0 && call.began > keep.ended &&
                   call.paths.value(1) == folder + u'/' + file && KindOf(call.paths.value(0)) == TransientKind::Staging;
        });
        if (placed == calls.cend()) {
            unsynced << file + QStringLiteral(": no new version took its place");
            continue;
        }
        if (!SyncedBetween(calls, folder, keep.ended, placed->began))
            unsynced << file + QStringLiteral(": the kept version's name not synced before the rename");
        int lastWrite = -1;
        for (const TracedCall &call : calls)
            if (IsWrite(call) && call.result > 0 && call.paths.value(0) == begun && call.ended < keep.began)
                lastWrite = call.ended;
        if (lastWrite < 0 || !SyncedBetween(calls, begun, lastWrite, keep.began) ||
            !SyncedBetween(calls, folder, lastWrite, keep.began))
            unsynced << file + QStringLiteral(": the step's id not on disk before the old version was kept");
    }
    qInfo("%d steps", steps);
    QVERIFY2(steps > 0, "no old version was kept");
    QVERIFY2(unsynced.isEmpty(), qPrintable(unsynced.mid(0, 5).join(u'\n')));
}

// A writer killed as its commit's sync began leaves that commit written but not on disk. The
// next start's repair reads it: every file step it takes on that ground (a removed file's
// name or mark unlinked, an old version removed) comes after the journal is synced, so a power cut then
// cannot bring back rows without their files.
void SyncOrderTest::theRepairActsOnlyOnWhatItMadeDurable_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("a purge") << "purge";
    QTest::newRow("held items deleted") << "delete-held";
    QTest::newRow("the viewer's Save in place") << "save-in-place";
}

void SyncOrderTest::theRepairActsOnlyOnWhatItMadeDurable()
{
    QFETCH(QString, mode);
    const KillOperation *operation = harness_->Operation(mode);
    QVERIFY(operation);
    const KillRound round = harness_->Run(*operation, KillSetting::KilledAtCommit, -1);
    QVERIFY2(round.killed, "the writer was not killed at its commit");
    QVERIFY2(round.violations.isEmpty(), qPrintable(DescribeViolations(round.violations)));
    const QList<TracedCall> calls = ReadTrace(harness_->TracePath());
    QVERIFY2(!calls.isEmpty(), "the repair's trace is empty");

    const auto firstStep = std::find_if(calls.cbegin(), calls.cend(), [](const TracedCall &call) {
        return call.result == 0 && (IsUnlink(call) || IsRename(call)) &&
               (KindOf(call.paths.value(0)) != TransientKind::None || IsDataFileOrRemovalMark(call.paths.value(0)));
    });
    QVERIFY2(firstStep != calls.cend(), "the repair took no file step");
    const bool walSynced = std::any_of(calls.cbegin(), firstStep, [&](const TracedCall &call) {
        return IsWal(call) && IsSync(call) && call.result == 0 && call.ended < firstStep->began;
    });
    QVERIFY2(walSynced, qPrintable(QStringLiteral("before the journal was synced: %1 %2")
                                       .arg(firstStep->name, firstStep->paths.join(u" -> "))));
}

QTEST_MAIN(SyncOrderTest)
#include "tst_sync_order.moc"
