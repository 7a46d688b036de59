/*
 * Covers the database layer from the text of an SQL literal up to two connections sharing one
 * file. The table-driven tests call SqlValue() and NullToText() directly. The others work on a
 * database file of their TestEnvironment, mostly through the global connection gcnDB, with a
 * second Connection playing another program. Tests that prepare the file themselves construct the
 * environment with false, change the file and only then connect.
 */
#include "support/ImmutableFile.h"
#include "support/TestEnvironment.h"

#include "DatabaseBuilder.h"
#include "core/Database.h"
#include "platform/DbError.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <sqlcipher/sqlite3.h>

#include <cmath>
#include <optional>
#include <thread>

class DatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void sqlValue_data();
    void sqlValue();
    void nullToText_data();
    void nullToText();
    void apostropheRoundTrip();
    void openDatabase_data();
    void openDatabase();
    void olderDatabaseOpensWhileItCannotBeWritten_data();
    void olderDatabaseOpensWhileItCannotBeWritten();
    void recordsetReadsTypesAndMoves();
    void textsReadIntoOneStringRowAfterRow();
    void rollbackUndoesTheTransaction();
    void shippedFileIsInWalMode();
    void readerGoesOnWhileTheOtherWrites();
    void secondWriterWaitsForTheFirst();
};

namespace {
int CabinetCount(Connection &connection)
{
    // An aggregate without GROUP BY yields one row even for an empty table, so Field(0) can be
    // read without asking Eof() first.
    Recordset rst;
    rst.Open("SELECT count(*) FROM Cabinet", connection);
    return rst.Field(0).toInt();
}

// A plain SQLite file, without a key, holding one table.
void WriteUnkeyedDatabase(const QString &path)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // SQLite writes nothing to a new file until the first change. The table is what gives the file
    // its content; without it this would be the zero-byte case over again.
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE Cabinet (CabinetID TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}
}

void DatabaseTest::sqlValue_data()
{
    QTest::addColumn<QVariant>("value");
    // Kept as an int and cast in the test, so that a row can also pass a value outside the kinds
    // SqlValue() handles: 0 gives quoted text, 1 a number, 2 a date, and 9 an empty string.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("null text") << QVariant() << 0 << "Null";
    QTest::newRow("null number") << QVariant() << 1 << "Null";
    QTest::newRow("empty text, any kind") << QVariant(QString()) << 2 << "Null";
    QTest::newRow("apostrophe doubled") << QVariant("O'Brien") << 0 << "'O''Brien'";
    QTest::newRow("text trimmed") << QVariant("  Tax 2003  ") << 0 << "'Tax 2003'";
    // Differs from the empty text above: that one becomes Null, while blanks trimmed down to
    // nothing stay a text, written as two apostrophes.
    QTest::newRow("blanks only are an empty text") << QVariant("   ") << 0 << "''";
    QTest::newRow("tab kept inside quotes") << QVariant("a\tb ") << 0 << "'a\tb'";
    QTest::newRow("number as text") << QVariant(42) << 0 << "'42'";
    QTest::newRow("number") << QVariant(12.5) << 1 << "12.5";
    QTest::newRow("integer") << QVariant(7) << 1 << "7";
    QTest::newRow("numeric text") << QVariant(" 12.50 ") << 1 << "12.5";
    // A comma is accepted only where it separates thousands: 1,000.50 becomes 1000.5, while 1,00
    // further down has two digits after the comma and becomes Null.
    QTest::newRow("thousands separators written plain") << QVariant("1,000.50") << 1 << "1000.5";
    QTest::newRow("negative") << QVariant("-3") << 1 << "-3";
    QTest::newRow("trailing point") << QVariant("5.") << 1 << "5";
    QTest::newRow("no digit before the point") << QVariant("-.5") << 1 << "-0.5";
    QTest::newRow("point alone is no number") << QVariant("-.") << 1 << "Null";
    QTest::newRow("NaN has no literal") << QVariant(std::nan("")) << 1 << "Null";
    QTest::newRow("infinity has no literal") << QVariant(-HUGE_VAL) << 1 << "Null";
    QTest::newRow("misplaced separator is no number") << QVariant("1,00") << 1 << "Null";
    QTest::newRow("not a number") << QVariant("12a") << 1 << "Null";
    // The leading 1 is not salvaged. As with 12a, the whole text has to read as a number, or the
    // literal is Null.
    QTest::newRow("injection attempt is no number") << QVariant("1; DROP TABLE Cabinet") << 1 << "Null";
    QTest::newRow("date") << QVariant(QDate(2004, 3, 7)) << 2 << "'2004-03-07'";
    // Typed dates are read month first, so 3/7/2004 is 7 March, and 31/12/2004 below gives Null
    // instead of being turned round to 31 December.
    QTest::newRow("typed date") << QVariant("3/7/2004") << 2 << "'2004-03-07'";
    QTest::newRow("iso text date") << QVariant("2004-03-07") << 2 << "'2004-03-07'";
    QTest::newRow("two-digit year, this century") << QVariant("3/7/04") << 2 << "'2004-03-07'";
    // The rows pin 04 to 2004 and 85 to 1985; where between them the century changes is not tested
    // here.
    QTest::newRow("two-digit year, last century") << QVariant("3/7/85") << 2 << "'1985-03-07'";
    QTest::newRow("month 31 is no date") << QVariant("31/12/2004") << 2 << "Null";
    QTest::newRow("no date") << QVariant("someday") << 2 << "Null";
    QTest::newRow("unknown kind") << QVariant("x") << 9 << "";
}

