// Backing up the data folder: the archive's contents, the path rules, the overwrite question,
// and failures that must leave an earlier archive whole.
#include "ArchiveFixtures.h"
#include "support/DatabaseRows.h"
#include "support/ImageFixtures.h"
#include "support/WithoutFileOverride.h"

#include "admin/Backup.h"
#include "admin/StartupRecovery.h"
#include "core/Database.h"
#include "core/datafolder/TransientNames.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/DurableFile.h"
#include "platform/FileNameBytes.h"
#include "platform/FolderListing.h"
#include "platform/ZipArchive.h"

#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(LockHolder::As)

namespace {
// The sample filing with the awkward files, a hidden file and a sub-folder, opened.
void PrepareDataFolder(TestEnvironment &env)
{
    env.LoadSampleFiling();
    WriteAwkwardDataFiles(env);
    env.WriteDataFile(".hidden", "not listed");
    QVERIFY(QDir(env.DataFile("")).mkpath("sub"));
    QFile inside(env.DataFile("sub/inside.txt"));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    ConnectDatabase(gcnDB);
}

// The files a backup should hold: the data folder's plain, non-hidden files; the journal
// of the connection open again is not one of them.
QMap<QString, QByteArray> ExpectedEntries(const TestEnvironment &env)
{
    QMap<QString, QByteArray> expected = FolderContents(env.DataFile(""));
    expected.remove(".hidden");
    expected.remove(kRemovalMarksFolderName + "/");
    expected.remove("sub/");
    expected.remove("VOBIX.db-wal");
    return expected;
}

// Everything in a folder other than these names: leftovers of a backup.
QStringList OtherEntries(const QString &folder, const QStringList &known)
{
    QStringList others = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : known)
        others.removeAll(name);
    return others;
}

// Overwrites bytes in the middle of a page halfway into the database file, with every
// change already in the file.
void DamageMiddlePage(const QString &database)
{
    gcnDB.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    const qint64 pageSize = Row("PRAGMA page_size").value(0).toLongLong();
    const qint64 pages = Row("PRAGMA page_count").value(0).toLongLong();
    QVERIFY(pages >= 3);
    QFile file(database);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(pages / 2 * pageSize + pageSize / 2));
    QCOMPARE(file.write(QByteArray(64, '\x5a')), 64);
}

int UsedCount() { return Row("SELECT UsedCount FROM SelectedKey").value(0).toInt(); }
}

class BackupTest : public QObject {
    Q_OBJECT
private slots:
    void packsEveryPlainFileOfTheDataFolder();
    void extensionAppendedWithCaseKept_data();
    void extensionAppendedWithCaseKept();
    void overwriteAsked_data();
    void overwriteAsked();
    void refusedPaths_data();
    void refusedPaths();
    void failureKeepsTheEarlierArchive_data();
    void failureKeepsTheEarlierArchive();
    void aDatabaseThatNoLongerOpensIsToldBeforeTheProgramEnds();
    void refusedWhileAnotherProgramRuns_data();
    void refusedWhileAnotherProgramRuns();
    void lateErrorKeepsTheCompleteArchive();
    void anArchiveWhereNamesAreNoUtf8();
    void temporaryFilesOfAKilledBackupCleared();
    void recordedTemporaryRemovedAtStart_data();
    void recordedTemporaryRemovedAtStart();
    void killedBackupClearedByTheNextStart();
    void leftoversOfAProgramKilledBesideThisOne_data();
    void leftoversOfAProgramKilledBesideThisOne();
};

