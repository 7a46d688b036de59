// What a kill can leave in the data folder while a file comes in or goes, and the start-up
// repair of it: the programs' own leftovers are finished or undone by whether a row names
// the file, and nothing else of the folder is touched.
#include "support/TestEnvironment.h"

#include "admin/StartupRecovery.h"
#include "core/DataFileRemoval.h"
#include "core/DataFileReplacement.h"
#include "core/DataRepair.h"
#include "core/Database.h"
#include "core/TransientNames.h"
#include "platform/DbError.h"
#include "platform/Transaction.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {
using Files = QMap<QString, QByteArray>;

// Every entry of the data folder, hidden ones included, with its bytes; the database's own
// files left out.
Files DataFolderFiles(const TestEnvironment &env)
{
    Files files;
    for (const QString &name : QDir(env.DataFile("")).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith("VOBIX.db"))
            continue;
        QFile file(env.DataFile(name));
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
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

// A step that put z4.tif's new version in place and committed, left as a kill after the
// commit leaves it: its old version still kept, as another program held the write lock
// when the writer would have removed it.
void CommittedStepLeft()
{
    Connection other;
    ConnectDatabase(other);
    DataFileReplacement step(DataFileVersion("z4.tif"), [](const QString &path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::NewOnly) && file.write(kNewVersion) == kNewVersion.size());
    });
    step.Synced();
    {
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        step.PutInPlace(transaction);
        transaction.Commit();
    }
    other.BeginTrans();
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
};

void DataRepairTest::leftoversOfAKill_data()
{
    // Each step: "file NAME" writes a file holding its name, "link FROM TO" gives it a second
    // name, "row NAME" inserts a document row that names NAME, "held NAME" a held item's row,
    // "bin NAME" a recycle-bin row.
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
                                                    : contents.value(RemovalMarkOf(name)));
    QCOMPARE(DataFolderFiles(env), wanted);
}

void DataRepairTest::withoutTheDatabaseOnlyTheUnnamedCopiesGo()
{
    TestEnvironment env;
    env.WriteDataFile(".vobix-incoming-a1", "never named");
    env.WriteDataFile(".vobix-incoming-b2-00000009.pdf", "named");
    Link(env, ".vobix-incoming-b2-00000009.pdf", "00000009.pdf");
    env.WriteDataFile(".vobix-removing-00000003.pdf", "marked");
    gcnDB.Close();
    // A database that cannot be read: nothing that a row might name can be judged.
    env.WriteDataFile("VOBIX.db", "damaged");

    QVERIFY_THROWS_EXCEPTION(DbError, RepairDataFiles());

    QCOMPARE(DataFolderFiles(env).keys(),
             (QStringList{".vobix-incoming-b2-00000009.pdf", ".vobix-removing-00000003.pdf", "00000009.pdf"}));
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
// step's record in the database and never by the files' sizes at the repair; a deletion of
// the held item takes both versions with its commit, so no file outlives its row.
void DataRepairTest::versionStepsSettledByTheirRecord_data()
{
    // "committed" a real step whose commit held, "kept" the old version kept beside the new
    // one with no record (killed before its commit), "linked" kept but the new version not
    // in its place yet, "marked" both names marked by a deletion killed before its commit.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("settledBy");
    QTest::addColumn<QByteArray>("expected");  // z4.tif's bytes after the repair
    for (const QString &by : {QStringLiteral("repair"), QStringLiteral("deletion")}) {
        QTest::addRow("committed, settled by the %s", qPrintable(by)) << "committed" << by << kNewVersion;
        QTest::addRow("killed before its commit, settled by the %s", qPrintable(by)) << "kept" << by << kOldVersion;
        QTest::addRow("killed before the new version took its place, settled by the %s", qPrintable(by))
            << "linked" << by << kOldVersion;
    }
    QTest::newRow("a deletion killed before its commit, settled by the repair") << "marked" << "repair" << kOldVersion;
}

void DataRepairTest::versionStepsSettledByTheirRecord()
{
    QFETCH(QString, left);
    QFETCH(QString, settledBy);
    QFETCH(QByteArray, expected);
    TestEnvironment env;
    env.WriteDataFile("z4.tif", kOldVersion);
    gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name, FileName) VALUES (7, 'Held', 'z4.tif')");
    const QString kept = PreviousVersionOf("z4.tif");
    if (left == "committed") {
        CommittedStepLeft();
    } else {
        Link(env, "z4.tif", kept);
        if (left != "linked") {
            QVERIFY(QFile::remove(env.DataFile("z4.tif")));
            env.WriteDataFile("z4.tif", kNewVersion);
        }
        if (left == "marked") {
            QVERIFY(QFile::rename(env.DataFile("z4.tif"), env.DataFile(RemovalMarkOf("z4.tif"))));
            QVERIFY(QFile::rename(env.DataFile(kept), env.DataFile(RemovalMarkOf(kept))));
        }
    }
    QVERIFY(DataFolderFiles(env).contains(kept) || left == "marked");

    if (settledBy == "repair") {
        gcnDB.Close();
        RepairDataFiles();
        QCOMPARE(DataFolderFiles(env), (Files{{"z4.tif", expected}}));
        return;
    }
    Transaction transaction(gcnDB, Transaction::Durability::Durable);
    gcnDB.Execute("DELETE FROM OnHold WHERE SeqNum=7");
    DataFileRemoval removal(transaction);
    QVERIFY(removal.Mark("z4.tif"));
    removal.Commit();
    QCOMPARE(DataFolderFiles(env), Files{});
}

QTEST_MAIN(DataRepairTest)
#include "tst_datarepair.moc"