void DatabaseTest::sqlValue()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QCOMPARE(SqlValue(value, SqlKind(kind)), expected);
}

void DatabaseTest::nullToText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("null") << QVariant() << QVariant(QString());
    QTest::newRow("text trimmed") << QVariant("  Tax ") << QVariant("Tax");
    // The length of 13 is passed because a conversion without it would stop at the NUL: eight
    // characters for the word and its blank, one NUL, four of junk. What remains after the cut is
    // trimmed as well.
    QTest::newRow("cut at NUL") << QVariant(QString::fromLatin1("Invoice \0junk", 13)) << QVariant("Invoice");
    QTest::newRow("date") << QVariant(QDate(2004, 3, 7)) << QVariant("03/07/04");
    QTest::newRow("number unchanged") << QVariant(12.5) << QVariant(12.5);
}

void DatabaseTest::nullToText()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QCOMPARE(NullToText(value), expected);
}

void DatabaseTest::apostropheRoundTrip()
{
    TestEnvironment env;
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000003', " + SqlValue("O'Brien", SqlKind::Text) + ")");
    Recordset rst;
    // SqlValue() trims and doubles the apostrophe but keeps the case, giving 'o''brien'. Finding
    // the stored O'Brien therefore relies on the Name column comparing without regard to case.
    rst.Open("SELECT CabinetID FROM Cabinet WHERE Name=" + SqlValue("  o'brien ", SqlKind::Text), gcnDB);
    QVERIFY(!rst.Eof());
    QCOMPARE(rst.Field("CabinetID").toString(), QString("000003"));
}

void DatabaseTest::openDatabase_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("opens");

    QTest::newRow("shipped database") << "" << true;
    QTest::newRow("missing file") << "missing" << false;
    QTest::newRow("damaged file") << "damaged" << false;
    QTest::newRow("wrong key") << "wrong key" << false;
    QTest::newRow("zero-byte file") << "zero bytes" << false;
    QTest::newRow("unkeyed SQLite file with a table") << "unkeyed" << false;
    QTest::newRow("keyed, without the filing's tables") << "foreign" << false;
    QTest::newRow("keyed, missing a recycle-bin table") << "no DelDoc" << false;
}

