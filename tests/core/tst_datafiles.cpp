/*
 * Checks how files enter the data folder and how the names given to them stay in step with the
 * Document table. NextDocumentID() proposes a number that neither a row nor a file of that name
 * uses, IncomingDataFile copies a source in, and GiveName() ties its final name to a Transaction.
 * The tests play another program by writing straight into the folder between these steps. They
 * then compare file contents, folder listings and error numbers with what was there before.
 */
#include "support/TestEnvironment.h"

#include "core/datafolder/DataFileRemoval.h"
#include "core/datafolder/DataFileReplacement.h"
#include "core/datafolder/DataFiles.h"
#include "core/Database.h"
#include "core/datafolder/TransientNames.h"
#include "core/Identifiers.h"
#include "core/datafolder/IncomingDataFile.h"
#include "platform/DbError.h"
#include "platform/Transaction.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <filesystem>

namespace {
QByteArray Content(const QString &path)
{
    QFile file(path);
    // The marker text keeps a missing file apart from an empty one, which would read as an empty
    // array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList DataFolderNames(const TestEnvironment &env)
{
    // Hidden and System widen the listing to names beginning with a dot and to links that lead
    // nowhere, so leftovers of those kinds show up in the comparisons too.
    return QDir(env.DataFile("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// A file outside the data folder to be copied in, as an import or a scan would.
QString WriteSource(const TestEnvironment &env, const QByteArray &content)
{
    const QString path = env.AppFolder() + "/source.pdf";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write source");
    return path;
}

std::filesystem::path DataFolderPath(const TestEnvironment &env)
{
    return QFile::encodeName(env.DataFile("")).toStdString();
}

// Another program's file on a file system whose clock did not tick meanwhile: the folder's
// mtime stays as it was.
void WriteLeavingTheMtime(const TestEnvironment &env, const QString &name)
{
    const std::filesystem::path folder = DataFolderPath(env);
    // The time is read before the file is written and put back afterwards, because creating an
    // entry changes the folder's mtime.
    const auto mtime = std::filesystem::last_write_time(folder);
    env.WriteDataFile(name, "another program's file");
    std::filesystem::last_write_time(folder, mtime);
}

void InsertTopDocument()
{
    // With 00000009 as the highest row, the next number is 00000010 unless a file stands in its
    // way. No file is written for this row.
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName) VALUES "
                  "('00000009', '000001', 'Top', '00000009.tif')");
}

// A source copied in and given its final name inside a transaction, as a filing does; the
// transaction commits unless `failure` names a statement that fails before the commit.
void FileCopy(const QString &source, const QString &name, const QString &failure = QString())
{
    // The copy is made before the transaction begins, so the database is not held while the
    // content is read. Being declared first, it is also destroyed last: on an exception the
    // transaction is unwound before the copy is.
    const auto file = IncomingDataFile::CopyOf(source);
    Transaction transaction(gcnDB, Transaction::Durability::Durable);
    file->GiveName(name, transaction);
    if (!failure.isEmpty())
        gcnDB.Execute(failure);
    transaction.Commit();
}

// Gives 0 when nothing was thrown. Exceptions other than DbError pass through and fail the test.
int DbErrorNumberOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DbError &error) {
        return error.number;
    }
    return 0;
}
}

class DataFilesTest : public QObject {
    Q_OBJECT
private slots:
    void dataFileNames_data();
    void dataFileNames();
    void newNumberSkipsStrayFiles_data();
    void newNumberSkipsStrayFiles();
    void newNumberSeesChangesAfterTheFirst_data();
    void newNumberSeesChangesAfterTheFirst();
    void fileLeavingTheMtimeIsSeenAtOnce();
    void collisionIsNotRepeated();
    void writerLeavesAStrayFileAsItWas();
    void copyNeverReplacesAFile();
    void copyKeepsItsNameUnlessItsTransactionRolledBack_data();
    void copyKeepsItsNameUnlessItsTransactionRolledBack();
    void copyRefusesWhatIsNoDataFile_data();
    void copyRefusesWhatIsNoDataFile();
    void fileStepsRefuseACommitAPowerCutMayUndo_data();
    void fileStepsRefuseACommitAPowerCutMayUndo();
};