void BackupTest::packsEveryPlainFileOfTheDataFolder()
{
    TestEnvironment env(false);
    PrepareDataFolder(env);
    gcnDB.Execute("UPDATE SelectedKey SET UsedCount=7");
    // A change that sits in the journal until the backup folds it into the database file.
    gcnDB.Execute("UPDATE Cabinet SET Description='changed just before' WHERE CabinetID='000003'");
    bool refreshed = false;
    QStringList before = OtherEntries(env.AppFolder(), {});

    QString path = DefaultBackupPath();
    QCOMPARE(BackupDatabase(path, [&] { refreshed = true; }), BackupOutcome::Succeeded);

    QCOMPARE(path, env.AppFolder() + "/VobixBU.vxb");
    const QMap<QString, QByteArray> expected = ExpectedEntries(env);
    const QMap<QString, QByteArray> archived = ArchiveContents(path);
    QCOMPARE(archived.keys(), expected.keys());
    QVERIFY(!archived.contains("VOBIX.db-wal"));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(archived.value(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(env.BoxTexts(), QStringList{"Backup operation successful."});
    QCOMPARE(env.boxes[0].icon, MsgIcon::Information);
    QVERIFY(refreshed);
    // Reopened, with the counter set back.
    QCOMPARE(UsedCount(), 0);
    // Nothing else appeared beside the archive but the lock file.
    QCOMPARE(OtherEntries(env.AppFolder(), before << "VobixBU.vxb" << "vobix.lock"), QStringList());

    // The database file alone, as the archive holds it, has the last change.
    QTemporaryDir unpacked;
    QFile db(unpacked.filePath("VOBIX.db"));
    QVERIFY(db.open(QIODevice::WriteOnly));
    db.write(archived.value("VOBIX.db"));
    db.close();
    Connection copy;
    ConnectDatabase(copy, db.fileName());
    Recordset rst;
    rst.Open("SELECT Description FROM Cabinet WHERE CabinetID='000003'", copy);
    QCOMPARE(rst.Field(0).toString(), QString("changed just before"));
}

void BackupTest::extensionAppendedWithCaseKept_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "Saves/Week1" << "Saves/Week1.vxb";
    QTest::newRow("upper-case extension kept") << "Saves/Week2.VXB" << "Saves/Week2.VXB";
    QTest::newRow("another extension") << "Saves/Week3.zip" << "Saves/Week3.zip.vxb";
}

void BackupTest::extensionAppendedWithCaseKept()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    TestEnvironment env(false);
    PrepareDataFolder(env);
    QVERIFY(QDir(env.AppFolder()).mkdir("Saves"));

    QString path = env.AppFolder() + u'/' + typed;
    QCOMPARE(BackupDatabase(path), BackupOutcome::Succeeded);

    QCOMPARE(path, env.AppFolder() + u'/' + written);
    QCOMPARE(QDir(env.AppFolder() + "/Saves").entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(written).fileName()});
    QVERIFY(ArchiveContents(path).contains("VOBIX.db"));
}

void BackupTest::overwriteAsked_data()
{
    QTest::addColumn<MsgResult>("answer");
    QTest::newRow("No keeps the old archive") << MsgResult::No;
    QTest::newRow("Yes replaces it") << MsgResult::Yes;
}

void BackupTest::overwriteAsked()
{
    QFETCH(MsgResult, answer);
    TestEnvironment env(false);
    PrepareDataFolder(env);
    const QString path = DefaultBackupPath();
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the earlier archive");
    old.close();
    sqlite3 *const connection = gcnDB.Handle();
    env.answers = {answer};

    QString typed = path;
    const BackupOutcome outcome = BackupDatabase(typed);

    QVERIFY(!env.boxes.isEmpty());
    const MsgBoxRequest &question = env.boxes[0];
    QCOMPARE(question.text, "File: " + path + " already exists. Do you want to overwrite it?");
    QCOMPARE(question.icon, MsgIcon::Question);
    QCOMPARE(question.buttons, MsgButtons::YesNo);
    QCOMPARE(question.defaultButton, MsgResult::No);
    QCOMPARE(question.title, QString("Confirmation"));
    if (answer == MsgResult::No) {
        QCOMPARE(outcome, BackupOutcome::Stopped);
        QCOMPARE(env.boxes.size(), 1);
        QCOMPARE(FolderContents(env.AppFolder()).value("VobixBU.vxb"), QByteArray("the earlier archive"));
        QCOMPARE(gcnDB.Handle(), connection);
    } else {
        QCOMPARE(outcome, BackupOutcome::Succeeded);
        QCOMPARE(ArchiveContents(path).keys(), ExpectedEntries(env).keys());
    }
}

void BackupTest::refusedPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::newRow("no folder part") << "NoFolderPart.vxb" << "Invalid path. Please try again.";
    QTest::newRow("empty") << "" << "Invalid path. Please try again.";
    QTest::newRow("missing folder") << "@/missing/VobixBU.vxb" << "Path doesn't exist. Please try again";
    QTest::newRow("a file as folder") << "@/data/VOBIX.db/x.vxb" << "Path doesn't exist. Please try again";
}

