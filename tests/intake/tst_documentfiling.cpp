// New documents from scans and from the browser: the number, the file created new and the
// row with every property, taken together or not at all.
#include "support/FileLimit.h"
#include "support/ImageFixtures.h"
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "core/Documents.h"
#include "core/ReportedError.h"
#include "core/datafolder/TransientNames.h"
#include "intake/WebPageFiling.h"
#include "platform/DbError.h"
#include "platform/ImageFiles.h"
#include "scanning/ScanFiling.h"

#include <QDir>
#include <QtTest>

namespace {
// One bit per pixel, as Group 4 compression requires. The fill is needed because a new QImage has
// undefined contents.
QImage Page(int width = 80, int height = 60)
{
    QImage page(width, height, QImage::Format_Mono);
    page.fill(0);
    return page;
}

// The smallest set the tests share. Fields left at their defaults, such as amount and description,
// are set by the tests that check them.
DocumentProperties Properties()
{
    DocumentProperties properties;
    properties.name = QStringLiteral("Invoice 7");
    properties.created = QDate(2026, 3, 14);
    return properties;
}

// The stored row of a document, by column name.
QVariantMap Row(const QString &documentId)
{
    // A missing document gives an empty map, whose values read as 0 or an empty string. Check the
    // ID or a non-empty column as well before relying on a zero.
    Recordset rst;
    rst.Open("SELECT * FROM Document WHERE DocumentID='" + documentId + "'", gcnDB);
    QVariantMap row;
    if (!rst.Eof())
        for (const QString &column :
             QStringList{"FolderID", "Name", "Description", "Desc50", "DocumentLocked", "DocDate", "DocRef", "DocAmt",
                         "Field1", "Field2", "FileName", "FileType", "FileSize", "Del"})
            row[column] = rst.Field(column);
    return row;
}

// Counts deleted documents too, so a row left behind in any state is noticed.
int DocumentCount() { return FirstValue("SELECT count(*) FROM Document").toInt(); }

QStringList DataFiles(const TestEnvironment &env)
{
    // Hidden files are listed so that a leftover with a leading dot is seen as well. Sorting by
    // name lets two listings be compared directly.
    return QDir(env.DataFile("")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A browser that writes what it is given, or half of it and then fails.
class TestWriter : public WebPageWriter {
public:
    bool DownLoadFile(const QString &file) override { return Write(file, "<html><body>Rates</body></html>"); }
    bool DownLoadFileAsLink(const QString &file) override
    {
        return Write(file, "[InternetShortcut]\r\nURL=http://127.0.0.1/rates\r\n");
    }
    bool fails = false;
    // The paths in the order they were asked for. Tests read the first with value(0), which gives
    // an empty string if nothing was written.
    QStringList written;
    bool wroteInATransaction = false;

private:
    bool Write(const QString &file, const QByteArray &content)
    {
        // Recorded before the file is opened, so a failed attempt leaves its path for the test to
        // check.
        written << file;
        // Once true it stays true, so a later write outside a transaction cannot hide an earlier
        // one inside.
        wroteInATransaction = wroteInATransaction || gcnDB.InTransaction();
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        // A failing browser leaves the first 5 bytes, such as "<html", and then reports failure.
        // The result of write is not examined, so on a full disk this writer still reports success
        // and the filing has to find out for itself.
        out.write(fails ? content.left(5) : content);
        return !fails;
    }
};
}

class DocumentFilingTest : public QObject {
    Q_OBJECT
private slots:
    void scannedDocumentRows_data();
    void scannedDocumentRows();
    void pagesOfAScanInOneFile();
    void twoSavesTakeConsecutiveNumbers();
    void failuresLeaveNothing_data();
    void failuresLeaveNothing();
    void webPages_data();
    void webPages();
    void aFailingBrowserLeavesNothing();
    void duplicateNames_data();
    void duplicateNames();
};

void DocumentFilingTest::scannedDocumentRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("desc50");
    QTest::addColumn<QVariant>("storedAmount");
    // The sentence with its trailing space is 41 characters, 123 in three copies, which is enough
    // to cut 120 from.
    const QString longText = QString("A long description of a scanned invoice. ").repeated(3);
    // An empty amount has to be stored as null, not as 0.
    QTest::newRow("plain") << "Invoice 7" << "" << "" << false << "" << QVariant();
    // The grouping comma is dropped, so "1,234.50" is stored as 1234.5, and Desc50 takes the first
    // 50 of the 120 characters.
    QTest::newRow("120 characters, grouped amount, locked")
        << "R&D notes" << longText.left(120) << "1,234.50" << true << longText.left(50) << QVariant(1234.5);
    // The emoji takes two UTF-16 units, the 50th and 51st. Cutting at 50 units would split the
    // pair, so the expected text is 49 letters plus the whole emoji, 51 units in all.
    QTest::newRow("quotes and an emoji at the 50th character")
        << "O'Brien \"quote\"" << QString(49, 'x') + QString::fromUtf8("\xF0\x9F\x93\x84 tail") << "-.5" << false
        << QString(49, 'x') + QString::fromUtf8("\xF0\x9F\x93\x84") << QVariant(-0.5);
}

void DocumentFilingTest::scannedDocumentRows()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, amount);
    QFETCH(bool, locked);
    QFETCH(QString, desc50);
    QFETCH(QVariant, storedAmount);
    TestEnvironment env;
    DocumentProperties properties = Properties();
    properties.name = name;
    properties.description = description;
    properties.amount = amount;
    properties.locked = locked;
    properties.ref = "E-0430";
    properties.field1 = "paid";
    properties.field2 = "box 3";
    // The environment is new and has no documents, so the first number given out is 00000001.
    const QString id = FileScannedDocument({Page()}, ".tif", {TiffCompression::Group4, 75}, "000012", properties);
    QCOMPARE(id, QString("00000001"));
    const QVariantMap row = Row(id);
    QCOMPARE(row["FolderID"].toString(), QString("000012"));
    QCOMPARE(row["Name"].toString(), name);
    QCOMPARE(row["Description"].toString(), description);
    QCOMPARE(row["Desc50"].toString(), desc50);
    QCOMPARE(row["DocumentLocked"].toInt(), int(locked));
    QCOMPARE(row["DocDate"].toDate(), QDate(2026, 3, 14));
    QCOMPARE(row["DocRef"].toString(), QString("E-0430"));
    // Compared separately because a null reads as 0.0 and could not be told from a stored zero.
    QCOMPARE(row["DocAmt"].isNull(), storedAmount.isNull());
    if (!storedAmount.isNull())
        QCOMPARE(row["DocAmt"].toDouble(), storedAmount.toDouble());
    QCOMPARE(row["Field1"].toString(), QString("paid"));
    QCOMPARE(row["Field2"].toString(), QString("box 3"));
    QCOMPARE(row["FileName"].toString(), QString("00000001.tif"));
    QCOMPARE(row["FileType"].toInt(), 1);
    // Taken from the file on disk, so the stored size has to be that of the finished file.
    QCOMPARE(row["FileSize"].toLongLong(), QFileInfo(env.DataFile("00000001.tif")).size());
    QCOMPARE(row["Del"].toInt(), 0);
    // Reads the compression back from the file, which shows that the requested Group4 reached the
    // encoder and not just that a TIFF was written.
    QCOMPARE(int(StoredCompression(env.DataFile("00000001.tif"))), COMPRESSION_CCITTFAX4);
}

