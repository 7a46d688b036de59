// Importing files without the dialog: the file-kind and stored-name rules, and filing one
// file as the number, its copy created new and its row, together or not at all.
#include "support/ImageFixtures.h"
#include "support/TestEnvironment.h"

#include "core/DataFiles.h"
#include "core/Database.h"
#include "core/Identifiers.h"
#include "intake/ImportFiling.h"
#include "platform/DbError.h"

#include <QDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
int DocumentCount() { return FirstValue("SELECT count(*) FROM Document").toInt(); }

QStringList DataFiles(const TestEnvironment &env)
{
    return QDir(env.DataFile("")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString WriteSource(const QTemporaryDir &folder, const QString &name, const QByteArray &content)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write source file");
    return file.fileName();
}
}

class ImportFilingTest : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void aFiledFile();
    void failuresLeaveNothing_data();
    void failuresLeaveNothing();
    void aFileThatAppearsUnderTheNewNameIsKept();
};

void ImportFilingTest::rules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("stored");  // for the number 00000042
    QTest::newRow("Letter.doc") << "Letter.doc" << 2 << "00000042.doc";
    QTest::newRow("Photo.JPG keeps its case") << "Photo.JPG" << 1 << "00000042.JPG";
    QTest::newRow("memo.jpeg: four letters kept, yet no image kind") << "memo.jpeg" << 5 << "00000042.jpeg";
    QTest::newRow("notes.backup: more than four letters") << "notes.backup" << 5 << "00000042";
    QTest::newRow("README: no extension") << "README" << 5 << "00000042";
    QTest::newRow("DOC: the whole name counts") << "DOC" << 2 << "00000042";
    QTest::newRow("the last dot counts") << "Scan 01.final.Tiff" << 1 << "00000042.Tiff";
    QTest::newRow("Budget.xls") << "Budget.xls" << 3 << "00000042.xls";
    QTest::newRow("page.html") << "page.html" << 4 << "00000042.html";
    QTest::newRow("index.HTM") << "index.HTM" << 4 << "00000042.HTM";
    QTest::newRow("icons: bmp, ico, gif") << "logo.gif" << 1 << "00000042.gif";
    QTest::newRow("report.docx") << "report.docx" << 5 << "00000042.docx";
    QTest::newRow("picture.png") << "picture.png" << 5 << "00000042.png";
}

void ImportFilingTest::rules()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, stored);
    QCOMPARE(FileKindOf(name), kind);
    QCOMPARE(StoredFileName(name, "00000042"), stored);
}

void ImportFilingTest::aFiledFile()
{
    TestEnvironment env;
    QTemporaryDir sources;
    const QByteArray content(70001, 'x');
    const QString source = WriteSource(sources, "Photo.JPG", content);
    const QString id = ImportFile(source, "Photo.JPG", "000012");
    QCOMPARE(id, QString("00000001"));
    // The columns the import does not write keep the table's defaults.
    QCOMPARE(FirstValue("SELECT FolderID||'|'||Name||'|'||FileName||'|'||FileType||'|'||FileSize||'|'||DocDate||'|'||"
                        "Del||'|'||DocumentLocked||'|'||quote(Description)||'|'||quote(DocAmt)||'|'||quote(DocRef) "
                        "FROM Document WHERE DocumentID='00000001'"),
             "000012|Photo.JPG|00000001.JPG|1|70001|" + QDate::currentDate().toString(Qt::ISODate) +
                 "|0|0|NULL|NULL|NULL");
    QCOMPARE(FileBytes(env.DataFile("00000001.JPG")), content);
    // The source stays where it was.
    QCOMPARE(FileBytes(source), content);
    QVERIFY(!gcnDB.InTransaction());
}

void ImportFilingTest::failuresLeaveNothing_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("number");
    QTest::newRow("the row is refused") << "insert" << 0;
    QTest::newRow("the source is gone") << "source" << int(ErrorNumber::FileNotFound);
}

void ImportFilingTest::failuresLeaveNothing()
{
    QFETCH(QString, failure);
    QFETCH(int, number);
    TestEnvironment env;
    QTemporaryDir sources;
    const QString source = WriteSource(sources, "Letter.doc", "letter");
    ImportFile(WriteSource(sources, "First.doc", "first"), "First.doc", "000012");
    if (failure == "insert")
        gcnDB.Execute("CREATE TRIGGER refuse BEFORE INSERT ON Document BEGIN SELECT RAISE(ABORT, 'refused'); END");
    else
        QFile::remove(source);
    const QStringList files = DataFiles(env);
    bool thrown = false;
    try {
        ImportFile(source, "Letter.doc", "000012");
    } catch (const DbError &error) {
        thrown = true;
        if (number)
            QCOMPARE(error.number, number);
    }
    QVERIFY(thrown);
    // The earlier document keeps its row and file; the failed one leaves neither.
    QCOMPARE(DocumentCount(), 1);
    QCOMPARE(DataFiles(env), files);
    QCOMPARE(FileBytes(env.DataFile("00000001.doc")), QByteArray("first"));
    QVERIFY(!gcnDB.InTransaction());
}

void ImportFilingTest::aFileThatAppearsUnderTheNewNameIsKept()
{
    TestEnvironment env;
    QTemporaryDir sources;
    const QString source = WriteSource(sources, "Letter.doc", "letter");
    // A file lying there already: its number is passed over.
    env.WriteDataFile("00000001.doc", "stray");
    QCOMPARE(ImportFile(source, "Letter.doc", "000012"), QString("00000002"));
    QCOMPARE(FileBytes(env.DataFile("00000001.doc")), QByteArray("stray"));

    // Another program's file, created under the next number in the same instant as the
    // folder was last seen, so that the numbering cannot know of it: it is not replaced.
    struct stat folder {};
    QCOMPARE(::stat(QFile::encodeName(env.DataFile("")).constData(), &folder), 0);
    env.WriteDataFile("00000003.doc", "another program's");
    const timespec times[2] = {folder.st_atim, folder.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(env.DataFile("")).constData(), times, 0), 0);
    bool refused = false;
    try {
        ImportFile(source, "Letter.doc", "000012");
    } catch (const DbError &error) {
        refused = error.number == ErrorNumber::FileExists;
    }
    QVERIFY(refused);
    QCOMPARE(FileBytes(env.DataFile("00000003.doc")), QByteArray("another program's"));
    QCOMPARE(DocumentCount(), 1);
    QVERIFY(!gcnDB.InTransaction());
    // The next try knows of the file and takes the number after it.
    QCOMPARE(ImportFile(source, "Letter.doc", "000012"), QString("00000004"));
    QCOMPARE(FileBytes(env.DataFile("00000004.doc")), QByteArray("letter"));
}

QTEST_MAIN(ImportFilingTest)
#include "tst_importfiling.moc"