void DatabaseTest::openDatabase()
{
    QFETCH(QString, damage);
    QFETCH(bool, opens);

    // The file has to be damaged before anything connects to it, so the environment is made with
    // false and the test calls OpenDatabase() itself.
    TestEnvironment env(false);
    const QString path = env.DataFile("VOBIX.db");
    if (damage == "missing") {
        QFile::remove(path);
    } else if (damage == "damaged") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // ReadWrite keeps the existing content, so the first 100 bytes survive and bytes 100 to
        // 4195 are overwritten. The QFile closes at the end of this block, which flushes the
        // damage before the database is opened.
        file.seek(100);
        file.write(QByteArray(4096, '\x5a'));
    } else if (damage == "wrong key") {
        QFile::remove(path);
        // Same schema as the real file, so the key is the one thing that can make it fail.
        QCOMPARE(BuildDatabaseFile(VOBIX_SCHEMA_PATH, path, "NOT-THE-KEY"), QString());
    } else if (damage == "zero bytes") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    } else if (damage == "unkeyed") {
        QFile::remove(path);
        WriteUnkeyedDatabase(path);
    } else if (damage == "foreign") {
        QFile::remove(path);
        QTemporaryFile schema;
        QVERIFY(schema.open());
        schema.write("CREATE TABLE Cabinet (CabinetID TEXT); CREATE TABLE Notes (Text TEXT);");
        // Closing flushes the SQL for the builder to read. The temporary file itself stays on disk
        // until schema is destroyed at the end of the block.
        schema.close();
        QCOMPARE(BuildDatabaseFile(schema.fileName(), path, kDatabasePassword), QString());
    } else if (damage == "no DelDoc") {
        QFile::remove(path);
        QCOMPARE(BuildShippedDatabase(path, "DROP TABLE DelDoc;"), QString());
    }
    // Taken after the damage and before the opening; nullopt stands for no file, so a missing file
    // that gets created shows up as a difference too.
    const std::optional<qint64> sizeBefore =
        QFile::exists(path) ? std::optional(QFileInfo(path).size()) : std::nullopt;

    bool ended = false;
    // A refused file makes OpenDatabase() leave by throwing ProgramEnded instead of returning
    // false, so the flag tells the two outcomes apart.
    try {
        QVERIFY(OpenDatabase());
    } catch (const ProgramEnded &) {
        ended = true;
    }
    QCOMPARE(ended, !opens);
    QCOMPARE(gcnDB.IsOpen(), opens);
    if (opens) {
        QVERIFY(env.boxes.isEmpty());
    } else {
        QCOMPARE(env.boxes.size(), 1);
        QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
        // The error number may be any digits, since the different kinds of damage need not fail
        // with the same one; the wording around it is fixed.
        QVERIFY2(QRegularExpression("^Error: \\d+ Failed to connect to the database\\.$").match(env.boxes[0].text).hasMatch(),
                 qPrintable(env.boxes[0].text));
        // A refused file is left as it was: a missing one is not created, an empty one stays empty.
        gcnDB.Close();
        QCOMPARE(QFile::exists(path) ? std::optional(QFileInfo(path).size()) : std::nullopt, sizeBefore);
    }
}

// A database made by an earlier version, which lacks a table of today's, opened while it
// cannot be written: the program opens and reads it as it does one of today's.
void DatabaseTest::olderDatabaseOpensWhileItCannotBeWritten_data()
{
    QTest::addColumn<bool>("readOnly");  // else another program holds the write lock
    QTest::newRow("read-only file") << true;
    QTest::newRow("another program writing") << false;
}

void DatabaseTest::olderDatabaseOpensWhileItCannotBeWritten()
{
    QFETCH(bool, readOnly);
    TestEnvironment env(false);
    const QString path = env.DataFile("VOBIX.db");
    QVERIFY(QFile::remove(path));
    QCOMPARE(BuildShippedDatabase(path, "DROP TABLE ReplacedFile;"), QString());
    // Filled only in the read-only case. Both this and otherProgram are declared after env and at
    // function level, so they last through the opening and are destroyed before the environment
    // is.
    std::optional<ImmutableFile> unwritable;
    Connection otherProgram;
    if (readOnly) {
        unwritable.emplace(path);
        QVERIFY(unwritable->set);
    } else {
        otherProgram.Open(path, kDatabasePassword, {});
        // Starting the transaction is enough to hold the write lock; no statement has to be run in
        // it.
        otherProgram.BeginTrans();
    }
    // A wait for the write lock fails soon rather than holding the test.
    const BriefWriteWait soon(gcnDB, std::chrono::seconds(1));
    try {
        // Called directly instead of OpenDatabase(), so a failure arrives as a DbError whose
        // description can be reported.
        ConnectDatabase(gcnDB);
        QVERIFY(CabinetCount(gcnDB) > 0);
    } catch (const DbError &error) {
        QFAIL(qPrintable(error.description));
    }
    gcnDB.Close();
}