void BackupTest::refusedPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    TestEnvironment env(false);
    PrepareDataFolder(env);
    path.replace("@", env.AppFolder());
    sqlite3 *const connection = gcnDB.Handle();
    const QMap<QString, QByteArray> before = FolderContents(env.AppFolder());

    QCOMPARE(BackupDatabase(path), BackupOutcome::Stopped);

    QCOMPARE(env.BoxTexts(), QStringList{message});
    QCOMPARE(env.boxes[0].icon, MsgIcon::Information);
    QCOMPARE(gcnDB.Handle(), connection);
    QCOMPARE(FolderContents(env.AppFolder()), before);
}

void BackupTest::failureKeepsTheEarlierArchive_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("a data file cannot be read") << "unreadable file";
    QTest::newRow("the destination cannot be written") << "unwritable folder";
    // A second program reading keeps the journal from being folded in: a copy taken then
    // could miss what the journal holds, or be torn by that program's next write.
    QTest::newRow("another connection is reading") << "reader";
    // A damaged page of a table that nothing has read since: the archive would carry the
    // damage over the good copy.
    QTest::newRow("a database page is damaged") << "damaged page";
}

void BackupTest::failureKeepsTheEarlierArchive()
{
    QFETCH(QString, cause);
    TestEnvironment env(false);
    PrepareDataFolder(env);
    const QString folder = env.AppFolder() + "/Saves";
    QVERIFY(QDir().mkdir(folder));
    QString path = folder + "/Week1.vxb";
    QVERIFY(BackupDatabase(path) == BackupOutcome::Succeeded);
    const QMap<QString, QByteArray> earlier = FolderContents(folder);
    gcnDB.Execute("UPDATE SelectedKey SET UsedCount=7");
    env.boxes.clear();
    env.answers = {MsgResult::Yes};

    Connection reader;
    Recordset reading;
    if (cause == "unreadable file") {
        QVERIFY(QFile::setPermissions(env.DataFile("00000001.tif"), {}));
    } else if (cause == "unwritable folder") {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    } else if (cause == "damaged page") {
        DamageMiddlePage(env.DataFile("VOBIX.db"));
    } else {
        gcnDB.Execute("UPDATE Cabinet SET Description='in the journal' WHERE CabinetID='000003'");
        ConnectDatabase(reader);
        reader.Execute("BEGIN");
        reading.Open("SELECT * FROM Cabinet", reader);
    }
    BackupOutcome outcome;
    {
        WithoutFileOverride asUser;
        if (!asUser.Active())
            QSKIP("file modes cannot be made to apply to this process");
        outcome = BackupDatabase(path);
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(outcome, BackupOutcome::Failed);
    QCOMPARE(env.BoxTexts().size(), 2);
    QCOMPARE(env.BoxTexts()[0], "File: " + path + " already exists. Do you want to overwrite it?");
    // The failure, and its cause on a line of its own.
    QVERIFY2(QRegularExpression("^Failed to backup the data\\.\n.+$").match(env.BoxTexts()[1]).hasMatch(),
             qPrintable(env.BoxTexts()[1]));
    QCOMPARE(env.boxes[1].icon, MsgIcon::Critical);
    // The earlier archive byte for byte, and no temporary file beside it.
    QCOMPARE(FolderContents(folder), earlier);
    // Open again; the counter is set back only by a success.
    QCOMPARE(UsedCount(), 7);
}

void BackupTest::aDatabaseThatNoLongerOpensIsToldBeforeTheProgramEnds()
{
    TestEnvironment env(false);
    PrepareDataFolder(env);
    QString path = env.AppFolder() + "/Week1.vxb";
    QVERIFY(BackupDatabase(path) == BackupOutcome::Succeeded);
    const QByteArray earlier = FileBytes(path);
    env.boxes.clear();
    env.answers = {MsgResult::Yes};
    // The first page, which holds what the key is checked against: the database cannot be
    // opened again once the backup has closed it.
    gcnDB.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    {
        QFile file(env.DataFile("VOBIX.db"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(QByteArray(64, '\x5a')), 64);
    }

    QVERIFY_THROWS_EXCEPTION(ProgramEnded, BackupDatabase(path));

    const QStringList boxes = env.BoxTexts();
    QCOMPARE(boxes.size(), 3);
    QVERIFY2(boxes[1].startsWith("Failed to backup the data.\n"), qPrintable(boxes[1]));
    QVERIFY2(boxes[2].endsWith(" Failed to connect to the database."), qPrintable(boxes[2]));
    QCOMPARE(FileBytes(path), earlier);
}

void BackupTest::refusedWhileAnotherProgramRuns_data()
{
    QTest::addColumn<LockHolder::As>("other");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("Kelpra") << LockHolder::As::Kelpra
                            << "Kelpra is using the data folder. Please close Kelpra and try again.";
    QTest::newRow("another Vobix") << LockHolder::As::Vobix
                                   << "Another Vobix is using the data folder. Please close it and try again.";
}

// The refusal is all the user is told: not first asked whether to overwrite an archive that
// the backup could not write anyway.
void BackupTest::refusedWhileAnotherProgramRuns()
{
    QFETCH(LockHolder::As, other);
    QFETCH(QString, refusal);
    TestEnvironment env(false);
    PrepareDataFolder(env);
    const QString path = DefaultBackupPath();
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("the earlier archive") > 0);
    earlier.close();
    LockHolder holder(other);
    QVERIFY(holder.held);
    sqlite3 *const connection = gcnDB.Handle();

    QString typed = path;
    QCOMPARE(BackupDatabase(typed), BackupOutcome::Stopped);

    QCOMPARE(env.BoxTexts(), QStringList{refusal});
    QCOMPARE(gcnDB.Handle(), connection);
    QCOMPARE(FileBytes(path), QByteArray("the earlier archive"));
}

void BackupTest::lateErrorKeepsTheCompleteArchive()
{
    TestEnvironment env(false);
    PrepareDataFolder(env);
    QString path = DefaultBackupPath();

    QVERIFY_THROWS_EXCEPTION(ProgramEnded, BackupDatabase(path, [] { throw DbError(3021, "no current row"); }));

    QCOMPARE(env.BoxTexts(),
             (QStringList{"Backup operation successful.", "Failed to backup the data. The system will shutdown."}));
    QCOMPARE(env.boxes[1].icon, MsgIcon::Critical);
    QCOMPARE(ArchiveContents(path).keys(), ExpectedEntries(env).keys());
}

// An archive written into a folder whose name is no UTF-8, of a file whose name is none
// either, is there under its own name, holding the file under its name's bytes, with no
// temporary file or record of the write left.
void BackupTest::anArchiveWhereNamesAreNoUtf8()
{
    TestEnvironment env(false);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/Saves \xFF";
    const QByteArray fileName = "caf\xE9.pdf";
    const QByteArray archiveName = "Week \xFE.vxb";
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    // QTemporaryDir cannot name them to remove them.
    const auto removed = qScopeGuard([&] {
        for (const QByteArray &name : {fileName, archiveName})
            ::unlink((folder + '/' + name).constData());
        ::rmdir(folder.constData());
    });
    const QString file = FileNameFromBytes(folder + '/' + fileName);
    QVERIFY(WriteFileDurably(file, "the document"));

    WriteZipArchive(FileNameFromBytes(folder + '/' + archiveName), {file}, 1);

    const ZipReader archive(FileNameFromBytes(folder + '/' + archiveName));
    QCOMPARE(archive.Entries().size(), std::size_t(1));
    QCOMPARE(archive.Entries().front().name, fileName);
    QStringList names;
    QVERIFY(ReadFolder(FileNameFromBytes(folder), &names, nullptr));
    QCOMPARE(names.size(), 2);
    QVERIFY(!QFileInfo::exists(ArchiveWriteRecordPath()));
}

void BackupTest::temporaryFilesOfAKilledBackupCleared()
{
    TestEnvironment env(false);
    PrepareDataFolder(env);
    const QString folder = env.AppFolder() + "/Saves";
    QVERIFY(QDir().mkdir(folder));
    // What a backup killed while another program ran leaves (its own file and libzip's,
    // with its record, which no start has cleared), and files of the user's that only look
    // alike: they stay, however much they look like a temporary.
    const QStringList killed{".Week1.vxb.a1B2c3", ".Week1.vxb.a1B2c3.Zz9y8X"};
    const QStringList kept{".Week1.vxb.notes", ".Week1.vxb.backup", ".Week1.vxb.Q7r8S9", "Week1.vxb.a1B2c3",
                           ".Week2.vxb.a1B2c3"};
    for (const QString &name : killed + kept) {
        QFile file(folder + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(WriteFileDurably(ArchiveWriteRecordPath(), QFile::encodeName(folder + "/.Week1.vxb.a1B2c3")));

    QString path = folder + "/Week1.vxb";
    QCOMPARE(BackupDatabase(path), BackupOutcome::Succeeded);

    QStringList expected = kept;
    expected << "Week1.vxb";
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

void BackupTest::recordedTemporaryRemovedAtStart_data()
{
    // What a backup killed while writing to Saves/Week1.vxb leaves, as its record names it;
    // "@" is the Saves folder.
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("removed");
    const QStringList both{".Week1.vxb.a1B2c3", ".Week1.vxb.a1B2c3.Zz9y8X"};
    QTest::newRow("its temporary and libzip's") << QByteArray("@/.Week1.vxb.a1B2c3") << both;
    QTest::newRow("a record cut short") << QByteArray("@/.Week1.vx") << QStringList();
    QTest::newRow("a record naming a file of the user's") << QByteArray("@/Week1.vxb") << QStringList();
    QTest::newRow("an empty record") << QByteArray() << QStringList();
}

void BackupTest::recordedTemporaryRemovedAtStart()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, removed);
    TestEnvironment env(false);
    const QString folder = env.AppFolder() + "/Saves";
    QVERIFY(QDir().mkdir(folder));
    const QStringList files{".Week1.vxb.a1B2c3", ".Week1.vxb.a1B2c3.Zz9y8X", ".Week1.vxb.notes", "Week1.vxb"};
    for (const QString &name : files) {
        QFile file(folder + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QFile written(ArchiveWriteRecordPath());
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(record.replace("@", QFile::encodeName(folder)));
    written.close();

    const std::unique_ptr<DataLock> start = HoldDataLockForVobix();

    QVERIFY(start);
    QStringList expected = files;
    for (const QString &name : removed)
        expected.removeAll(name);
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QVERIFY(!QFileInfo::exists(ArchiveWriteRecordPath()));
}

void BackupTest::killedBackupClearedByTheNextStart()
{
    TestEnvironment env(false);
    PrepareDataFolder(env);
    // Enough bytes that the archive takes a while to write.
    env.WriteDataFile("000020.tif", RandomBytes(64 * 1024 * 1024, 20));
    const QString folder = env.AppFolder() + "/Saves";
    QVERIFY(QDir().mkdir(folder));
    QString path = folder + "/Week1.vxb";
    QCOMPARE(BackupDatabase(path), BackupOutcome::Succeeded);
    const QMap<QString, QByteArray> earlier = FolderContents(folder);
    gcnDB.Close();

    // Killed while libzip writes the new archive: its temporary file beside ours.
    QProcess backup;
    backup.start(DATA_FOLDER_DRIVER, {"backup", env.AppFolder(), path});
    const QRegularExpression writing("^\\.Week1\\.vxb\\.\\w{6}\\.\\w{6}$");
    QElapsedTimer waited;
    waited.start();
    bool seen = false;
    while (!seen && backup.state() != QProcess::NotRunning && waited.elapsed() < 30000) {
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            seen = seen || writing.match(name).hasMatch();
        if (!seen)
            QThread::usleep(500);
    }
    QVERIFY2(seen, "the backup ended before it could be killed");
    backup.kill();
    QVERIFY(backup.waitForFinished(10000));
    QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).size() > 1);

    // The next start, which no later backup to the same path follows.
    const std::unique_ptr<DataLock> start = HoldDataLockForVobix();
    QVERIFY(start);
    QCOMPARE(FolderContents(folder), earlier);
    QVERIFY(!QFileInfo::exists(ArchiveWriteRecordPath()));
}

void BackupTest::leftoversOfAProgramKilledBesideThisOne_data()
{
    // Each step: "file NAME CONTENT", "link FROM TO", "doc NAME" (a document's row), "bin
    // NAME" (a recycle-bin row), "held NAME SIZE" (a held item's row with its size),
    // "symlink NAME" (a link in the data folder to a file outside it), "move FROM TO".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("archived");  // NAME=CONTENT of the archive, the database's aside
    QTest::addColumn<QString>("failure");      // the box's second line when the backup fails
    QTest::newRow("a purge killed before its commit")
        << QStringList{"file .vobix-removing-00000003.pdf binned", "bin 00000003.pdf"}
        << QStringList{"00000003.pdf=binned"} << QString();
    QTest::newRow("a purge killed after its commit, marked apart")
        << QStringList{"file 00000003.pdf binned", "link 00000003.pdf .vobix-removals/a1-00000003.pdf"}
        << QStringList{} << QString();
    QTest::newRow("a purge killed before its commit, moved apart")
        << QStringList{"file 00000003.pdf binned", "move 00000003.pdf .vobix-removals/a1-00000003.pdf",
                       "bin 00000003.pdf"}
        << QStringList{"00000003.pdf=binned"} << QString();
    QTest::newRow("an import killed before its commit")
        << QStringList{"file .vobix-incoming-a1-00000009.pdf copied", "link .vobix-incoming-a1-00000009.pdf 00000009.pdf"}
        << QStringList{} << QString();
    QTest::newRow("a scan's page killed between its row and its name")
        << QStringList{"file z1.tif one-page", "file .vobix-replacing-z1.tif two-pages", "held z1.tif 9"}
        << QStringList{"z1.tif=two-pages"} << QString();
    QTest::newRow("a named file that cannot be packed")
        << QStringList{"file 00000001.pdf packed", "doc 00000001.pdf", "symlink 00000004.pdf", "doc 00000004.pdf"}
        << QStringList{} << "00000004.pdf is named by the filing but cannot be packed.";
}

// Another Vobix or Kelpra killed while this one runs leaves its files for the next moment
// the data is held alone: the backup repairs them first, so the archive holds what the
// rows name and nothing they do not, or refuses.
void BackupTest::leftoversOfAProgramKilledBesideThisOne()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, archived);
    QFETCH(QString, failure);
    TestEnvironment env;
    int number = 0;
    for (const QString &step : steps) {
        const QStringList parts = step.split(' ');
        const QString id = QString("0000010%1").arg(++number);
        if (parts[0] == "file") {
            env.WriteDataFile(parts[1], parts[2].toUtf8());
        } else if (parts[0] == "link") {
            QVERIFY(::link(QFile::encodeName(env.DataFile(parts[1])).constData(),
                           QFile::encodeName(env.DataFile(parts[2])).constData()) == 0);
        } else if (parts[0] == "move") {
            QVERIFY(QFile::rename(env.DataFile(parts[1]), env.DataFile(parts[2])));
        } else if (parts[0] == "doc" || parts[0] == "bin") {
            gcnDB.Execute(QString("INSERT INTO %1 (DocumentID, FolderID, Name, FileName) VALUES ('%2', '000002', "
                                  "'Doc %2', '%3')")
                              .arg(parts[0] == "doc" ? "Document" : "DelDoc", id, parts[1]));
        } else if (parts[0] == "held") {
            gcnDB.Execute(QString("INSERT INTO OnHold (SeqNum, Name, FileName, FileSize) VALUES (%1, 'Held', '%2', %3)")
                              .arg(number)
                              .arg(parts[1], parts[2]));
        } else {
            QVERIFY(QFile::link(env.AppFolder() + "/outside.pdf", env.DataFile(parts[1])));
        }
    }

    QString path = DefaultBackupPath();
    const BackupOutcome outcome = BackupDatabase(path);

    if (!failure.isEmpty()) {
        QCOMPARE(outcome, BackupOutcome::Failed);
        QCOMPARE(env.BoxTexts(), QStringList{"Failed to backup the data.\n" + failure});
        QVERIFY(!QFile::exists(path));
        return;
    }
    QCOMPARE(outcome, BackupOutcome::Succeeded);
    QStringList entries;
    const QMap<QString, QByteArray> contents = ArchiveContents(path);
    for (auto it = contents.cbegin(); it != contents.cend(); ++it)
        if (!it.key().startsWith("VOBIX.db"))
            entries << it.key() + "=" + it.value();
    QCOMPARE(entries, archived);
    // The data folder itself holds the same: nothing a row names is left under another name.
    for (const QString &entry : archived)
        QCOMPARE(FileBytes(env.DataFile(entry.section('=', 0, 0))), entry.section('=', 1).toUtf8());
    QCOMPARE(QDir(env.DataFile("")).entryList({".vobix-*"}, QDir::Files | QDir::Hidden), QStringList{});
    QCOMPARE(QDir(env.DataFile(kRemovalMarksFolderName)).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

QTEST_MAIN(BackupTest)
#include "tst_backup.moc"
