// What a kill can leave in the data folder while a file comes in or goes, and the start-up
// repair of it: the programs' own leftovers are finished or undone by whether a row names
// the file, and nothing else of the folder is touched.
#include "support/FileLimit.h"
#include "support/ImmutableFile.h"
#include "support/TestEnvironment.h"

#include "admin/StartupRecovery.h"
#include "core/datafolder/DataFileRemoval.h"
#include "core/datafolder/DataFileReplacement.h"
#include "core/datafolder/DataRepair.h"
#include "core/datafolder/IncomingDataFile.h"
#include "core/Database.h"
#include "core/HoldingArea.h"
#include "core/datafolder/TransientNames.h"
#include "core/datafolder/VersionSteps.h"
#include "platform/Connection.h"
#include "platform/DbError.h"
#include "platform/ImageFiles.h"
#include "platform/Transaction.h"
#include "platform/TreeControl.h"
#include "recyclebin/RecycleBin.h"
#include "scanning/ScanFiling.h"
#include "viewer/LoadedDocument.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Files = QMap<QString, QByteArray>;

// Every file of the data folder, hidden ones included, with its bytes, and those of the
// removals' marks' folder under ".vobix-removals/"; the database's own files left out.
Files DataFolderFiles(const TestEnvironment &env)
{
    Files files;
    for (const QString &folder : {QString(), kRemovalMarksFolderName + '/'})
        for (const QString &name : QDir(env.DataFile(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (name.startsWith("VOBIX.db"))
                continue;
            QFile file(env.DataFile(folder + name));
            files.insert(folder + name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
    return files;
}

// The mark that a removal `id` gives `entry` in the marks' folder: a second name, or, where
// links cannot be made, its only one.
enum class MarkBy { Link, Move };
void MarkForRemoval(const TestEnvironment &env, const QString &id, const QString &entry, MarkBy by)
{
    QVERIFY(QDir().mkpath(env.DataFile(kRemovalMarksFolderName)));
    const QString mark = env.DataFile(kRemovalMarksFolderName + '/' + RemovalMarkName(id, entry));
    if (by == MarkBy::Link)
        QCOMPARE(::link(QFile::encodeName(env.DataFile(entry)).constData(), QFile::encodeName(mark).constData()), 0);
    else
        QVERIFY(QFile::rename(env.DataFile(entry), mark));
}

void InsertDocument(const QString &id, const QString &fileName)
{
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName) VALUES ('" + id + "', '000002', 'Doc " +
                  id + "', '" + fileName + "')");
}

// A second name for a file of the data folder, as a filing gives a copy its final name.
void Link(const TestEnvironment &env, const QString &from, const QString &to)
{
    QVERIFY(::link(QFile::encodeName(env.DataFile(from)).constData(), QFile::encodeName(env.DataFile(to)).constData()) ==
            0);
}

// The two versions of the held scan z4.tif: as long as each other, so that only the step's
// record can tell which one stays.
const QByteArray kOldVersion = "old version";
const QByteArray kNewVersion = "new version";
// What a step killed before its commit put in z4.tif's place.
const QByteArray kNeverSaved = "never saved";

// z4.tif held in its old version, its row recording the size.
void HoldZ4(const TestEnvironment &env)
{
    env.WriteDataFile("z4.tif", kOldVersion);
    gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name, FileName, FileSize) VALUES (7, 'Held', 'z4.tif', 11)");
}

void WriteNewVersion(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::NewOnly) && file.write(kNewVersion) == kNewVersion.size());
}

// A step that put z4.tif's new version in place and committed, left as a kill after the
// commit leaves it: its old version still kept, as another program held the write lock
// when the writer would have removed it.
void CommittedStepLeft()
{
    Connection other;
    ConnectDatabase(other);
    DataFileReplacement step(DataFileVersion("z4.tif"), WriteNewVersion);
    step.Synced();
    {
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        step.PutInPlace(transaction);
        transaction.Commit();
    }
    other.BeginTrans();
}

// What a step on z4.tif killed before its commit leaves: its id on disk and the old version
// kept under a name with that id; `inPlace`, the new version, `newVersion`, took the file's
// name too.
void UncommittedStepLeft(const TestEnvironment &env, bool inPlace, const QByteArray &newVersion = kNewVersion)
{
    env.WriteDataFile(StepBegunName("z4.tif"), "k1");
    Link(env, "z4.tif", KeptVersionName("k1", "z4.tif"));
    if (inPlace) {
        QVERIFY(QFile::remove(env.DataFile("z4.tif")));
        env.WriteDataFile("z4.tif", newVersion);
    }
}

// What earlier versions of the programs left of a step on z4.tif: the old version under the
// one name they kept it under, `inPlace` in the file's place, and, unless `recordedSizeOff`
// is empty, a record "device:inode:size:time" of the kept version whose size is off by that
// much, with a device and inode that another mount or a copy of the folder no longer has.
void LegacyStepLeft(const TestEnvironment &env, const QByteArray &inPlace, std::optional<int> recordedSizeOff)
{
    const QString kept = LegacyKeptVersionName("z4.tif");
    Link(env, "z4.tif", kept);
    QVERIFY(QFile::remove(env.DataFile("z4.tif")));
    env.WriteDataFile("z4.tif", inPlace);
    if (!recordedSizeOff)
        return;
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(env.DataFile(kept)).constData(), &status), 0);
    gcnDB.RunPrepared("INSERT INTO ReplacedFile (FileName, Previous) VALUES ('z4.tif', ?)",
                      {QString("%1:%2:%3:%4.%5")
                           .arg(status.st_dev + 1)
                           .arg(status.st_ino + 1)
                           .arg(status.st_size + *recordedSizeOff)
                           .arg(status.st_mtim.tv_sec)
                           .arg(status.st_mtim.tv_nsec)});
}

// A step as earlier versions of the programs left it after their commit: the old version
// under the one name they kept it under, recorded by "device:inode:size:time" with a device
// and inode that another mount or a copy of the folder no longer has.
void LegacyCommittedStepLeft(const TestEnvironment &env)
{
    LegacyStepLeft(env, kNewVersion, 0);
}
// The data folder copied with `cp -a` and used in the original's place: every file has a new
// inode, as after a copy elsewhere, a remount through another device or on a file system
// that makes its inode numbers up.
void CopyDataFolderAnew(const TestEnvironment &env)
{
    const QString data = env.DataFile(""), copy = env.AppFolder() + "/data-copy";
    QCOMPARE(QProcess::execute("cp", {"-a", data, copy}), 0);
    QVERIFY(QDir(data).removeRecursively());
    QVERIFY(QDir().rename(copy, data));
}

// The modification time of every file of the data folder set to one long past, as a copy
// that keeps no times (`cp -r`, a round trip through FAT) or only whole seconds leaves it.
void ForgetTimes(const TestEnvironment &env)
{
    const struct timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const QString &name : DataFolderFiles(env).keys())
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(env.DataFile(name)).constData(), longAgo, AT_SYMLINK_NOFOLLOW),
                 0);
}