void DatabaseTest::recordsetReadsTypesAndMoves()
{
    TestEnvironment env;
    // 3000000000 is above 2147483647, the largest 32-bit signed value, so a FileSize read through
    // a plain int would come back wrong.
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, DocDate, DocAmt, FileSize) VALUES "
                  "('00000001','000001','B', '2004-03-07', 12.5, 3000000000),"
                  "('00000002','000001','A', NULL, NULL, 1)");

    Recordset forward;
    forward.Open("SELECT Name, DocDate, DocAmt, FileSize FROM Document ORDER BY Name", gcnDB,
                 Recordset::CursorType::ForwardOnly);
    // A forward-only recordset does not know its number of rows and says -1, so callers must loop
    // on Eof() and not on the count.
    QCOMPARE(forward.RecordCount(), -1);
    // Column names are found whatever their case: the column is selected as Name.
    QCOMPARE(forward.Field("name").toString(), QString("A"));
    QVERIFY(forward.Field("DocDate").isNull());
    forward.MoveNext();
    QCOMPARE(forward.Field(1).toDate(), QDate(2004, 3, 7));
    QCOMPARE(forward.Field("FileSize").toLongLong(), 3000000000LL);
    forward.MoveNext();
    QVERIFY(forward.Eof());
    // Past the last row Field() throws; it does not hand out a null that could be mistaken for a
    // stored Null.
    QVERIFY_THROWS_EXCEPTION(DbError, forward.Field(0));

    Recordset still;
    still.Open("SELECT Name FROM Document ORDER BY Name", gcnDB);
    // The default cursor, unlike the forward-only one above, knows its count and can go back to
    // the first row.
    QCOMPARE(still.RecordCount(), 2);
    still.MoveNext();
    still.MoveFirst();
    QCOMPARE(still.Field(0).toString(), QString("A"));
    QVERIFY_THROWS_EXCEPTION(DbError, still.Field("NoSuchColumn"));
}

// A fill reads each row's texts into the same strings: a shorter text after a longer one, a
// text that is no plain text (Null, a number, a date) and one that begins with a byte-order
// mark each read as the field itself reads.
void DatabaseTest::textsReadIntoOneStringRowAfterRow()
{
    TestEnvironment env;
    // The 300 added letters make the first name far longer than the é in the next row, so anything
    // left over from the longer text would show.
    const QString longName = QString::fromUtf8("Übersicht der Verträge – 書類 ") + QString(300, u'x');
    const QString marked = QChar(0xFEFF) + QStringLiteral("Marked");
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, DocDate, DocAmt) VALUES "
                  "('00000001','000001'," + SqlValue(longName, SqlKind::Text) + ", '2004-03-07', 12.5),"
                  "('00000002','000001','é', NULL, NULL),"
                  "('00000003','000001'," + SqlValue(marked, SqlKind::Text) + ", NULL, 7),"
                  "('00000004','000001',NULL, NULL, NULL)");

    Recordset rows;
    rows.Open("SELECT Name, DocDate, DocAmt FROM Document ORDER BY DocumentID", gcnDB,
              Recordset::CursorType::ForwardOnly);
    // Declared outside the loop on purpose: strings made anew for each row would hide leftovers
    // from the row before.
    QString texts[3];
    QStringList names;
    for (; !rows.Eof(); rows.MoveNext()) {
        for (int column = 0; column < 3; ++column) {
            rows.ReadText(column, texts[column]);
            QCOMPARE(texts[column], rows.Field(column).toString());
        }
        names << texts[0];
    }
    // The byte-order mark is gone from the third name, and the Null of the fourth row reads as an
    // empty string, not as the name before it.
    QCOMPARE(names, QStringList({longName.trimmed(), "é", "Marked", QString()}));
}

