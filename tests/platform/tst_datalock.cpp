// The data lock between the programs: who may go on while another process holds it, the
// true message of a refusal, a lock file that cannot be opened, and a Vobix's own run lock
// made exclusive for a backup and shared again.
#include "admin/ArchiveFixtures.h"
#include "admin/CutShortRestore.h"
#include "support/ImportFixtures.h"
#include "support/LockHolder.h"
#include "support/TestEnvironment.h"

#include "admin/Backup.h"
#include "admin/Restore.h"
#include "admin/StartupRecovery.h"
#include "core/Database.h"
#include "importer/KelpraStartup.h"
#include "platform/AppFolder.h"
#include "platform/DataLock.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <optional>

Q_DECLARE_METATYPE(LockHolder::As)

namespace {
const QString kKelpraUsesData = QStringLiteral("Kelpra is using the data folder. Please close Kelpra and try again.");
const QString kVobixUsesData =
    QStringLiteral("Another Vobix is using the data folder. Please close it and try again.");

// Whether another process can share the data lock now.
bool SharedTakenElsewhere()
{
    QProcess probe;
    probe.start("flock", {"--shared", "--nonblock", DataLockPath(), "true"});
    return probe.waitForFinished(10000) && probe.exitCode() == 0;
}

// Another program's start clearing up, in `process`: the recovery mark and the data lock
// exclusive, for `seconds` or until the process is killed. True once it holds them.
bool StartRecovering(QProcess &process, int seconds)
{
    process.start("flock", {"--shared", "--no-fork", RecoveryLockPath(), "flock", "--exclusive", "--nonblock",
                            "--no-fork", DataLockPath(), "-c", "echo held; exec sleep " + QString::number(seconds)});
    return process.waitForReadyRead(10000);
}

// The operations that take the data lock, run as the programs run them. Each returns
// whether it went on; a start keeps its lock in `kept` for the caller to look at.
bool RunOperation(const QString &operation, std::unique_ptr<DataLock> &kept)
{
    if (operation == "backup") {
        QString path = AppFolder() + "/Again.vxb";
        return BackupDatabase(path) == BackupOutcome::Succeeded;
    }
    if (operation == "restore") {
        try {
            return RestoreDatabase(DefaultBackupPath()) != RestoreOutcome::Stopped;
        } catch (const ProgramEnded &) {
            return true;
        }
    }
    kept = operation == "Kelpra start" ? Kelpra::HoldDataLock() : HoldDataLockForVobix();
    return kept != nullptr;
}
}

class DataLockTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void anotherProcessHoldingIt_data();
    void anotherProcessHoldingIt();
    void releasedWhenTheHolderGoes();
    void whoElseHoldsTheData_data();
    void whoElseHoldsTheData();
    void runLockMadeExclusiveForABackupAndSharedAgain();
    void anotherVobixProcessKeepsBackupAndRestoreOut();
    void aStartWaitsForAnotherProgramsRecovery();
    void aStartSaysThatItWaitsForAnotherProgramsRecovery();
    void aStartRecoversOnlyWhenNoOtherProgramHoldsTheData_data();
    void aStartRecoversOnlyWhenNoOtherProgramHoldsTheData();

private:
    QTemporaryDir folder_;
};

void DataLockTest::init() { SetAppFolder(folder_.path()); }
void DataLockTest::cleanup() { SetAppFolder(QString()); }

void DataLockTest::anotherProcessHoldingIt_data()
{
    QTest::addColumn<std::optional<LockHolder::As>>("other");
    QTest::addColumn<bool>("sharedTaken");
    QTest::addColumn<bool>("exclusiveTaken");
    QTest::newRow("nobody") << std::optional<LockHolder::As>() << true << true;
    QTest::newRow("Kelpra running (shared)") << std::optional(LockHolder::As::Kelpra) << true << false;
    QTest::newRow("another Vobix running (shared)") << std::optional(LockHolder::As::Vobix) << true << false;
    QTest::newRow("backup running (exclusive)") << std::optional(LockHolder::As::Backup) << false << false;
}

void DataLockTest::anotherProcessHoldingIt()
{
    QFETCH(std::optional<LockHolder::As>, other);
    QFETCH(bool, sharedTaken);
    QFETCH(bool, exclusiveTaken);
    std::optional<LockHolder> holder;
    if (other) {
        holder.emplace(*other);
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
        const LockHolder holder(LockHolder::As::Backup);
        QVERIFY(holder.held);
        QVERIFY(!DataLock(DataLock::Kind::Shared).Held());
    }
    QVERIFY(DataLock(DataLock::Kind::Exclusive).Held());

    auto mine = std::make_unique<DataLock>(DataLock::Kind::Exclusive);
    QVERIFY(mine->Held());
    QVERIFY(!SharedTakenElsewhere());
    mine.reset();
    QVERIFY(SharedTakenElsewhere());
}

