/*
 * Checks how a held document is deleted as one unit of three parts: its OnHold row, its file in
 * the data folder and its node in the browse tree. HeldItems puts two such items in place; the
 * tests that use it act on item 5, while item 6 shows whether a delete reaches too far. A success
 * removes row and node and posts a notice; a failure shows one error box and leaves row, node and
 * selection as they were. DeleteDataFile is the quiet counterpart, which works on a file name
 * alone and reports nothing.
 */
#include "support/ImmutableFile.h"
#include "support/TestEnvironment.h"

#include "core/datafolder/DataFiles.h"
#include "core/Database.h"
#include "core/HoldingArea.h"
#include "platform/TreeControl.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {
// The holding area's branch of the browse tree with two held items, 5 and 6, whose rows
// and files are in place.
struct HeldItems {
    explicit HeldItems(TestEnvironment &env)
    {
        gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name, FileName, FileType, FileSize) VALUES "
                      "(5, 'Unknown5', 'z5.tif', 3, 4), (6, 'Unknown6', 'z6.jpg', 2, 4)");
        env.WriteDataFile("z5.tif", "scan");
        env.WriteDataFile("z6.jpg", "scan");
        // Parents go in before their children, since each call names its parent by key. A held
        // item's key is its SeqNum followed by OH, so 5OH stands for row 5.
        tree.AddNode("", "000001C", "ONHOLD", {});
        tree.AddNode("000001C", "000001D", "Scanned Items", {});
        tree.AddNode("000001D", "000001F", "Waiting to be Filed", {});
        tree.AddNode("000001F", "5OH", "Unknown5", {});
        tree.AddNode("000001F", "6OH", "Unknown6", {});
        // Item 5 starts out selected, so a test can tell whether the selection moved to the parent
        // or stayed.
        tree.SelectNode("5OH");
    }

    static int RowCount(int seqNum)
    {
        Recordset rst;
        rst.Open(QString("SELECT count(*) FROM OnHold WHERE SeqNum=%1").arg(seqNum), gcnDB);
        return rst.Field(0).toInt();
    }

    TreeControl tree;
};
}

class HoldingAreaTest : public QObject {
    Q_OBJECT
private slots:
    void deletesRowFileAndNode_data();
    void deletesRowFileAndNode();
    void failureKeepsTheHeldItem_data();
    void failureKeepsTheHeldItem();
    void deleteDataFile();
    void removesNothingButAPlainDataFile_data();
    void removesNothingButAPlainDataFile();
};

// What is already missing from item 5 before the delete; all three cases must still end in
// success.
enum class Gone { Nothing, File, Row };
Q_DECLARE_METATYPE(Gone)

void HoldingAreaTest::deletesRowFileAndNode_data()
{
    QTest::addColumn<Gone>("gone");
    QTest::newRow("file present") << Gone::Nothing;
    QTest::newRow("file already removed by hand") << Gone::File;
    QTest::newRow("row already gone: the node goes too") << Gone::Row;
}

void HoldingAreaTest::deletesRowFileAndNode()
{
    QFETCH(Gone, gone);
    TestEnvironment env;
    HeldItems held(env);
    if (gone == Gone::File)
        QVERIFY(QFile::remove(env.DataFile("z5.tif")));
    if (gone == Gone::Row)
        gcnDB.Execute("DELETE FROM OnHold WHERE SeqNum=5");

    QVERIFY(DeleteOnHoldDocument("5OH", held.tree));

    QCOMPARE(HeldItems::RowCount(5), 0);
    // Without its row nothing names the file any more, so it is left alone.
    QCOMPARE(QFile::exists(env.DataFile("z5.tif")), gone == Gone::Row);
    QVERIFY(!held.tree.Exists("5OH"));
    QCOMPARE(held.tree.SelectedKey(), QString("000001F"));
    QCOMPARE(env.notices, QStringList{"Successfully deleted the document."});
    QVERIFY(env.boxes.isEmpty());
    // The other held item is untouched.
    QCOMPARE(HeldItems::RowCount(6), 1);
    QVERIFY(QFile::exists(env.DataFile("z6.jpg")));
    QVERIFY(held.tree.Exists("6OH"));
}

enum class Failure { RowDeleteRefused, RowDeleteSkipped, FolderInTheWay, ImmutableFile, KeyWithoutNumber };
Q_DECLARE_METATYPE(Failure)

void HoldingAreaTest::failureKeepsTheHeldItem_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("errorNumber");
    // A file that stays is named, so that the user can act on it; a statement's own text is not shown.
    QTest::addColumn<QString>("named");
    QTest::newRow("row delete refused") << Failure::RowDeleteRefused << "5OH" << 19 << "";
    QTest::newRow("row delete deletes nothing") << Failure::RowDeleteSkipped << "5OH" << 3021 << "";
    const QString fileStays = "z5.tif cannot be removed from the data folder, so nothing was removed.";
    QTest::newRow("a folder in the file's place") << Failure::FolderInTheWay << "5OH" << 75 << fileStays;
    QTest::newRow("file is immutable") << Failure::ImmutableFile << "5OH" << 75 << fileStays;
    // Without its OH ending the key reads 5 OR 1=1, which as part of a WHERE clause would match
    // both rows; the row counts at the end would show that.
    QTest::newRow("key holds no number") << Failure::KeyWithoutNumber << "5 OR 1=1 OH" << 13 << "";
}

