#include "support/TestEnvironment.h"

#include "DatabaseBuilder.h"
#include "core/Database.h"
#include "platform/DbError.h"

#include <QDate>
#include <QFile>
#include <QtTest>

#include <cmath>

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
    void recordsetReadsTypesAndMoves();
    void rollbackUndoesTheTransaction();
};

void DatabaseTest::sqlValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("null text") << QVariant() << 0 << "Null";
    QTest::newRow("null number") << QVariant() << 1 << "Null";
    QTest::newRow("empty text, any kind") << QVariant(QString()) << 2 << "Null";
    QTest::newRow("apostrophe doubled") << QVariant("O'Brien") << 0 << "'O''Brien'";
    QTest::newRow("text trimmed") << QVariant("  Tax 2003  ") << 0 << "'Tax 2003'";
    QTest::newRow("blanks only are an empty text") << QVariant("   ") << 0 << "''";
    QTest::newRow("tab kept inside quotes") << QVariant("a\tb ") << 0 << "'a\tb'";
    QTest::newRow("number as text") << QVariant(42) << 0 << "'42'";
    QTest::newRow("number") << QVariant(12.5) << 1 << "12.5";
    QTest::newRow("integer") << QVariant(7) << 1 << "7";
    QTest::newRow("numeric text") << QVariant(" 12.50 ") << 1 << "12.5";
    QTest::newRow("thousands separators written plain") << QVariant("1,000.50") << 1 << "1000.5";
    QTest::newRow("negative") << QVariant("-3") << 1 << "-3";
    QTest::newRow("trailing point") << QVariant("5.") << 1 << "5";
    QTest::newRow("no digit before the point") << QVariant("-.5") << 1 << "-0.5";
    QTest::newRow("point alone is no number") << QVariant("-.") << 1 << "Null";
    QTest::newRow("NaN has no literal") << QVariant(std::nan("")) << 1 << "Null";
    QTest::newRow("infinity has no literal") << QVariant(-HUGE_VAL) << 1 << "Null";
    QTest::newRow("misplaced separator is no number") << QVariant("1,00") << 1 << "Null";
    QTest::newRow("not a number") << QVariant("12a") << 1 << "Null";
    QTest::newRow("injection attempt is no number") << QVariant("1; DROP TABLE Cabinet") << 1 << "Null";
    QTest::newRow("date") << QVariant(QDate(2004, 3, 7)) << 2 << "'2004-03-07'";
    QTest::newRow("typed date") << QVariant("3/7/2004") << 2 << "'2004-03-07'";
    QTest::newRow("iso text date") << QVariant("2004-03-07") << 2 << "'2004-03-07'";
    QTest::newRow("two-digit year, this century") << QVariant("3/7/04") << 2 << "'2004-03-07'";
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
}

void DatabaseTest::openDatabase()
{
    QFETCH(QString, damage);
    QFETCH(bool, opens);

    TestEnvironment env(false);
    const QString path = env.DataFile("VOBIX.db");
    if (damage == "missing") {
        QFile::remove(path);
    } else if (damage == "damaged") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(100);
        file.write(QByteArray(4096, '\x5a'));
    } else if (damage == "wrong key") {
        QFile::remove(path);
        QCOMPARE(BuildDatabaseFile(VOBIX_SCHEMA_PATH, path, "NOT-THE-KEY"), QString());
    }

    bool ended = false;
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
        QVERIFY2(QRegularExpression("^Error: \\d+ Failed to connect to the database\\.$").match(env.boxes[0].text).hasMatch(),
                 qPrintable(env.boxes[0].text));
    }
}

void DatabaseTest::recordsetReadsTypesAndMoves()
{
    TestEnvironment env;
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, DocDate, DocAmt, FileSize) VALUES "
                  "('00000001','000001','B', '2004-03-07', 12.5, 3000000000),"
                  "('00000002','000001','A', NULL, NULL, 1)");

    Recordset forward;
    forward.Open("SELECT Name, DocDate, DocAmt, FileSize FROM Document ORDER BY Name", gcnDB,
                 Recordset::CursorType::ForwardOnly);
    QCOMPARE(forward.RecordCount(), -1);
    QCOMPARE(forward.Field("name").toString(), QString("A"));
    QVERIFY(forward.Field("DocDate").isNull());
    forward.MoveNext();
    QCOMPARE(forward.Field(1).toDate(), QDate(2004, 3, 7));
    QCOMPARE(forward.Field("FileSize").toLongLong(), 3000000000LL);
    forward.MoveNext();
    QVERIFY(forward.Eof());
    QVERIFY_THROWS_EXCEPTION(DbError, forward.Field(0));

    Recordset still;
    still.Open("SELECT Name FROM Document ORDER BY Name", gcnDB);
    QCOMPARE(still.RecordCount(), 2);
    still.MoveNext();
    still.MoveFirst();
    QCOMPARE(still.Field(0).toString(), QString("A"));
    QVERIFY_THROWS_EXCEPTION(DbError, still.Field("NoSuchColumn"));
}

void DatabaseTest::rollbackUndoesTheTransaction()
{
    TestEnvironment env;
    gcnDB.BeginTrans();
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000003', 'Gone')");
    QVERIFY_THROWS_EXCEPTION(DbError, gcnDB.Execute("INSERT INTO NoSuchTable VALUES (1)"));
    gcnDB.RollbackTrans();
    QVERIFY(!gcnDB.InTransaction());
    Recordset rst;
    rst.Open("SELECT * FROM Cabinet WHERE CabinetID='000003'", gcnDB);
    QVERIFY(rst.Eof());
}

QTEST_MAIN(DatabaseTest)
#include "tst_database.moc"