void DataLockTest::whoElseHoldsTheData_data()
{
    // `refusal` is the message of a refusal, empty where the operation goes on; "open:"
    // and a file name stand for the message of a lock file that cannot be opened.
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("refusal");
    const QString kelpraWaits =
        QStringLiteral("A backup or restore of the data is in progress. Please import when it has finished.");
    const QString vobixWaits =
        QStringLiteral("A backup or restore of the data is in progress. Please start Vobix when it has finished.");
    const QStringList operations{"backup", "restore", "Kelpra start", "Vobix start"};
    const QList<std::pair<QString, QStringList>> table{
        {"nobody", {"", "", "", ""}},
        {"a Kelpra", {kKelpraUsesData, kKelpraUsesData, "", ""}},
        {"another Vobix", {kVobixUsesData, kVobixUsesData, "", ""}},
        {"a backup", {kVobixUsesData, kVobixUsesData, kelpraWaits, vobixWaits}},
        {"vobix.lock unopenable", {"open:vobix.lock", "open:vobix.lock", "open:vobix.lock", "open:vobix.lock"}},
        {"kelpra.lock unopenable", {"", "", "open:kelpra.lock", ""}},
        {"recovery.lock unopenable", {"", "", "open:recovery.lock", "open:recovery.lock"}},
    };
    for (const auto &[other, refusals] : table)
        for (qsizetype i = 0; i < operations.size(); ++i)
            QTest::addRow("%s, %s", qPrintable(other), qPrintable(operations[i]))
                << other << operations[i] << refusals[i];
}

void DataLockTest::whoElseHoldsTheData()
{
    QFETCH(QString, other);
    QFETCH(QString, operation);
    QFETCH(QString, refusal);
    TestEnvironment env;
    QString archive = DefaultBackupPath();
    QCOMPARE(BackupDatabase(archive), BackupOutcome::Succeeded);
    env.boxes.clear();
    std::optional<LockHolder> holder;
    if (other == "a Kelpra")
        holder.emplace(LockHolder::As::Kelpra);
    else if (other == "another Vobix")
        holder.emplace(LockHolder::As::Vobix);
    else if (other == "a backup")
        holder.emplace(LockHolder::As::Backup);
    if (holder)
        QVERIFY(holder->held);
    // A folder where the lock file should be: open() fails even for root.
    if (other.endsWith(" unopenable")) {
        const QString name = other.section(u' ', 0, 0);
        QFile::remove(env.AppFolder() + u'/' + name);
        QVERIFY(QDir(env.AppFolder()).mkdir(name));
    }
    const QMap<QString, QByteArray> data = FolderContents(env.DataFile(""));

    std::unique_ptr<DataLock> kept;
    const bool wentOn = RunOperation(operation, kept);

    QCOMPARE(wentOn, refusal.isEmpty());
    if (wentOn) {
        QVERIFY2(env.boxes.size() <= 1, qPrintable(env.BoxTexts().join(" | ")));
        if (operation == "backup")
            QCOMPARE(env.BoxTexts(), QStringList{"Backup operation successful."});
        if (operation.endsWith(" start"))
            QVERIFY(DataLockHeldElsewhere());  // held for the run
        return;
    }
    QCOMPARE(env.boxes.size(), 1);
    const QString text = env.boxes[0].text;
    if (refusal.startsWith("open:")) {
        QVERIFY2(text.contains(env.AppFolder() + u'/' + refusal.mid(5)), qPrintable(text));
        QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(EISDIR))), qPrintable(text));
        QVERIFY2(!text.contains("using") && !text.contains("in progress"), qPrintable(text));
        QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
    } else {
        QCOMPARE(text, refusal);
    }
    QCOMPARE(FolderContents(env.DataFile("")), data);
    QVERIFY(!QFileInfo::exists(env.AppFolder() + "/Again.vxb"));
}

void DataLockTest::runLockMadeExclusiveForABackupAndSharedAgain()
{
    TestEnvironment env;
    const std::unique_ptr<DataLock> run = HoldDataLockForVobix();
    QVERIFY(run);
    QVERIFY(SharedTakenElsewhere());
    QVERIFY(DataLockHeldElsewhere());

    QString path = DefaultBackupPath();
    QCOMPARE(BackupDatabase(path), BackupOutcome::Succeeded);
    QVERIFY(ArchiveContents(path).contains("VOBIX.db"));
    // Shared again: another program can start, no other backup can.
    QVERIFY(SharedTakenElsewhere());
    QVERIFY(DataLockHeldElsewhere());

    // Refused while Kelpra runs; the shared lock that the attempt dropped is taken back.
    {
        const LockHolder kelpra;
        QVERIFY(kelpra.held);
        env.boxes.clear();
        QCOMPARE(BackupDatabase(path), BackupOutcome::Stopped);
        // Refused before the overwrite question: nothing to answer for a backup that cannot run.
        QCOMPARE(env.BoxTexts(), QStringList{kKelpraUsesData});
    }
    QVERIFY(DataLockHeldElsewhere());
}