void HoldingAreaTest::failureKeepsTheHeldItem()
{
    QFETCH(Failure, failure);
    QFETCH(QString, key);
    QFETCH(int, errorNumber);
    QFETCH(QString, named);
    TestEnvironment env;
    HeldItems held(env);
    bool fileKept = true;
    // Declared outside the switch so that the guard lives through the delete call, and after env
    // so that it is destroyed before env is.
    std::unique_ptr<ImmutableFile> immutable;
    switch (failure) {
    case Failure::RowDeleteRefused:
        gcnDB.Execute("CREATE TRIGGER KeepHeld BEFORE DELETE ON OnHold BEGIN SELECT RAISE(ABORT, 'kept'); END");
        break;
    case Failure::RowDeleteSkipped:
        // RAISE(IGNORE) drops the row's deletion without an error, so the statement succeeds with
        // no rows changed and the failure has to be noticed by that missing effect.
        gcnDB.Execute("CREATE TRIGGER KeepHeld BEFORE DELETE ON OnHold BEGIN SELECT RAISE(IGNORE); END");
        break;
    case Failure::ImmutableFile:
        immutable = std::make_unique<ImmutableFile>(env.DataFile("z5.tif"));
        QVERIFY(immutable->set);
        break;
    case Failure::FolderInTheWay:
        // A folder with content stands where the held file is: it cannot be removed.
        QVERIFY(QFile::remove(env.DataFile("z5.tif")));
        QVERIFY(QDir().mkpath(env.DataFile("z5.tif/inside")));
        // The held file was taken away by the test itself, so the check that it survives does not
        // apply.
        fileKept = false;
        break;
    case Failure::KeyWithoutNumber:
        break;
    }

    QVERIFY(!DeleteOnHoldDocument(key, held.tree));

    const QString failed = QString("Error: %1 Failed to process the user request.").arg(errorNumber);
    QCOMPARE(env.BoxTexts(), QStringList{named.isEmpty() ? failed : failed + '\n' + named});
    QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
    QVERIFY(env.notices.isEmpty());
    // An open transaction here would pull later statements into it, so a failed delete has to end
    // its own.
    QVERIFY(!gcnDB.InTransaction());
    QCOMPARE(HeldItems::RowCount(5), 1);
    if (fileKept)
        QVERIFY(QFile::exists(env.DataFile("z5.tif")));
    QVERIFY(held.tree.Exists("5OH"));
    QCOMPARE(held.tree.SelectedKey(), QString("5OH"));
    QCOMPARE(HeldItems::RowCount(6), 1);
}

void HoldingAreaTest::deleteDataFile()
{
    TestEnvironment env;
    env.WriteDataFile("tz1.tif", "work");
    env.WriteDataFile("00000001.tif", "document");
    DeleteDataFile("tz1.tif");
    QVERIFY(!QFile::exists(env.DataFile("tz1.tif")));
    QVERIFY(QFile::exists(env.DataFile("00000001.tif")));

    DeleteDataFile("tz1.tif");  // no longer there
    QVERIFY(QDir().mkpath(env.DataFile("zmulti1.tif/inside")));
    DeleteDataFile("zmulti1.tif");  // cannot be deleted
    QVERIFY(QFile::exists(env.DataFile("zmulti1.tif")));
    QVERIFY(env.boxes.isEmpty());
    QVERIFY(env.notices.isEmpty());
}

void HoldingAreaTest::removesNothingButAPlainDataFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("the database") << "VOBIX.db";
    QTest::newRow("its journal") << "VOBIX.db-wal";
    QTest::newRow("its shared memory") << "VOBIX.db-shm";
    QTest::newRow("outside the data folder") << "../outside.txt";
    QTest::newRow("empty: the data folder itself") << "";
    QTest::newRow("plain name of a missing file") << "z9.tif";
}

void HoldingAreaTest::removesNothingButAPlainDataFile()
{
    QFETCH(QString, fileName);
    TestEnvironment env;
    HeldItems held(env);
    const QString outside = env.AppFolder() + "/outside.txt";
    {
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // Row 5 now names the file under test, so the second delete below reaches it through the row
    // and the first one by name. z5.tif loses its reference and must stay in the listing too.
    gcnDB.Execute("UPDATE OnHold SET FileName=" + SqlValue(fileName, SqlKind::Text) + " WHERE SeqNum=5");
    const QDir data(env.DataFile(""));
    const QStringList before = data.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    // The listing proves that the journal was spared only if the journal was there to begin with.
    QVERIFY(before.contains("VOBIX.db-wal"));

    DeleteDataFile(fileName);
    // A name with nothing to remove behind it does not block the delete: the row and the node
    // still go.
    QVERIFY(DeleteOnHoldDocument("5OH", held.tree));

    QCOMPARE(HeldItems::RowCount(5), 0);
    QVERIFY(!held.tree.Exists("5OH"));
    QCOMPARE(data.entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    QVERIFY(QFile::exists(outside));
    // Closing and connecting anew makes the last query read the database from its files, so it
    // would fail if the delete had taken them away.
    gcnDB.Close();
    Connection reopened;
    ConnectDatabase(reopened);
    Recordset rst;
    rst.Open("SELECT FileName FROM OnHold WHERE SeqNum=6", reopened);
    QCOMPARE(rst.Field(0).toString(), QString("z6.jpg"));
}

QTEST_MAIN(HoldingAreaTest)
#include "tst_holdingarea.moc"