qulonglong InodeOf(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// The hidden names of the data folder.
QStringList HiddenNames(const TestEnvironment &env)
{
    return DataFolderFiles(env).keys().filter(QRegularExpression("^\\."));
}

// Settles what a step left on z4.tif as `by` does: the start-up repair; the next writer of
// the file, inside its transaction (which throws when it cannot); or the settle alone that
// the next writer runs before it checks the version it found (a writer that found the file
// as the settle leaves it: one that found it before is refused, the file changed).
void SettleBy(const QString &by)
{
    if (by == "repair") {
        gcnDB.Close();
        RepairDataFiles();
        ConnectDatabase(gcnDB);
        return;
    }
    if (!gcnDB.IsOpen())
        ConnectDatabase(gcnDB);
    Transaction transaction(gcnDB, Transaction::Durability::Durable);
    if (by == "next writer's settle")
        SettleVersionStep(transaction, "z4.tif");
    else
        DataFileVersion("z4.tif").CheckUnchanged(transaction);
    transaction.Commit();
}

// What SettleBy(by) is refused with; empty when it is not.
QString RefusalOf(const QString &by)
{
    try {
        SettleBy(by);
        return QString();
    } catch (const DbError &error) {
        return error.description;
    }
}

// The column "settledBy" of a test's data, with a row for each of `ways` (SettleBy).
void AddSettledByRows(const QStringList &ways)
{
    QTest::addColumn<QString>("settledBy");
    for (const QString &by : ways)
        QTest::addRow("by the %s", qPrintable(by)) << by;
}

QByteArray Content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether `other` takes the write lock at once; it lets go of it again.
bool TakesTheWriteLock(Connection &other) noexcept
{
    try {
        const BriefWriteWait atOnce(other, std::chrono::milliseconds(1));
        other.BeginTrans();
        other.RollbackTrans();
        return true;
    } catch (const DbError &) {
        return false;
    }
}

// Commits `transaction` so that SQLite ends the commit in doubt: it reports a failure, the
// transaction ended without a rollback seen. `held`: the commit is in the journal and its report
// fails after it (the hook SQLite calls then reports an I/O error); else the commit fails, the
// disk full as the journal takes it (the journal must be empty, so that the commit is its first
// write). False when the commit did not end so.
bool CommitEndingInDoubt(Transaction &transaction, bool held)
{
    sqlite3 *const handle = transaction.Database().Handle();
    const int autoCheckpoint = transaction.Database().RunPrepared("PRAGMA wal_autocheckpoint").toInt();
    std::optional<FileSizeLimit> full;
    if (held)
        sqlite3_wal_hook(handle, [](void *, sqlite3 *, const char *, int) { return SQLITE_IOERR; }, nullptr);
    else
        full.emplace(1);
    bool failed = false;
    try {
        transaction.Commit();
    } catch (const DbError &) {
        failed = true;
    }
    full.reset();
    sqlite3_wal_autocheckpoint(handle, autoCheckpoint);
    return failed && !transaction.Database().InTransaction();
}

// A file outside the data folder, to be copied in as an import does.
void WriteSource(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::NewOnly) && file.write("document") == 8);
}

QVariant RecordOfZ4() { return gcnDB.RunPrepared("SELECT Previous FROM ReplacedFile WHERE FileName='z4.tif'"); }

// What the programs themselves leave on z4.tif, in turn: a step that committed kNewVersion,
// whose own settle lost the wait for the write lock; a writer that found the file before that
// step, whose check settles it (its kept version and mark go) and is refused, so that its
// rollback brings the step's record back; then a later step, killed after kNeverSaved took
// the file's name, which kept the saved version. Only the ids in the record and the begun
// mark tell that later step from the committed one.
void StaleRecordBeneathAKilledStep(const TestEnvironment &env)
{
    const DataFileVersion foundBefore("z4.tif");
    CommittedStepLeft();
    {
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        QVERIFY_THROWS_EXCEPTION(DbError, foundBefore.CheckUnchanged(transaction));
    }
    QCOMPARE(HiddenNames(env), QStringList());
    QVERIFY(!RecordOfZ4().isNull());
    UncommittedStepLeft(env, true, kNeverSaved);
}

QImage ScanPage(int shade)
{
    QImage page(64, 48, QImage::Format_Grayscale8);
    page.fill(uchar(shade));
    return page;
}

// How many pages z4.tif holds, read as the viewer reads it; 0 when it is no image.
int PagesOfZ4(const TestEnvironment &env)
{
    int error = 0;
    const std::unique_ptr<ImagePages> pages = ImagePages::Open(env.DataFile("z4.tif"), error);
    return pages ? pages->Count() : 0;
}

// Writes z4.tif as `writer` does, the next program to write it after it was filed anew:
// a scan's next page, the viewer's Save of a page drawn on, a writer that only settles what
// an earlier step left (inside its transaction), or none. The number of pages the file
// should hold afterwards.
int WriteZ4As(const QString &writer, const TestEnvironment &env)
{
    if (writer == "a page added") {
        AppendPageToScan(FiledScan{QString(), 4, "z4.tif"}, ScanPage(200), ImageSaveSettings{});
        return 2;
    }
    if (writer == "the viewer's save") {
        LoadedDocument::Opened opened = LoadedDocument::Open(env.DataFile("z4.tif"));
        if (!opened.pages)
            throw DbError(ErrorNumber::FileIo, QString("z4.tif cannot be read (%1).").arg(opened.error));
        const SaveResult saved = opened.document.Save(opened.pages.get(), {{0, ScanPage(200)}});
        if (saved.error)
            throw DbError(ErrorNumber::FileIo, QString("The save failed: %1 %2").arg(saved.error).arg(saved.reason));
        return 1;
    }
    if (writer == "the next writer")
        SettleBy("next writer");
    return 1;
}

// Takes a file step on the held scan z4.tif or the binned document 00000003 as `step` does,
// to its end; false when it failed (and said so in a box).
bool TakeStep(const QString &step, const TestEnvironment &env)
{
    TreeControl tree;
    if (step == "the held scan deleted")
        return DeleteOnHoldDocument("4OH", tree);
    if (step == "the binned document purged") {
        const bool purged = PurgeDocument("00000003OR", tree);
        FinishDataFileRemovals();
        return purged;
    }
    try {
        const int pages = WriteZ4As(step, env);
        return PagesOfZ4(env) == pages;
    } catch (const DbError &error) {
        qWarning("%s", qPrintable(error.description));
        return false;
    }
}
}