void DataLockTest::anotherVobixProcessKeepsBackupAndRestoreOut()
{
    TestEnvironment env;
    env.LoadSampleFiling();
    QString archive = DefaultBackupPath();
    QCOMPARE(BackupDatabase(archive), BackupOutcome::Succeeded);
    const QByteArray archiveBytes = FolderContents(env.AppFolder()).value("VobixBU.vxb");
    const std::unique_ptr<DataLock> run = HoldDataLockForVobix();
    QVERIFY(run);
    QProcess other;
    other.start(DATA_FOLDER_DRIVER, {"hold", env.AppFolder()});
    QVERIFY(other.waitForReadyRead(10000));
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("held"));
    gcnDB.Execute("UPDATE Cabinet SET Name='Since the backup' WHERE CabinetID='000003'");
    const QMap<QString, QByteArray> data = FolderContents(env.DataFile(""));
    env.boxes.clear();

    QCOMPARE(BackupDatabase(archive), BackupOutcome::Stopped);
    QCOMPARE(RestoreDatabase(archive), RestoreOutcome::Stopped);

    QCOMPARE(env.BoxTexts(), (QStringList{kVobixUsesData, kVobixUsesData}));
    QCOMPARE(FolderContents(env.DataFile("")), data);
    QCOMPARE(FolderContents(env.AppFolder()).value("VobixBU.vxb"), archiveBytes);
    QVERIFY(gcnDB.IsOpen());
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(other.exitCode(), 0);
}

void DataLockTest::aStartWaitsForAnotherProgramsRecovery()
{
    TestEnvironment env(false);
    // Another program's start clearing up for a moment.
    QProcess recovering;
    QVERIFY(StartRecovering(recovering, 1));

    const std::unique_ptr<DataLock> run = HoldDataLockForVobix();

    QVERIFY(run);
    QVERIFY(env.boxes.isEmpty());
    QVERIFY(recovering.waitForFinished(10000));
    QVERIFY(DataLockHeldElsewhere());
}

void DataLockTest::aStartSaysThatItWaitsForAnotherProgramsRecovery()
{
    TestEnvironment env(false);
    // Another program's start clearing up for longer than the test lasts, until the test
    // has seen the waiting start say so.
    QProcess recovering;
    QVERIFY(StartRecovering(recovering, 60));
    QString said;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            const auto *notice = qobject_cast<QLabel *>(window);
            if (notice && notice->isVisible() && said.isEmpty()) {
                said = notice->text();
                recovering.kill();
            }
        }
    });
    look.start(10);

    const std::unique_ptr<DataLock> run = HoldDataLockForVobix();
    look.stop();

    QVERIFY2(said.contains("repair"), qPrintable(said));
    QVERIFY(run);
    QVERIFY(env.boxes.isEmpty());
    // The notice went with the wait.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!window->isVisible());
    QVERIFY(recovering.waitForFinished(10000));
}

void DataLockTest::aStartRecoversOnlyWhenNoOtherProgramHoldsTheData_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<std::optional<LockHolder::As>>("other");
    QTest::addColumn<bool>("recovered");
    for (const QString program : {"Vobix", "Kelpra"}) {
        QTest::addRow("%s, nobody else", qPrintable(program)) << program << std::optional<LockHolder::As>() << true;
        QTest::addRow("%s beside a Kelpra", qPrintable(program))
            << program << std::optional(LockHolder::As::Kelpra) << false;
        QTest::addRow("%s beside a Vobix", qPrintable(program))
            << program << std::optional(LockHolder::As::Vobix) << false;
    }
}

void DataLockTest::aStartRecoversOnlyWhenNoOtherProgramHoldsTheData()
{
    QFETCH(QString, program);
    QFETCH(std::optional<LockHolder::As>, other);
    QFETCH(bool, recovered);
    TestEnvironment env(false);
    // What a restore killed while unpacking leaves: the other program may be the one
    // unpacking it now. The archive holds a file of two megabytes; the kill comes at one.
    env.WriteDataFile("00000001.tif", RandomBytes(2 * 1024 * 1024, 1));
    QString archive = env.AppFolder() + "/VobixBU.vxb";
    ConnectDatabase(gcnDB);
    QCOMPARE(BackupDatabase(archive), BackupOutcome::Succeeded);
    gcnDB.Close();
    env.boxes.clear();
    QVERIFY(RestoreKilledWhileUnpacking(env.AppFolder(), archive, 1024 * 1024));
    QVERIFY(QFileInfo::exists(RestoreStagingFolder()));
    std::optional<LockHolder> holder;
    if (other) {
        holder.emplace(*other);
        QVERIFY(holder->held);
    }

    const std::unique_ptr<DataLock> run = program == "Vobix" ? HoldDataLockForVobix() : Kelpra::HoldDataLock();

    QVERIFY(run);
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(QFileInfo::exists(RestoreStagingFolder()), !recovered);
    // Shared in both cases: another program may start beside it.
    QVERIFY(SharedTakenElsewhere());
}

QTEST_MAIN(DataLockTest)
#include "tst_datalock.moc"