void DataFilesTest::dataFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("document file") << "00000001.tif" << true;
    QTest::newRow("held file") << "z5.jpg" << true;
    // Allowed although it begins with the database's name: the names refused below are the
    // database itself and its -wal, -shm and -journal companions, whatever their case.
    QTest::newRow("a copy of the database") << "VOBIX.db.bak" << true;
    QTest::newRow("the database") << "VOBIX.db" << false;
    QTest::newRow("the database, other case") << "vobix.DB" << false;
    QTest::newRow("its journal") << "Vobix.db-WAL" << false;
    QTest::newRow("its shared memory") << "VOBIX.db-shm" << false;
    QTest::newRow("its rollback journal") << "VOBIX.db-journal" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("the folder itself") << "." << false;
    QTest::newRow("its parent") << ".." << false;
    QTest::newRow("a path out") << "../x" << false;
    QTest::newRow("a sub-folder") << "backup/x.tif" << false;
    // On Linux a backslash is an ordinary character in a file name, so a check for the slash alone
    // would let this one through.
    QTest::newRow("a Windows path") << "..\\x" << false;
}

void DataFilesTest::dataFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, allowed);
    QCOMPARE(IsDataFileName(name), allowed);
}

void DataFilesTest::newNumberSkipsStrayFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("extension");  // of the new document's file
    QTest::addColumn<QString>("expected");
    QTest::newRow("file of the new name") << QStringList{"00000010.pdf"} << ".pdf" << "00000011";
    QTest::newRow("file without an extension") << QStringList{"00000010"} << "" << "00000011";
    QTest::newRow("a run of strays") << QStringList{"00000010.tif", "00000011.tif", "00000012.tif"} << ".tif"
                                     << "00000013";
    // An ordinary existence check follows the link and reports nothing there, yet the name is
    // taken. The link itself has to count.
    QTest::newRow("a link of the new name, leading nowhere") << QStringList{"link 00000010.tif"} << ".tif"
                                                             << "00000011";
    // Only the exact name blocks a number. For .tif that is 00000010.tif, so neither the same
    // number with .pdf nor a longer name beginning with 00000010.tif moves it on.
    QTest::newRow("the number's files under other names do not count")
        << QStringList{"00000010.pdf", "00000010", "00000010.tar.gz", "00000010.tif.bak"} << ".tif" << "00000010";
    QTest::newRow("other names do not count")
        << QStringList{"000000100.tif", "00000010x.tif", "z10.tif", "x00000010.tif"} << ".tif" << "00000010";
    // Numbering goes on from the highest row and does not fill gaps, so a file numbered 4 has no
    // effect.
    QTest::newRow("a stray below the next number") << QStringList{"00000004.tif"} << ".tif" << "00000010";
}

void DataFilesTest::newNumberSkipsStrayFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    TestEnvironment env;
    InsertTopDocument();
    for (const QString &entry : files) {
        // An entry of the form "link NAME" becomes a symbolic link to a target that does not
        // exist; section(' ', 1) takes what follows the first blank.
        if (entry.startsWith("link "))
            std::filesystem::create_symlink("/nonexistent/target",
                                            QFile::encodeName(env.DataFile(entry.section(' ', 1))).toStdString());
        else
            env.WriteDataFile(entry, "stray");
    }
    const QStringList before = DataFolderNames(env);
    QCOMPARE(NextDocumentID(extension), expected);
    // Asking for a number reserves nothing and creates nothing in the folder; the name is only
    // taken once a file is given it.
    QCOMPARE(DataFolderNames(env), before);
}

void DataFilesTest::newNumberSeesChangesAfterTheFirst_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("another program's file") << QStringList() << QStringList{"write 00000010.pdf"} << "00000011";
    QTest::newRow("another program's run of files")
        << QStringList() << QStringList{"write 00000010.pdf", "write 00000011.pdf"} << "00000012";
    // The helper commits without inserting a Document row, so only the file in the folder shows
    // that 00000010 is in use.
    QTest::newRow("this program's copy with no row yet") << QStringList() << QStringList{"copy 00000010.pdf"} << "00000011";
    // 00000010 goes to the copy and 00000011 to the other program, so the first free number is
    // 00000012.
    QTest::newRow("another program's file, then this program's copy")
        << QStringList() << QStringList{"write 00000011.pdf", "copy 00000010.pdf"} << "00000012";
    // The first call has to pass over 00000010; once the stray is gone the number is free again
    // and must be offered.
    QTest::newRow("a stray another program removed")
        << QStringList{"00000010.pdf"} << QStringList{"remove 00000010.pdf"} << "00000010";
}