class DataRepairTest : public QObject {
    Q_OBJECT
private slots:
    void leftoversOfAKill_data();
    void leftoversOfAKill();
    void withoutTheDatabaseOnlyTheUnnamedCopiesGo();
    void aStartClearsTheWorkFilesOfAKilledScan();
    void aStartClearsTheFileAKilledProgramStaged();
    void versionStepsSettledByTheirRecord_data();
    void versionStepsSettledByTheirRecord();
    void aSavedVersionSurvivesACopyOfTheFolder_data();
    void aSavedVersionSurvivesACopyOfTheFolder();
    void aRecordGoesOnlyWithItsKeptVersion_data();
    void aRecordGoesOnlyWithItsKeptVersion();
    void aStepRolledBackIsUndoneBeforeTheLockGoes_data();
    void aStepRolledBackIsUndoneBeforeTheLockGoes();
    void aRemovalWithdrawsItsMarksOnlyAfterARollback_data();
    void aRemovalWithdrawsItsMarksOnlyAfterARollback();
    void aCommitInDoubtIsDecidedByTheDatabaseAtOnce_data();
    void aCommitInDoubtIsDecidedByTheDatabaseAtOnce();
    void aFileRewrittenInPlaceWithinTheSecondIsNeverOverwritten();
    void aNewFileOfADeletedFilesNameKeepsItsBytes_data();
    void aNewFileOfADeletedFilesNameKeepsItsBytes();
    void aNewFileFindsTheNameTakenAndLeavesItsStep_data();
    void aNewFileFindsTheNameTakenAndLeavesItsStep();
    void anOlderDatabaseTakesEveryFileStep_data();
    void anOlderDatabaseTakesEveryFileStep();
    void aStaleRecordCommitsNoLaterStep_data();
    void aStaleRecordCommitsNoLaterStep();
    void aDeletionTakesALaterStepsKeptVersion();
    void aStepWhosePutBackFailsKeepsItsMark_data();
    void aStepWhosePutBackFailsKeepsItsMark();
    void aLegacyStepIsDecidedByWhatACopyKeeps_data();
    void aLegacyStepIsDecidedByWhatACopyKeeps();
    void aLegacyKeptVersionNeverComesOverANewFileOfItsName_data();
    void aLegacyKeptVersionNeverComesOverANewFileOfItsName();
};

void DataRepairTest::leftoversOfAKill_data()
{
    // Each step: "file NAME" writes a file holding its name, "link FROM TO" gives it a second
    // name, "row NAME" inserts a document row that names NAME, "held NAME" a held item's row,
    // "bin NAME" a recycle-bin row, "mark ID NAME" a removal's mark of it in the marks'
    // folder, "moved ID NAME" the same where links cannot be made.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");  // the files of the data folder afterwards
    QTest::newRow("a copy killed before its transaction")
        << QStringList{"file .vobix-incoming-a1"} << QStringList{};
    QTest::newRow("a copy killed as it took the name it records")
        << QStringList{"file .vobix-incoming-a1-00000009.pdf"} << QStringList{};
    QTest::newRow("a copy named in a transaction that never committed")
        << QStringList{"file .vobix-incoming-a1-00000009.pdf", "link .vobix-incoming-a1-00000009.pdf 00000009.pdf"}
        << QStringList{};
    QTest::newRow("a copy whose row was committed")
        << QStringList{"file .vobix-incoming-a1-00000009.pdf", "link .vobix-incoming-a1-00000009.pdf 00000009.pdf",
                       "row 00000009.pdf"}
        << QStringList{"00000009.pdf"};
    QTest::newRow("a name the copy never took is another's file")
        << QStringList{"file .vobix-incoming-a1-00000009.pdf", "file 00000009.pdf"} << QStringList{"00000009.pdf"};
    QTest::newRow("a held scan filed, its row committed")
        << QStringList{"file z7.tif", "link z7.tif .vobix-incoming-b2-00000010.tif",
                       "link .vobix-incoming-b2-00000010.tif 00000010.tif", "row 00000010.tif"}
        << QStringList{"00000010.tif", "z7.tif"};
    // Links of the user's own to a held scan are no names the filing gave.
    QTest::newRow("a held scan's filing cut short beside the user's link to it")
        << QStringList{"file z7.tif", "held z7.tif", "link z7.tif my-copy-of-scan.tif",
                       "link z7.tif .vobix-incoming-b2-00000010.tif", "link .vobix-incoming-b2-00000010.tif 00000010.tif"}
        << QStringList{"my-copy-of-scan.tif", "z7.tif"};
    QTest::newRow("a held scan's copy killed before its name")
        << QStringList{"file z7.tif", "held z7.tif", "link z7.tif my-copy-of-scan.tif", "link z7.tif .vobix-incoming-c3"}
        << QStringList{"my-copy-of-scan.tif", "z7.tif"};
    // Where links cannot be made the copy moves to its name, recorded with its size first.
    QTest::newRow("a move to a name that never committed")
        << QStringList{"file 00000011.pdf", "naming d4 00000011.pdf"} << QStringList{};
    QTest::newRow("a move whose row was committed")
        << QStringList{"file 00000011.pdf", "naming d4 00000011.pdf", "row 00000011.pdf"} << QStringList{"00000011.pdf"};
    QTest::newRow("a move recorded but not made, the name another's file since")
        << QStringList{"file .vobix-incoming-d4-00000011.pdf", "naming d4 00000011.pdf", "file 00000011.pdf"}
        << QStringList{"00000011.pdf"};
    QTest::newRow("a save's temporary") << QStringList{"file .vobix-save-Ab12Cd"} << QStringList{};
    QTest::newRow("a new file staged before its copy") << QStringList{"file .vobix-staging-a1.tif"} << QStringList{};
    QTest::newRow("a purge killed before its commit")
        << QStringList{"file .vobix-removing-00000003.pdf", "bin 00000003.pdf"} << QStringList{"00000003.pdf"};
    QTest::newRow("a held item's deletion killed before its commit")
        << QStringList{"file .vobix-removing-z4.jpg", "held z4.jpg"} << QStringList{"z4.jpg"};
    QTest::newRow("a purge killed after its commit") << QStringList{"file .vobix-removing-00000003.pdf"}
                                                     << QStringList{};
    QTest::newRow("a purged file whose name a new document took since")
        << QStringList{"file .vobix-removing-00000003.pdf", "file 00000003.pdf", "row 00000003.pdf"}
        << QStringList{"00000003.pdf"};
    QTest::newRow("a name that differs only in case is another file")
        << QStringList{"file .vobix-removing-00000003.PDF", "row 00000003.pdf"} << QStringList{};
    QTest::newRow("a purge killed before its commit, marked apart")
        << QStringList{"file 00000003.pdf", "bin 00000003.pdf", "mark a1 00000003.pdf"} << QStringList{"00000003.pdf"};
    QTest::newRow("a held item's deletion killed before its commit, marked apart")
        << QStringList{"file z4.jpg", "held z4.jpg", "mark a1 z4.jpg"} << QStringList{"z4.jpg"};
    QTest::newRow("a purge killed after its commit, marked apart")
        << QStringList{"file 00000003.pdf", "mark a1 00000003.pdf"} << QStringList{};
    QTest::newRow("a purge killed before its commit, moved apart")
        << QStringList{"file 00000003.pdf", "bin 00000003.pdf", "moved a1 00000003.pdf"} << QStringList{"00000003.pdf"};
    QTest::newRow("a purge killed after its commit, moved apart")
        << QStringList{"file 00000003.pdf", "moved a1 00000003.pdf"} << QStringList{};
    // The mark holds the purged file; the name is a new file's, named by no row yet or by one.
    QTest::newRow("a purged file's name another file took since")
        << QStringList{"file 00000003.pdf", "moved a1 00000003.pdf", "file 00000003.pdf"} << QStringList{"00000003.pdf"};
    QTest::newRow("a purged file's name a new document took since")
        << QStringList{"file 00000003.pdf", "moved a1 00000003.pdf", "file 00000003.pdf", "row 00000003.pdf"}
        << QStringList{"00000003.pdf"};
    QTest::newRow("two programs' marks of one file")
        << QStringList{"file 00000003.pdf", "mark a1 00000003.pdf", "mark b2 00000003.pdf"} << QStringList{};
    QTest::newRow("what the programs did not make stays")
        << QStringList{"file 00000050.txt", "file .hidden notes", "file .vobix"}
        << QStringList{"00000050.txt", ".hidden notes", ".vobix"};
}