void DatabaseTest::rollbackUndoesTheTransaction()
{
    TestEnvironment env;
    gcnDB.BeginTrans();
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000003', 'Gone')");
    // The failed statement must leave the transaction open, so that RollbackTrans() still has the
    // earlier insert to undo.
    QVERIFY_THROWS_EXCEPTION(DbError, gcnDB.Execute("INSERT INTO NoSuchTable VALUES (1)"));
    gcnDB.RollbackTrans();
    QVERIFY(!gcnDB.InTransaction());
    Recordset rst;
    rst.Open("SELECT * FROM Cabinet WHERE CabinetID='000003'", gcnDB);
    QVERIFY(rst.Eof());
}

void DatabaseTest::shippedFileIsInWalMode()
{
    TestEnvironment env(false);
    sqlite3 *db = nullptr;
    // Read through plain SQLite and read-only, so the mode reported is the one stored in the file
    // and not something Connection might set on opening.
    QCOMPARE(sqlite3_open_v2(env.DataFile("VOBIX.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
             SQLITE_OK);
    // The key has to be given before the first statement touches the file; otherwise the encrypted
    // pages cannot be read.
    QCOMPARE(sqlite3_key(db, kDatabasePassword, int(strlen(kDatabasePassword))), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
    // The returned text belongs to the statement and is freed with it, so it is copied into a
    // QString before sqlite3_finalize().
    const QString mode = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    QCOMPARE(mode, QString("wal"));
}

void DatabaseTest::readerGoesOnWhileTheOtherWrites()
{
    TestEnvironment env;
    Connection other;
    ConnectDatabase(other);
    QCOMPARE(FirstValue("PRAGMA synchronous"), QString("1"));  // NORMAL
    const int before = CabinetCount(other);

    // The other program is in the middle of a listing while this one writes and commits.
    Recordset listing;
    // Standing on its first row, the unfinished query keeps a read transaction open on the other
    // connection during the write and commit below.
    listing.Open("SELECT Name FROM Cabinet", other, Recordset::CursorType::ForwardOnly);
    QVERIFY(!listing.Eof());
    gcnDB.BeginTrans();
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000003', 'New')");
    QCOMPARE(CabinetCount(other), before);
    QElapsedTimer commit;
    commit.start();
    gcnDB.CommitTrans();
    // In WAL mode a commit appends to the log beside the readers. With a rollback journal it would
    // have to wait until the listing had finished.
    QVERIFY2(commit.elapsed() < 1000, "the commit waited for the reader");
    // While the listing is open, the other connection goes on seeing the state from before the
    // commit. It has to be closed before the new cabinet can be counted.
    listing.Close();
    QCOMPARE(CabinetCount(other), before + 1);
}

void DatabaseTest::secondWriterWaitsForTheFirst()
{
    TestEnvironment env;
    Connection other;
    ConnectDatabase(other);
    gcnDB.BeginTrans();
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000003', 'First')");

    QString failure;
    qint64 waited = 0;
    // The thread alone uses the other connection while it runs. It writes failure and waited,
    // which are read only after join(), so they need no lock.
    std::thread secondProgram([&] {
        QElapsedTimer clock;
        clock.start();
        try {
            // The wait happens here, not at the insert: the clock is read as soon as the
            // transaction has begun.
            other.BeginTrans();
            waited = clock.elapsed();
            other.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000004', 'Second')");
            other.CommitTrans();
        } catch (const DbError &error) {
            failure = error.description;
        }
    });
    constexpr int kHoldMs = 300;
    QThread::msleep(kHoldMs);
    // Must come before join(), because the second writer cannot get on until this commit releases
    // the lock.
    gcnDB.CommitTrans();
    secondProgram.join();

    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Half the hold time leaves room for a thread that starts late: one starting 100 ms after the
    // sleep began still waits about 200 ms, above the limit of 150.
    QVERIFY(waited >= kHoldMs / 2);
    // Identifiers are zero-padded, so comparing them as text also orders them as numbers; only the
    // two cabinets added here lie above 000002.
    QCOMPARE(FirstValue("SELECT group_concat(Name) FROM (SELECT Name FROM Cabinet WHERE CabinetID>'000002' "
                        "ORDER BY CabinetID)"),
             QString("First,Second"));
}

QTEST_MAIN(DatabaseTest)
#include "tst_database.moc"