void DataFilesTest::newNumberSeesChangesAfterTheFirst()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, changes);
    QFETCH(QString, expected);
    TestEnvironment env;
    InsertTopDocument();
    for (const QString &name : files)
        env.WriteDataFile(name, "stray");
    const QString source = WriteSource(env, "document");
    // The result is not needed. The call makes sure that anything remembered about the folder
    // dates from before the changes below.
    NextDocumentID(".pdf");

    for (const QString &change : changes) {
        // The first word is the action and the rest is the file name: "write 00000010.pdf" splits
        // into write and 00000010.pdf.
        const QString action = change.section(' ', 0, 0), name = change.section(' ', 1);
        if (action == "write")
            env.WriteDataFile(name, "another program's file");
        else if (action == "copy")
            FileCopy(source, name);
        else
            QVERIFY(QFile::remove(env.DataFile(name)));
    }
    QCOMPARE(NextDocumentID(".pdf"), expected);
}

void DataFilesTest::fileLeavingTheMtimeIsSeenAtOnce()
{
    TestEnvironment env;
    InsertTopDocument();
    QCOMPARE(NextDocumentID(".tif"), QString("00000010"));
    WriteLeavingTheMtime(env, "00000010.tif");
    // The folder's mtime is the same as at the first call, so an answer that relied on it to
    // notice changes would be 00000010 again.
    QCOMPARE(NextDocumentID(".tif"), QString("00000011"));
}

void DataFilesTest::collisionIsNotRepeated()
{
    TestEnvironment env;
    InsertTopDocument();
    const QString source = WriteSource(env, "document");
    // Another program's file appears between the number and the copy: it is not replaced.
    QCOMPARE(NextDocumentID(".pdf"), QString("00000010"));
    WriteLeavingTheMtime(env, "00000010.pdf");

    // The number was free when it was asked for, so the clash can only be noticed when the name is
    // given. That raises FileExists and leaves the other program's file alone.
    QCOMPARE(DbErrorNumberOf([&] { FileCopy(source, "00000010.pdf"); }), ErrorNumber::FileExists);
    QCOMPARE(Content(env.DataFile("00000010.pdf")), QByteArray("another program's file"));
    // After the clash the next request moves on, so a caller that tries again does not run into
    // the same file.
    QCOMPARE(NextDocumentID(".pdf"), QString("00000011"));
}

void DataFilesTest::writerLeavesAStrayFileAsItWas()
{
    TestEnvironment env;
    env.WriteDataFile("00000001.pdf", "a file no row names");
    const QString source = WriteSource(env, "the new document");

    const auto copy = IncomingDataFile::CopyOf(source);
    Transaction transaction(gcnDB, Transaction::Durability::Durable);
    // The number is asked for inside the transaction that also inserts the row, and before the
    // name is given, since the name is made from it.
    const QString id = NextDocumentID(".pdf");
    copy->GiveName(id + ".pdf", transaction);
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName) VALUES ('" + id +
                  "', '000001', 'New', '" + id + ".pdf')");
    transaction.Commit();

    // The Document table starts out empty, so numbering would begin at 00000001; the stray file of
    // that name moves it to 00000002.
    QCOMPARE(id, QString("00000002"));
    QCOMPARE(Content(env.DataFile("00000001.pdf")), QByteArray("a file no row names"));
    QCOMPARE(Content(env.DataFile("00000002.pdf")), QByteArray("the new document"));
}

void DataFilesTest::copyNeverReplacesAFile()
{
    TestEnvironment env;
    env.WriteDataFile("00000003.pdf", "the stored document");
    const QString source = WriteSource(env, "something else");
    const QStringList before = DataFolderNames(env);

    QCOMPARE(DbErrorNumberOf([&] { FileCopy(source, "00000003.pdf"); }), ErrorNumber::FileExists);

    QCOMPARE(Content(env.DataFile("00000003.pdf")), QByteArray("the stored document"));
    // The listing also shows that the refused copy left no file under a temporary name behind.
    QCOMPARE(DataFolderNames(env), before);
}

void DataFilesTest::copyKeepsItsNameUnlessItsTransactionRolledBack_data()
{
    QTest::addColumn<QString>("failure");     // a statement that fails, and where
    // Chooses whether the failing statement runs before the commit, which undoes row and file
    // together, or after it, when both must stay.
    QTest::addColumn<bool>("afterTheCommit");
    QTest::addColumn<QStringList>("expected");  // the data folder afterwards
    QTest::newRow("rolled back") << "INSERT INTO NoSuchTable VALUES (1)" << false << QStringList{"00000004.tif"};
    // Anything thrown once the row is committed (memory running out while the tree takes
    // the new node) must not take the committed document's file with it.
    QTest::newRow("a failure after the commit") << "INSERT INTO NoSuchTable VALUES (1)" << true
                                                << QStringList{"00000004.tif", "00000005.pdf"};
}