void DataRepairTest::leftoversOfAKill()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    Files contents;
    for (const QString &step : steps) {
        const QString action = step.section(' ', 0, 0), argument = step.section(' ', 1);
        if (action == "file") {
            env.WriteDataFile(argument, argument.toUtf8());
            contents.insert(argument, argument.toUtf8());
        } else if (action == "naming") {
            const QString id = argument.section(' ', 0, 0), file = argument.section(' ', 1);
            // The size of the copy: its temporary where it was not moved yet.
            const QString temporary = ".vobix-incoming-" + id + "-" + file;
            const QByteArray size = QByteArray::number(contents.value(contents.contains(temporary) ? temporary : file).size());
            env.WriteDataFile(".vobix-naming-" + id + "-" + file, size);
        } else if (action == "mark" || action == "moved") {
            MarkForRemoval(env, argument.section(' ', 0, 0), argument.section(' ', 1),
                           action == "mark" ? MarkBy::Link : MarkBy::Move);
        } else if (action == "link") {
            Link(env, argument.section(' ', 0, 0), argument.section(' ', 1));
            contents.insert(argument.section(' ', 1), contents.value(argument.section(' ', 0, 0)));
        } else if (action == "row") {
            InsertDocument("0000000" + QString::number(9 - contents.size()), argument);
        } else if (action == "held") {
            gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name, FileName) VALUES (7, 'Held', '" + argument + "')");
        } else {
            gcnDB.Execute("INSERT INTO DelDoc (DocumentID, FolderID, Name, FileName) VALUES ('00000003', '000002', "
                          "'Binned', '" + argument + "')");
        }
    }
    // The repair runs before the program opens its connection.
    gcnDB.Close();
    RepairDataFiles();

    Files wanted;
    for (const QString &name : expected)
        wanted.insert(name, contents.contains(name) ? contents.value(name)
                                                    : contents.value(LegacyRemovalMarkOf(name)));
    QCOMPARE(DataFolderFiles(env), wanted);
}

void DataRepairTest::withoutTheDatabaseOnlyTheUnnamedCopiesGo()
{
    TestEnvironment env;
    env.WriteDataFile(".vobix-incoming-a1", "never named");
    env.WriteDataFile(".vobix-incoming-b2-00000009.pdf", "named");
    Link(env, ".vobix-incoming-b2-00000009.pdf", "00000009.pdf");
    env.WriteDataFile(".vobix-removing-00000003.pdf", "marked");
    env.WriteDataFile("00000004.pdf", "marked apart");
    MarkForRemoval(env, "c3", "00000004.pdf", MarkBy::Link);
    gcnDB.Close();
    // A database that cannot be read: nothing that a row might name can be judged.
    env.WriteDataFile("VOBIX.db", "damaged");

    QVERIFY_THROWS_EXCEPTION(DbError, RepairDataFiles());

    QCOMPARE(DataFolderFiles(env).keys(),
             (QStringList{".vobix-incoming-b2-00000009.pdf", ".vobix-removals/c3-00000004.pdf",
                          ".vobix-removing-00000003.pdf", "00000004.pdf", "00000009.pdf"}));
}

void DataRepairTest::aStartClearsTheWorkFilesOfAKilledScan()
{
    TestEnvironment env;
    env.WriteDataFile("zmulti1.tif", "pages of a scan cut short");
    env.WriteDataFile("zmulti2.tif", "its second work file");
    env.WriteDataFile("z1.tif", "a held scan");
    gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name, FileName) VALUES (1, 'Held', 'z1.tif')");
    gcnDB.Close();

    RecoverDataFolder();

    QCOMPARE(DataFolderFiles(env), (Files{{"z1.tif", "a held scan"}}));
}