void DocumentFilingTest::pagesOfAScanInOneFile()
{
    TestEnvironment env;
    // The three widths differ, so the width of 100 found on the last page also proves the page
    // order.
    const QString id = FileScannedDocument({Page(80, 60), Page(90, 60), Page(100, 60)}, ScanFileExtension(0, true), {},
                                           "000012", Properties());
    const ImageFileContent content = ReadImageFile(env.DataFile(id + ".tif"));
    // Checked first so that the index of the third page below is valid.
    QCOMPARE(int(content.pages.size()), 3);
    QCOMPARE(content.pages[2].width(), 100);
    QCOMPARE(Row(id)["FileSize"].toLongLong(), QFileInfo(env.DataFile(id + ".tif")).size());
}

void DocumentFilingTest::twoSavesTakeConsecutiveNumbers()
{
    // The table is empty, so the row numbers alone would give 00000001. The stray file makes the
    // first scan take 00000002, and the second goes on with 00000003.
    TestEnvironment env;
    // A stray file under the name the next scan would take is passed over and kept as it was.
    env.WriteDataFile("00000001.bmp", "stray");
    const QString first = FileScannedDocument({Page()}, ".bmp", {}, "000012", Properties());
    const QString second = FileScannedDocument({Page()}, ".jpg", {}, "000012", Properties());
    QCOMPARE(QStringList({first, second}), QStringList({"00000002", "00000003"}));
    QCOMPARE(FileBytes(env.DataFile("00000001.bmp")), QByteArray("stray"));
    // The format is read from the content, so a file that only carries the .jpg name would not
    // pass.
    QCOMPARE(ReadImageFile(env.DataFile("00000003.jpg")).format, QByteArray("jpeg"));
}