void DataFilesTest::copyKeepsItsNameUnlessItsTransactionRolledBack()
{
    QFETCH(QString, failure);
    QFETCH(bool, afterTheCommit);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    env.WriteDataFile("00000004.tif", "neighbour");
    const QString source = WriteSource(env, "document");

    try {
        const auto copy = IncomingDataFile::CopyOf(source);
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        copy->GiveName("00000005.pdf", transaction);
        // The content can already be read in the data folder before the commit. That is why a
        // rollback has to take the file away again.
        QCOMPARE(Content(env.DataFile(copy->FileName())), QByteArray("document"));
        gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName) VALUES "
                      "('00000005', '000001', 'New', '00000005.pdf')");
        if (afterTheCommit)
            transaction.Commit();
        // Fails in both rows, and the exception unwinds the transaction first and the copy after
        // it. By then the copy has to go by whether the commit took place.
        gcnDB.Execute(failure);
        QFAIL("the statement did not fail");
    } catch (const DbError &) {
    }
    // The database's own files, and the removals' marks' folder that the start made, aside.
    QStringList files = DataFolderNames(env);
    files.removeIf([](const QString &name) { return name.startsWith("VOBIX.db") || name == kRemovalMarksFolderName; });
    QCOMPARE(files, expected);
    QCOMPARE(Content(env.DataFile("00000004.tif")), QByteArray("neighbour"));
    // Row and file have to agree: no row and no file after the rollback, one row and its file
    // after the commit.
    QCOMPARE(FirstValue("SELECT count(*) FROM Document"), afterTheCommit ? QString("1") : QString("0"));
    // The source is copied, not moved, so it must still be there whichever way the transaction
    // ended.
    QCOMPARE(Content(source), QByteArray("document"));
}

void DataFilesTest::copyRefusesWhatIsNoDataFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sourceExists");
    QTest::newRow("a path out of the data folder") << "../escaped.pdf" << true;
    QTest::newRow("beside the database") << "VOBIX.db-journal" << true;
    QTest::newRow("missing source") << "00000006.pdf" << false;
}

void DataFilesTest::copyRefusesWhatIsNoDataFile()
{
    QFETCH(QString, name);
    QFETCH(bool, sourceExists);
    TestEnvironment env;
    const QString source = sourceExists ? WriteSource(env, "document") : env.AppFolder() + "/none.pdf";
    const QStringList before = DataFolderNames(env);

    // Only asks that some DbError was raised, because the refused names and the missing source
    // need not share one number.
    QVERIFY(DbErrorNumberOf([&] { FileCopy(source, name); }) != 0);

    QCOMPARE(DataFolderNames(env), before);
    // The path ../escaped.pdf leads out of the data folder into the application folder, which the
    // listing above does not cover.
    QVERIFY(!QFile::exists(env.AppFolder() + "/escaped.pdf"));
}

void DataFilesTest::fileStepsRefuseACommitAPowerCutMayUndo_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("a new file named") << "name";
    QTest::newRow("a new version recorded") << "replace";
    QTest::newRow("a file removed with the commit") << "remove";
}

// Each step tied to a transaction whose commit is not made durable is refused before it
// changes anything.
void DataFilesTest::fileStepsRefuseACommitAPowerCutMayUndo()
{
    QFETCH(QString, step);
    TestEnvironment env;
    env.WriteDataFile("00000004.tif", "stored");
    const QString source = WriteSource(env, "document");
    const QStringList before = DataFolderNames(env);

    QCOMPARE(DbErrorNumberOf([&] {
                 // No durability is asked for here, unlike in the helper above, and that alone has
                 // to make each step fail with FileIo.
                 Transaction transaction(gcnDB);
                 if (step == "name") {
                     // The copy is a temporary that is destroyed at the end of this statement, so
                     // the folder has to be back as it was when the listing is compared.
                     IncomingDataFile::CopyOf(source)->GiveName("00000005.pdf", transaction);
                 } else if (step == "replace") {
                     DataFileReplacement(DataFileVersion("00000004.tif")).PutInPlace(transaction);
                 } else {
                     // The test does not say which of the removal's calls refuses, only that the
                     // error comes before the stored file is touched.
                     DataFileRemoval removal(transaction);
                     removal.Mark("00000004.tif");
                     removal.Commit();
                 }
             }),
             ErrorNumber::FileIo);

    QCOMPARE(DataFolderNames(env), before);
    QCOMPARE(Content(env.DataFile("00000004.tif")), QByteArray("stored"));
}

QTEST_MAIN(DataFilesTest)
#include "tst_datafiles.moc"