void DataRepairTest::aStartClearsTheFileAKilledProgramStaged()
{
    // A save as TIFF, a scan or a web page killed while its new file is written: nothing of
    // it may stay, neither in the data folder after the next start nor in the killed
    // program's temporary folder, where no start would ever look.
    TestEnvironment env;
    gcnDB.Close();
    QTemporaryDir temporaryFolder;
    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", temporaryFolder.path());
    driver.setProcessEnvironment(environment);
    driver.start(DATA_FOLDER_DRIVER, {"stage", env.AppFolder()});
    QByteArray output;
    const QDeadlineTimer deadline(60000);
    while (!(output.contains("staged ") && output.endsWith('\n')) && !deadline.hasExpired() &&
           driver.state() != QProcess::NotRunning) {
        driver.waitForReadyRead(int(deadline.remainingTime()));
        output += driver.readAllStandardOutput();
    }
    QVERIFY2(output.contains("staged "), driver.readAllStandardError().constData());
    const QString staged = QString::fromLocal8Bit(output.mid(output.indexOf("staged ") + 7).trimmed());
    QVERIFY(QFile::exists(staged));
    driver.kill();
    QVERIFY(driver.waitForFinished(10000));

    const std::unique_ptr<DataLock> start = HoldDataLockForVobix();
    QVERIFY(start);
    QVERIFY2(!QFile::exists(staged), qPrintable(staged));
    QCOMPARE(QDir(temporaryFolder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(DataFolderFiles(env), Files());
}

// What a step that puts a file's new version in place leaves at a kill, settled by the
// step's record in the database and never by the files' sizes at the repair. A deletion of
// the held item takes what a committed step kept with its commit; what a step that never
// committed kept is the repair's, which removes it, as no row names the file any more.
void DataRepairTest::versionStepsSettledByTheirRecord_data()
{
    // "committed" a real step whose commit held, "kept" the old version kept beside the new
    // one with no record (killed before its commit), "linked" kept but the new version not
    // in its place yet, "marked" a committed step's file, kept version and begun mark all
    // marked by a deletion killed before its commit, as earlier versions marked them, and
    // "marked apart" the same marked in the marks' folder.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("settledBy");
    QTest::addColumn<QByteArray>("expected");  // z4.tif's bytes after the repair
    for (const QString &by : {QStringLiteral("repair"), QStringLiteral("deletion")}) {
        QTest::addRow("committed, settled by the %s", qPrintable(by)) << "committed" << by << kNewVersion;
        QTest::addRow("killed before its commit, settled by the %s", qPrintable(by)) << "kept" << by << kOldVersion;
        QTest::addRow("killed before the new version took its place, settled by the %s", qPrintable(by))
            << "linked" << by << kOldVersion;
    }
    QTest::newRow("a deletion killed before its commit, settled by the repair") << "marked" << "repair" << kNewVersion;
    QTest::newRow("a deletion killed before its commit, marked apart, settled by the repair")
        << "marked apart" << "repair" << kNewVersion;
}

void DataRepairTest::versionStepsSettledByTheirRecord()
{
    QFETCH(QString, left);
    QFETCH(QString, settledBy);
    QFETCH(QByteArray, expected);
    TestEnvironment env;
    env.WriteDataFile("z4.tif", kOldVersion);
    gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name, FileName) VALUES (7, 'Held', 'z4.tif')");
    if (left == "committed" || left.startsWith("marked"))
        CommittedStepLeft();
    else
        UncommittedStepLeft(env, left == "kept");
    const QStringList leftByStep = HiddenNames(env);
    QCOMPARE(leftByStep.size(), 2);
    if (left == "marked")
        for (const QString &name : leftByStep + QStringList{"z4.tif"})
            QVERIFY(QFile::rename(env.DataFile(name), env.DataFile(LegacyRemovalMarkOf(name))));
    if (left == "marked apart")
        for (const QString &name : leftByStep + QStringList{"z4.tif"})
            MarkForRemoval(env, "d4", name, MarkBy::Link);

    if (settledBy == "repair") {
        gcnDB.Close();
        RepairDataFiles();
        QCOMPARE(DataFolderFiles(env), (Files{{"z4.tif", expected}}));
        ConnectDatabase(gcnDB);
        QVERIFY(RecordOfZ4().isNull());
        return;
    }
    {
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        gcnDB.Execute("DELETE FROM OnHold WHERE SeqNum=7");
        DataFileRemoval removal(transaction);
        QVERIFY(removal.Mark("z4.tif"));
        removal.Commit();
    }
    QCOMPARE(HiddenNames(env), left == "committed" ? QStringList() : leftByStep);
    gcnDB.Close();
    RepairDataFiles();
    QCOMPARE(DataFolderFiles(env), Files{});
}

// A committed step whose kept version stayed (its removal lost the wait for the write
// lock, or a kill came first), then the data folder copied and used in its place: every
// inode differs, yet the next writer and the repair keep the saved version. So too for a
// step as earlier versions recorded it.
void DataRepairTest::aSavedVersionSurvivesACopyOfTheFolder_data()
{
    QTest::addColumn<bool>("legacy");
    QTest::addColumn<QString>("settledBy");
    for (const bool legacy : {false, true})
        for (const char *by : {"repair", "next writer"})
            QTest::addRow("%s, settled by the %s", legacy ? "as earlier versions kept it" : "a step", by)
                << legacy << QString(by);
}

void DataRepairTest::aSavedVersionSurvivesACopyOfTheFolder()
{
    QFETCH(bool, legacy);
    QFETCH(QString, settledBy);
    TestEnvironment env;
    HoldZ4(env);
    if (legacy)
        LegacyCommittedStepLeft(env);
    else
        CommittedStepLeft();
    const QStringList kept = HiddenNames(env);
    QVERIFY2(!kept.isEmpty(), "the step kept nothing");
    const qulonglong inodeBefore = InodeOf(env.DataFile(kept[0]));
    gcnDB.Close();

    CopyDataFolderAnew(env);
    QVERIFY(InodeOf(env.DataFile(kept[0])) != inodeBefore);
    QCOMPARE(RefusalOf(settledBy), QString());

    QCOMPARE(DataFolderFiles(env), (Files{{"z4.tif", kNewVersion}}));
    QVERIFY(RecordOfZ4().isNull());
}

// The kept version of a committed step cannot be removed for a while (an immutable file
// stands for a read-only folder, which does not stop root): its record stays with it, and
// the next writer is refused with the reason. Once it can go, the saved version stays.
void DataRepairTest::aRecordGoesOnlyWithItsKeptVersion_data()
{
    AddSettledByRows({"repair", "next writer"});
}

void DataRepairTest::aRecordGoesOnlyWithItsKeptVersion()
{
    QFETCH(QString, settledBy);
    TestEnvironment env;
    HoldZ4(env);
    CommittedStepLeft();
    const QStringList leftByStep = HiddenNames(env);
    const QStringList kept = leftByStep.filter(QRegularExpression("^\\.vobix-kept-"));
    QCOMPARE(kept.size(), 1);
    {
        const ImmutableFile stuck(env.DataFile(kept[0]));
        QVERIFY(stuck.set);
        // The repair leaves it for the next start; the writer does not go on.
        QCOMPARE(RefusalOf(settledBy), settledBy == "repair" ? QString()
                                                             : "The earlier version of z4.tif that an unfinished save "
                                                               "kept cannot be removed (Operation not permitted).");
        QCOMPARE(HiddenNames(env), leftByStep);
        QVERIFY(!RecordOfZ4().isNull());
    }
    gcnDB.Close();
    RepairDataFiles();

    QCOMPARE(DataFolderFiles(env), (Files{{"z4.tif", kNewVersion}}));
}

// A step rolled back after its new version took the file's place (a statement after it
// refused, a commit that failed before it began): the old version is back in its place
// before the write lock goes, so the next program to take the lock finds the old file.
void DataRepairTest::aStepRolledBackIsUndoneBeforeTheLockGoes_data()
{
    QTest::addColumn<bool>("failedCommit");
    QTest::newRow("a statement after it refused") << false;
    QTest::newRow("its commit failed") << true;
}

void DataRepairTest::aStepRolledBackIsUndoneBeforeTheLockGoes()
{
    QFETCH(bool, failedCommit);
    TestEnvironment env;
    env.WriteDataFile("z4.tif", kOldVersion);
    Connection other;
    ConnectDatabase(other);
    bool lockFreeAtUndo = true;
    QByteArray bytesAtUndo;
    {
        DataFileReplacement step(DataFileVersion("z4.tif"), WriteNewVersion);
        step.Synced();
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        // Given before the step's own, it runs after it: the last thing before the rollback.
        transaction.UndoOnRollback([&] {
            lockFreeAtUndo = TakesTheWriteLock(other);
            bytesAtUndo = Content(env.DataFile("z4.tif"));
        });
        step.PutInPlace(transaction);
        QCOMPARE(Content(env.DataFile("z4.tif")), kNewVersion);
        if (failedCommit) {
            // The commit cannot open the data folder to sync its names.
            const NoNewOpenFiles noFolder;
            QVERIFY(noFolder.set);
            QVERIFY_THROWS_EXCEPTION(DbError, transaction.Commit());
        }
    }
    QVERIFY2(!lockFreeAtUndo, "the write lock was let go before the step was undone");
    QCOMPARE(bytesAtUndo, kOldVersion);
    QCOMPARE(DataFolderFiles(env), (Files{{"z4.tif", kOldVersion}}));
    QVERIFY(RecordOfZ4().isNull());
}

// The marks of a removal whose transaction was rolled back go back under their names while
// it still holds the write lock. A commit that SQLite itself ended in doubt (the disk full
// as the journal took it) leaves them: whether the rows are there decides at the repair.
void DataRepairTest::aRemovalWithdrawsItsMarksOnlyAfterARollback_data()
{
    QTest::addColumn<bool>("inDoubt");
    QTest::newRow("rolled back") << false;
    QTest::newRow("a commit in doubt") << true;
}

void DataRepairTest::aRemovalWithdrawsItsMarksOnlyAfterARollback()
{
    QFETCH(bool, inDoubt);
    TestEnvironment env;
    env.WriteDataFile("00000003.pdf", "binned");
    gcnDB.Execute("INSERT INTO DelDoc (DocumentID, FolderID, Name, FileName) VALUES ('00000003', '000002', 'Binned', "
                  "'00000003.pdf')");
    // The journal starts afresh, so that the commit is its first write.
    gcnDB.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    bool commitFailed = false;
    {
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        DataFileRemoval removal(transaction);
        gcnDB.Execute("DELETE FROM DelDoc WHERE DocumentID='00000003'");
        QVERIFY(removal.Mark("00000003.pdf"));
        if (inDoubt) {
            const FileSizeLimit full(1);
            try {
                removal.Commit();
            } catch (const DbError &) {
                commitFailed = true;
            }
            QVERIFY2(!gcnDB.InTransaction(), "SQLite did not end the transaction");
        }
    }
    QCOMPARE(commitFailed, inDoubt);
    // The file keeps its name either way; only a commit in doubt leaves its mark.
    const QStringList names = DataFolderFiles(env).keys();
    QCOMPARE(names.size(), inDoubt ? 2 : 1);
    QVERIFY(names.contains("00000003.pdf"));
    if (inDoubt)
        QCOMPARE(ParseRemovalMark(names[0].section('/', 1)).file, QString("00000003.pdf"));

    gcnDB.Close();
    RepairDataFiles();
    QCOMPARE(DataFolderFiles(env), (Files{{"00000003.pdf", "binned"}}));
}

// A commit that SQLite ended in doubt, as a full disk refused its journal or after it held:
// the database decides at once, before any repair, what stays in the data folder. A save's
// new version stays exactly where its record is there, with no hidden name left beside it; a
// new file keeps its name exactly where its row is there.
void DataRepairTest::aCommitInDoubtIsDecidedByTheDatabaseAtOnce_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("held");
    QTest::addColumn<Files>("expected");
    QTest::newRow("a save, its commit failed") << "save" << false << Files{{"z4.tif", kOldVersion}};
    QTest::newRow("a save, its commit held") << "save" << true << Files{{"z4.tif", kNewVersion}};
    QTest::newRow("a new file, its commit failed") << "new file" << false << Files{};
    QTest::newRow("a new file, its commit held") << "new file" << true << Files{{"00000009.pdf", "document"}};
}