void DocumentFilingTest::failuresLeaveNothing_data()
{
    QTest::addColumn<bool>("webPage");
    QTest::addColumn<QString>("failure");
    // Each of the three failures runs once for a scan and once for a web page, giving six rows.
    for (const bool webPage : {false, true}) {
        const QString filer = webPage ? "web page: " : "scan: ";
        // The name is passed as an argument to "%s" because addRow treats its first parameter as a
        // printf format.
        QTest::addRow("%s", qPrintable(filer + "the row is refused")) << webPage << "insert";
        QTest::addRow("%s", qPrintable(filer + "the disk is full")) << webPage << "disk";
        QTest::addRow("%s", qPrintable(filer + "no number is left")) << webPage << "number";
    }
}

void DocumentFilingTest::failuresLeaveNothing()
{
    QFETCH(bool, webPage);
    QFETCH(QString, failure);
    TestEnvironment env;
    // A stray file under the next number stays as it was, whatever happens.
    env.WriteDataFile("00000001.htm", "stray");
    // The trigger makes SQLite reject the insert, so the filing fails at the row and any file made
    // for it has to go.
    if (failure == "insert")
        gcnDB.Execute("CREATE TRIGGER refuse BEFORE INSERT ON Document BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // This is the highest number that fits in eight digits, so there is no next one.
    if (failure == "number")
        gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name) VALUES ('99999999', '000001', 'Last')");
    // Both baselines are taken after the setup, so the stray file and the inserted row count as
    // already there.
    const int documents = DocumentCount();
    const QStringList files = DataFiles(env);
    QString filed;
    bool thrown = false;
    TestWriter writer;
    try {
        // Lives inside the try block, so the limit is lifted on success or exception alike, before
        // the checks below use the disk again.
        std::unique_ptr<FileSizeLimit> full;
        if (failure == "disk")
            full = std::make_unique<FileSizeLimit>(webPage ? 8 : 64);
        // The limits lie below what gets written: 8 against the 31 bytes of the web page, and 64
        // against a page of 400 by 400 pixels, 20000 bytes before compression.
        filed = webPage ? FileWebPage(writer, false, "000012", Properties())
                        : FileScannedDocument({Page(400, 400)}, ".tif", {}, "000012", Properties());
    } catch (const DbError &) {
        thrown = true;
    } catch (const ReportedError &) {
        thrown = true;
    }
    // A scan has to report its failure by an exception. A web page may either throw or return an
    // empty ID.
    QVERIFY(thrown || (webPage && filed.isEmpty()));
    QCOMPARE(DocumentCount(), documents);
    QCOMPARE(DataFiles(env), files);
    QCOMPARE(FileBytes(env.DataFile("00000001.htm")), QByteArray("stray"));
    // A transaction left open would take in whatever the program wrote next.
    QVERIFY(!gcnDB.InTransaction());
}

// The choice between page and link decides both which writer method is called and the extension,
// .htm or .url.
void DocumentFilingTest::webPages_data()
{
    QTest::addColumn<bool>("asLink");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("the page") << false << "00000001.htm" << QByteArray("<html><body>Rates</body></html>");
    QTest::newRow("a link") << true << "00000001.url"
                            << QByteArray("[InternetShortcut]\r\nURL=http://127.0.0.1/rates\r\n");
}