void DataRepairTest::aCommitInDoubtIsDecidedByTheDatabaseAtOnce()
{
    QFETCH(QString, step);
    QFETCH(bool, held);
    QFETCH(Files, expected);
    TestEnvironment env;
    const QString source = env.AppFolder() + "/source.pdf";
    if (step == "save")
        HoldZ4(env);
    else
        WriteSource(source);
    // The journal starts afresh, so that the commit is its first write.
    gcnDB.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    {
        std::optional<DataFileReplacement> save;
        std::unique_ptr<IncomingDataFile> incoming;
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        if (step == "save") {
            save.emplace(DataFileVersion("z4.tif"), WriteNewVersion);
            save->Synced();
            save->PutInPlace(transaction);
        } else {
            incoming = IncomingDataFile::CopyOf(source);
            incoming->GiveName("00000009.pdf", transaction);
            InsertDocument("00000009", "00000009.pdf");
        }
        QVERIFY2(CommitEndingInDoubt(transaction, held), "the commit did not end in doubt");
    }

    QCOMPARE(DataFolderFiles(env), expected);
    QCOMPARE(FirstValue("SELECT count(*) FROM ReplacedFile"), QString("0"));
}

// Another program rewrites z4.tif in place between the load and the save: the same file, as
// long as before, its time within the same second. Only the nanoseconds tell, and the save is
// refused rather than lose the other program's version.
void DataRepairTest::aFileRewrittenInPlaceWithinTheSecondIsNeverOverwritten()
{
    TestEnvironment env;
    HoldZ4(env);
    const QByteArray path = QFile::encodeName(env.DataFile("z4.tif"));
    struct stat loaded {};
    QCOMPARE(::lstat(path.constData(), &loaded), 0);
    const DataFileVersion found("z4.tif");
    const QByteArray othersVersion = "other write";
    QCOMPARE(othersVersion.size(), kOldVersion.size());
    {
        QFile file(env.DataFile("z4.tif"));
        QVERIFY(file.open(QIODevice::ReadWrite) && file.write(othersVersion) == othersVersion.size());
    }
    const struct timespec sameSecond[2] = {{0, UTIME_OMIT},
                                           {loaded.st_mtim.tv_sec, (loaded.st_mtim.tv_nsec + 1) % 1000000000}};
    QCOMPARE(::utimensat(AT_FDCWD, path.constData(), sameSecond, AT_SYMLINK_NOFOLLOW), 0);
    struct stat rewritten {};
    QCOMPARE(::lstat(path.constData(), &rewritten), 0);
    QCOMPARE(rewritten.st_ino, loaded.st_ino);
    QCOMPARE(rewritten.st_size, loaded.st_size);
    QCOMPARE(rewritten.st_mtim.tv_sec, loaded.st_mtim.tv_sec);
    QVERIFY2(rewritten.st_mtim.tv_nsec != loaded.st_mtim.tv_nsec, "the file system keeps no nanoseconds");

    QString refusal;
    {
        DataFileReplacement save(found, WriteNewVersion);
        save.Synced();
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        try {
            save.PutInPlace(transaction);
            transaction.Commit();
        } catch (const DbError &error) {
            refusal = error.description;
        }
    }

    QCOMPARE(refusal, QString("z4.tif was changed by another program since it was read here."));
    QCOMPARE(DataFolderFiles(env), (Files{{"z4.tif", othersVersion}}));
}

// A held scan whose step was killed before its commit, deleted before any repair ran (its
// removal takes only the file, as no record names the step), then a new scan held under the
// same number and so the same name: the old kept version never comes over the new file, not
// when the next program writes it, nor at the repair after that.
void DataRepairTest::aNewFileOfADeletedFilesNameKeepsItsBytes_data()
{
    QTest::addColumn<bool>("inPlace");  // the killed step's new version had taken the name
    QTest::addColumn<QString>("writer");
    for (const bool inPlace : {true, false})
        for (const char *writer : {"a page added", "the viewer's save", "the next writer", "no writer"})
            QTest::addRow("killed %s, then %s", inPlace ? "before its commit" : "before its new version took the name",
                          writer)
                << inPlace << QString(writer);
}

void DataRepairTest::aNewFileOfADeletedFilesNameKeepsItsBytes()
{
    QFETCH(bool, inPlace);
    QFETCH(QString, writer);
    TestEnvironment env;
    env.WriteDataFile("z3.tif", "held before");
    env.WriteDataFile("z4.tif", kOldVersion);
    // The last held number goes with the deletion, so the next scan is given it again.
    gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name, FileName, FileType, FileSize) VALUES "
                  "(3, 'Unknown3', 'z3.tif', 3, 11), (4, 'Unknown4', 'z4.tif', 3, 11)");
    UncommittedStepLeft(env, inPlace);
    const QStringList leftByStep = HiddenNames(env);
    QCOMPARE(leftByStep.size(), 2);
    TreeControl browseTree;
    QVERIFY(DeleteOnHoldDocument("4OH", browseTree));
    QCOMPARE(env.notices, QStringList{"Successfully deleted the document."});
    QCOMPARE(HiddenNames(env), leftByStep);

    const HeldImage held = FileHeldImage({ScanPage(100)}, ".tif", ImageSaveSettings{});
    QCOMPARE(held.fileName, QString("z4.tif"));
    int pages = 0;
    try {
        pages = WriteZ4As(writer, env);
    } catch (const DbError &error) {
        QFAIL(qPrintable(error.description));
    }
    const QByteArray written = Content(env.DataFile("z4.tif"));
    QCOMPARE(PagesOfZ4(env), pages);
    gcnDB.Close();
    RepairDataFiles();

    QCOMPARE(DataFolderFiles(env), (Files{{"z3.tif", "held before"}, {"z4.tif", written}}));
}

// A name a new scan is given whose file is still there, or still named by a row, keeps what a
// killed step left on it: where links cannot be made the step took the file away to its kept
// name, and that old version comes back rather than going; a file in place keeps its step for
// its own next writer. The new scan takes the next free name.
void DataRepairTest::aNewFileFindsTheNameTakenAndLeavesItsStep_data()
{
    QTest::addColumn<bool>("rowNamesIt");  // else z4.tif is a stray file of no row
    QTest::newRow("a row names the file the step moved away") << true;
    QTest::newRow("a stray file in place beside its step") << false;
}

void DataRepairTest::aNewFileFindsTheNameTakenAndLeavesItsStep()
{
    QFETCH(bool, rowNamesIt);
    TestEnvironment env;
    env.WriteDataFile("z4.tif", kOldVersion);
    gcnDB.RunPrepared("INSERT INTO OnHold (SeqNum, Name, FileName, FileType, FileSize) VALUES (3, 'Unknown3', ?, 3, 11)",
                      {rowNamesIt ? "z4.tif" : "z3.tif"});
    UncommittedStepLeft(env, false);
    if (rowNamesIt)
        QVERIFY(QFile::remove(env.DataFile("z4.tif")));
    const QStringList leftByStep = HiddenNames(env);

    const HeldImage held = FileHeldImage({ScanPage(100)}, ".tif", ImageSaveSettings{});

    QCOMPARE(held.fileName, QString("z5.tif"));
    QCOMPARE(Content(env.DataFile("z4.tif")), kOldVersion);
    QCOMPARE(HiddenNames(env), rowNamesIt ? QStringList() : leftByStep);
}

// A database made by an earlier version, before the version steps had a table of their own:
// opened by the program, it takes every step that records, reads or clears one, as a
// database of today does.
void DataRepairTest::anOlderDatabaseTakesEveryFileStep_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("filesAfter");
    const QStringList all{"00000003.pdf", "z3.tif", "z4.tif"};
    QTest::newRow("a page added") << "a page added" << all;
    QTest::newRow("the viewer's save") << "the viewer's save" << all;
    QTest::newRow("the held scan deleted") << "the held scan deleted" << QStringList{"00000003.pdf", "z3.tif"};
    QTest::newRow("the binned document purged") << "the binned document purged" << QStringList{"z3.tif", "z4.tif"};
}

void DataRepairTest::anOlderDatabaseTakesEveryFileStep()
{
    QFETCH(QString, step);
    QFETCH(QStringList, filesAfter);
    TestEnvironment env(false);
    QVERIFY(QFile::remove(env.DataFile("VOBIX.db")));
    QCOMPARE(BuildShippedDatabase(env.DataFile("VOBIX.db"), "DROP TABLE ReplacedFile;"), QString());
    QVERIFY(OpenDatabase());
    env.WriteDataFile("00000003.pdf", "binned");
    gcnDB.Execute("INSERT INTO DelDoc (DocumentID, FolderID, Name, FileName) VALUES ('00000003', '000002', 'Binned', "
                  "'00000003.pdf')");
    env.WriteDataFile("z3.tif", "held before");
    gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name, FileName, FileType, FileSize) VALUES (3, 'Unknown3', 'z3.tif', 3, 11)");
    QCOMPARE(FileHeldImage({ScanPage(100)}, ".tif", ImageSaveSettings{}).fileName, QString("z4.tif"));

    QVERIFY2(TakeStep(step, env), qPrintable(env.BoxTexts().join(u'\n')));

    QCOMPARE(env.BoxTexts(), QStringList());
    QCOMPARE(DataFolderFiles(env).keys(), filesAfter);
}

// A record that outlived its kept version, beneath a later step that never committed: the
// later step is put back, the saved version in place again, never taken for committed.
void DataRepairTest::aStaleRecordCommitsNoLaterStep_data()
{
    AddSettledByRows({"repair", "next writer's settle"});
}

void DataRepairTest::aStaleRecordCommitsNoLaterStep()
{
    QFETCH(QString, settledBy);
    TestEnvironment env;
    HoldZ4(env);
    StaleRecordBeneathAKilledStep(env);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(RefusalOf(settledBy), QString());

    QCOMPARE(DataFolderFiles(env), (Files{{"z4.tif", kNewVersion}}));
}

// The same held scan deleted: its later step's kept version goes with it, so that a new scan
// given the number, and so the name, keeps its bytes at the repair.
void DataRepairTest::aDeletionTakesALaterStepsKeptVersion()
{
    TestEnvironment env;
    env.WriteDataFile("z3.tif", "held before");
    env.WriteDataFile("z4.tif", kOldVersion);
    gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name, FileName, FileType, FileSize) VALUES "
                  "(3, 'Unknown3', 'z3.tif', 3, 11), (4, 'Unknown4', 'z4.tif', 3, 11)");
    StaleRecordBeneathAKilledStep(env);
    if (QTest::currentTestFailed())
        return;
    TreeControl browseTree;
    QVERIFY(DeleteOnHoldDocument("4OH", browseTree));
    QCOMPARE(HiddenNames(env), QStringList());

    const HeldImage held = FileHeldImage({ScanPage(100)}, ".tif", ImageSaveSettings{});
    QCOMPARE(held.fileName, QString("z4.tif"));
    const QByteArray written = Content(env.DataFile("z4.tif"));
    gcnDB.Close();
    RepairDataFiles();

    QCOMPARE(DataFolderFiles(env), (Files{{"z3.tif", "held before"}, {"z4.tif", written}}));
}