void DocumentFilingTest::webPages()
{
    QFETCH(bool, asLink);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    TestEnvironment env;
    TestWriter writer;
    DocumentProperties properties = Properties();
    properties.description = "Electricity rates";
    properties.amount = "12.5";
    properties.ref = "W-1";
    properties.field1 = "f1";
    properties.field2 = "f2";
    properties.locked = true;
    const QString id = FileWebPage(writer, asLink, "000012", properties);
    QCOMPARE(id, QString("00000001"));
    // Written under a name of its own, which the repair clears after a kill, then brought
    // in; it goes once the document has its file.
    QCOMPARE(ParseTransientName(QFileInfo(writer.written.value(0)).fileName()).kind, TransientKind::Staging);
    QVERIFY(!QFileInfo::exists(writer.written.value(0)));
    // A slow page must not keep the other program from writing.
    QVERIFY(!writer.wroteInATransaction);
    // Compared byte for byte, so the line ends of the link file must come through unchanged.
    QCOMPARE(FileBytes(env.DataFile(fileName)), content);
    const QVariantMap row = Row(id);
    QCOMPARE(row["FileName"].toString(), fileName);
    // Web pages and links are both stored as type 4, where the scanned TIFF above has type 1.
    QCOMPARE(row["FileType"].toInt(), 4);
    QCOMPARE(row["FileSize"].toLongLong(), qint64(content.size()));
    QCOMPARE(row["Description"].toString(), QString("Electricity rates"));
    // A description under 50 characters is repeated whole in the short column.
    QCOMPARE(row["Desc50"].toString(), QString("Electricity rates"));
    QCOMPARE(row["DocDate"].toDate(), QDate(2026, 3, 14));
    QCOMPARE(row["DocAmt"].toDouble(), 12.5);
    QCOMPARE(row["DocRef"].toString(), QString("W-1"));
    // Joining the two values checks both at once and also their order: swapped fields would give
    // "f2f1".
    QCOMPARE(row["Field1"].toString() + row["Field2"].toString(), QString("f1f2"));
    QCOMPARE(row["DocumentLocked"].toInt(), 1);
}

void DocumentFilingTest::aFailingBrowserLeavesNothing()
{
    TestEnvironment env;
    TestWriter writer;
    writer.fails = true;
    const QStringList files = DataFiles(env);
    // A browser that reports failure is answered with an empty ID and no exception, which would
    // end this test.
    QCOMPARE(FileWebPage(writer, true, "000012", Properties()), QString());
    QCOMPARE(DocumentCount(), 0);
    QCOMPARE(DataFiles(env), files);
    // The half-written file must be gone as well, even though no document was ever made for it.
    QVERIFY(!QFileInfo::exists(writer.written.value(0)));
    QVERIFY(!gcnDB.InTransaction());
}

void DocumentFilingTest::duplicateNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("taken");
    QTest::newRow("same folder") << "Invoice April" << "000012" << true;
    QTest::newRow("another case") << "INVOICE april" << "000012" << true;
    // A deleted document still holds its name in the folder, so a new one cannot take it.
    QTest::newRow("in the recycle bin") << "Old Invoice" << "000012" << true;
    QTest::newRow("another folder") << "Invoice April" << "000013" << false;
    // The quote must reach the query as part of the name; if it ended the SQL string early, the
    // lookup would fail instead of answering no.
    QTest::newRow("a quote in the name") << "O'Brien" << "000012" << false;
}

void DocumentFilingTest::duplicateNames()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(bool, taken);
    TestEnvironment env;
    // Both rows are in folder 000012, one live and one deleted, so folder 000013 has no names and
    // the same name is free there.
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, Del) VALUES ('00000001', '000012', "
                  "'Invoice April', 0), ('00000002', '000012', 'Old Invoice', 1)");
    QCOMPARE(DocumentNameTaken(name, folder), taken);
}

QTEST_MAIN(DocumentFilingTest)
#include "tst_documentfiling.moc"