// A step rolled back whose old version cannot be put back (an immutable kept version): its
// begun mark stays, so that the next writer finds the kept version and, once it can, puts it
// back, as the repair does.
void DataRepairTest::aStepWhosePutBackFailsKeepsItsMark_data()
{
    AddSettledByRows({"repair", "next writer's settle"});
}

void DataRepairTest::aStepWhosePutBackFailsKeepsItsMark()
{
    QFETCH(QString, settledBy);
    TestEnvironment env;
    HoldZ4(env);
    {
        DataFileReplacement step(DataFileVersion("z4.tif"), WriteNewVersion);
        step.Synced();
        std::optional<ImmutableFile> stuck;
        {
            Transaction transaction(gcnDB, Transaction::Durability::Durable);
            step.PutInPlace(transaction);
            const QStringList kept = HiddenNames(env).filter(QRegularExpression("^\\.vobix-kept-"));
            QCOMPARE(kept.size(), 1);
            stuck.emplace(env.DataFile(kept[0]));
            QVERIFY(stuck->set);
        }
        QCOMPARE(Content(env.DataFile("z4.tif")), kNewVersion);
        QCOMPARE(HiddenNames(env).filter(QRegularExpression("^\\.vobix-step-")), QStringList{StepBegunName("z4.tif")});
    }
    QCOMPARE(RefusalOf(settledBy), QString());

    QCOMPARE(DataFolderFiles(env), (Files{{"z4.tif", kOldVersion}}));
    QVERIFY(RecordOfZ4().isNull());
}

// A step that earlier versions of the programs left, in a data folder copied in a way that
// keeps no times: the record is the step's own where it names the kept version's size,
// unless the row holds the kept version's size and not the size of the file in place.
// Without a record of its own (their settle dropped it when the kept version could not be
// removed), the step committed where the row holds the size in place and not the kept
// version's. A save that committed is never undone.
void DataRepairTest::aLegacyStepIsDecidedByWhatACopyKeeps_data()
{
    QTest::addColumn<QByteArray>("inPlace");
    QTest::addColumn<std::optional<int>>("recordedSizeOff");  // empty: no record
    QTest::addColumn<bool>("rowHoldsTheSizeInPlace");          // else the kept version's, 11
    QTest::addColumn<QString>("settledBy");
    QTest::addColumn<QByteArray>("expected");  // z4.tif's bytes afterwards
    // kOldVersion and kNewVersion are both 11 long.
    const QByteArray longer = "a longer new version";
    for (const char *by : {"repair", "next writer's settle"}) {
        QTest::addRow("committed, settled by the %s", by)
            << kNewVersion << std::optional<int>(0) << false << QString(by) << kNewVersion;
        QTest::addRow("never recorded, settled by the %s", by)
            << kNewVersion << std::optional<int>() << false << QString(by) << kOldVersion;
        QTest::addRow("a record of another version, settled by the %s", by)
            << kNewVersion << std::optional<int>(1) << false << QString(by) << kOldVersion;
        QTest::addRow("a record of the size the row holds for the kept version, settled by the %s", by)
            << longer << std::optional<int>(0) << false << QString(by) << kOldVersion;
        QTest::addRow("committed, its record gone, settled by the %s", by)
            << longer << std::optional<int>() << true << QString(by) << longer;
        QTest::addRow("committed over a record of another version, settled by the %s", by)
            << longer << std::optional<int>(1) << true << QString(by) << longer;
    }
}

void DataRepairTest::aLegacyStepIsDecidedByWhatACopyKeeps()
{
    QFETCH(QByteArray, inPlace);
    QFETCH(std::optional<int>, recordedSizeOff);
    QFETCH(bool, rowHoldsTheSizeInPlace);
    QFETCH(QString, settledBy);
    QFETCH(QByteArray, expected);
    TestEnvironment env;
    HoldZ4(env);
    LegacyStepLeft(env, inPlace, recordedSizeOff);
    if (rowHoldsTheSizeInPlace)
        gcnDB.RunPrepared("UPDATE OnHold SET FileSize=? WHERE FileName='z4.tif'", {inPlace.size()});
    gcnDB.Close();
    CopyDataFolderAnew(env);
    ForgetTimes(env);
    QCOMPARE(RefusalOf(settledBy), QString());

    QCOMPARE(DataFolderFiles(env), (Files{{"z4.tif", expected}}));
    if (settledBy == "repair")
        QVERIFY(RecordOfZ4().isNull());
}

// A held scan saved by an earlier version of the programs, whose kept version stayed without
// a record, deleted (its removal takes only the file, as no record names the step), then a
// new scan held under the same number, and so the same name, as long as the old one: the old
// version never comes over the new file.
void DataRepairTest::aLegacyKeptVersionNeverComesOverANewFileOfItsName_data()
{
    AddSettledByRows({"repair", "next writer's settle"});
}

void DataRepairTest::aLegacyKeptVersionNeverComesOverANewFileOfItsName()
{
    QFETCH(QString, settledBy);
    TestEnvironment env;
    env.WriteDataFile("z3.tif", "held before");
    gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name, FileName, FileType, FileSize) VALUES (3, 'Unknown3', 'z3.tif', 3, 11)");
    QCOMPARE(FileHeldImage({ScanPage(100)}, ".tif", ImageSaveSettings{}).fileName, QString("z4.tif"));
    const QByteArray heldBefore = Content(env.DataFile("z4.tif"));
    // The save committed, the row records its size; the record went, the kept version stayed.
    LegacyStepLeft(env, kNewVersion, std::nullopt);
    gcnDB.RunPrepared("UPDATE OnHold SET FileSize=? WHERE SeqNum=4", {kNewVersion.size()});
    TreeControl browseTree;
    QVERIFY(DeleteOnHoldDocument("4OH", browseTree));
    QCOMPARE(HiddenNames(env), QStringList{LegacyKeptVersionName("z4.tif")});

    QCOMPARE(FileHeldImage({ScanPage(200)}, ".tif", ImageSaveSettings{}).fileName, QString("z4.tif"));
    const QByteArray written = Content(env.DataFile("z4.tif"));
    QCOMPARE(written.size(), heldBefore.size());
    QVERIFY(written != heldBefore);
    QCOMPARE(RefusalOf(settledBy), QString());

    QCOMPARE(DataFolderFiles(env), (Files{{"z3.tif", "held before"}, {"z4.tif", written}}));
}

QTEST_MAIN(DataRepairTest)
#include "tst_datarepair.moc"
