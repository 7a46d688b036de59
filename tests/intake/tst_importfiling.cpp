// Importing files without the dialog: the file-kind and stored-name rules, filing one file
// as the number, its copy created new and its row, together or not at all, and a run filed
// in batches whose documents count only once their batch is committed.
#include "support/FileLimit.h"
#include "support/ImageFixtures.h"
#include "support/OtherWriter.h"
#include "support/TestEnvironment.h"

#include "core/datafolder/DataFiles.h"
#include "core/Database.h"
#include "core/DatabaseKey.h"
#include "core/Identifiers.h"
#include "importer/KelpraImport.h"
#include "intake/ImportFiling.h"
#include "platform/Connection.h"
#include "platform/DbError.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The documents' files of the data folder, the database's own files left out.
QStringList DocumentFiles(const TestEnvironment &env)
{
    return DataFiles(env).filter(QRegularExpression("^[0-9]"));
}

// Five sources a.txt .. e.txt, each holding its own name (none with `empty`).
QStringList WriteRunSources(const QTemporaryDir &folder, bool empty = false)
{
    QStringList names;
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
        WriteSource(folder, name, empty ? QByteArray() : QByteArray(name));
        names << name;
    }
    return names;
}

// Batches of two files that no clock cuts short.
const ImportBatching kPairs{2, std::chrono::hours(1)};
}

class ImportFilingTest : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void aFiledFile();
    void windowsRunWhileTheCopiesAreMade();
    void failuresLeaveNothing_data();
    void failuresLeaveNothing();
    void aFileThatAppearsUnderTheNewNameIsKept();
    void nodesFollowTheirBatchsCommit();
    void aFailingFileUndoesOnlyItself();
    void aFailureWhileANodeIsAddedKeepsTheCommittedFiles();
    void aRefusedNameWhoseCopyFailsIsOnlyRefused();
    void aFailedCommitLeavesNothingOfItsBatch_data();
    void aFailedCommitLeavesNothingOfItsBatch();
    void aCancelledWaitEndsTheRunQuietly();
    void namesWithBlanksAtTheirEnds_data();
    void namesWithBlanksAtTheirEnds();
    void noNumberIsReportedOnceTheOtherProgramCanWrite();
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

namespace {
// Writes `content` into a pipe that a reader has open; false while none has.
bool FeedPipe(const QString &pipe, const QByteArray &content)
{
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return written;
}

// Feeds the pipe from a thread of its own once `bound` has passed without the test's own
// feed, so that a run whose thread never comes back to its events still ends.
class LateFeed {
public:
    LateFeed(const QString &pipe, std::chrono::seconds bound)
        : thread_([this, pipe, bound] {
              std::unique_lock lock(mutex_);
              const auto done = [this] { return done_; };
              if (ended_.wait_for(lock, bound, done))
                  return;
              // The reader may not have opened the pipe yet.
              while (!FeedPipe(pipe, "late") && !ended_.wait_for(lock, std::chrono::milliseconds(10), done)) {
              }
          })
    {
    }
    ~LateFeed()
    {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};
}

void ImportFilingTest::windowsRunWhileTheCopiesAreMade()
{
    TestEnvironment env;
    QTemporaryDir sources;
    // A file that arrives only when a timer of this thread delivers it: a pipe.
    const QString pipe = sources.filePath("Slow letter.txt");
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0);
    bool fedByTimer = false;
    QTimer feed;
    connect(&feed, &QTimer::timeout, this, [&] {
        if (FeedPipe(pipe, "Dear Sir")) {
            fedByTimer = true;
            feed.stop();
        }
    });
    feed.start(10);
    const LateFeed bound(pipe, std::chrono::seconds(20));

    const ImportRun run = ImportFiles(sources.path(), {"Slow letter.txt"}, "000012F", nullptr);

    QVERIFY(fedByTimer);
    QCOMPARE(run.imported, 1);
    QCOMPARE(FileBytes(env.DataFile(run.lastDocumentId + ".txt")), QByteArray("Dear Sir"));
}

void ImportFilingTest::failuresLeaveNothing_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("cause");  // what the description tells, as the system words it
    QTest::newRow("the row is refused") << "insert" << 0 << QString();
    QTest::newRow("the source is gone") << "source" << int(ErrorNumber::FileNotFound) << QString(strerror(ENOENT));
    QTest::newRow("the disk fills during the copy") << "disk" << int(ErrorNumber::FileIo) << QString(strerror(EFBIG));
}

void ImportFilingTest::failuresLeaveNothing()
{
    QFETCH(QString, failure);
    QFETCH(int, number);
    QFETCH(QString, cause);
    TestEnvironment env;
    QTemporaryDir sources;
    const QString source = WriteSource(sources, "Letter.doc", "letter");
    ImportFile(WriteSource(sources, "First.doc", "first"), "First.doc", "000012");
    if (failure == "insert")
        gcnDB.Execute("CREATE TRIGGER refuse BEFORE INSERT ON Document BEGIN SELECT RAISE(ABORT, 'refused'); END");
    else if (failure == "source")
        QFile::remove(source);
    const QStringList files = DataFiles(env);
    bool thrown = false;
    try {
        std::optional<FileSizeLimit> fullDisk;
        if (failure == "disk")
            fullDisk.emplace(2);
        ImportFile(source, "Letter.doc", "000012");
    } catch (const DbError &error) {
        thrown = true;
        if (number)
            QCOMPARE(error.number, number);
        QVERIFY2(error.description.contains(cause), qPrintable(error.description));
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

    // Another program's file under the next number, created since: it is not replaced, and
    // the number after it is taken.
    env.WriteDataFile("00000003.doc", "another program's");
    QCOMPARE(ImportFile(source, "Letter.doc", "000012"), QString("00000004"));
    QCOMPARE(FileBytes(env.DataFile("00000003.doc")), QByteArray("another program's"));
    QCOMPARE(FileBytes(env.DataFile("00000004.doc")), QByteArray("letter"));
    QCOMPARE(DocumentCount(), 2);
    // A file of the number under another name does not block it.
    env.WriteDataFile("00000005.pdf", "another program's");
    QCOMPARE(ImportFile(source, "Letter.doc", "000012"), QString("00000005"));
    QCOMPARE(FileBytes(env.DataFile("00000005.pdf")), QByteArray("another program's"));
    QCOMPARE(FileBytes(env.DataFile("00000005.doc")), QByteArray("letter"));
    QVERIFY(!gcnDB.InTransaction());
}

void ImportFilingTest::nodesFollowTheirBatchsCommit()
{
    TestEnvironment env;
    QTemporaryDir sources;
    const QStringList names = WriteRunSources(sources);
    // What another program sees of the filing while each node is added.
    Connection other;
    other.Open(env.DataFile("VOBIX.db"), kDatabasePassword);
    QStringList seen;
    const ImportRun run = ImportFiles(sources.path(), names, "000012F", [&](const QString &id, const QString &name) {
        QCOMPARE(FirstValue("SELECT FileName FROM Document WHERE DocumentID='" + id + "'"), id + ".txt");
        QCOMPARE(FileBytes(env.DataFile(id + ".txt")), name.toUtf8());
        Recordset rst;
        rst.Open("SELECT count(*) FROM Document", other);
        seen << name + '=' + rst.Field(0).toString();
        // The database is free for the other program while the nodes are added.
        other.BeginTrans();
        other.RollbackTrans();
    }, kPairs);
    QCOMPARE(seen, QStringList({"a.txt=2", "b.txt=2", "c.txt=4", "d.txt=4", "e.txt=5"}));
    QCOMPARE(run.imported, 5);
    QCOMPARE(run.lastDocumentId, QString("00000005"));
    QVERIFY(!run.stopped);
    QVERIFY(!gcnDB.InTransaction());
}

void ImportFilingTest::aFailureWhileANodeIsAddedKeepsTheCommittedFiles()
{
    TestEnvironment env;
    QTemporaryDir sources;
    const QStringList names = WriteRunSources(sources);
    // Memory runs out while the tree takes the second node of the first batch: both rows
    // are committed, so both files stay under the names the rows give.
    int nodes = 0;
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, ImportFiles(sources.path(), names, "000012F", [&](const QString &, const QString &) {
        if (++nodes == 2)
            throw std::bad_alloc();
    }, kPairs));
    QCOMPARE(FirstValue("SELECT group_concat(FileName, ' ') FROM (SELECT FileName FROM Document ORDER BY DocumentID)"),
             QString("00000001.txt 00000002.txt"));
    QCOMPARE(DocumentFiles(env), QStringList({"00000001.txt", "00000002.txt"}));
    QCOMPARE(FileBytes(env.DataFile("00000002.txt")), QByteArray("b.txt"));
    QCOMPARE(DataFiles(env).filter(QRegularExpression("^\\.")), QStringList{});
    QVERIFY(!gcnDB.InTransaction());
}

void ImportFilingTest::aRefusedNameWhoseCopyFailsIsOnlyRefused()
{
    TestEnvironment env;
    QTemporaryDir sources;
    const QStringList names = WriteRunSources(sources);
    // c.txt is in the folder already, and its source went after it was listed.
    ImportFile(WriteSource(sources, "c.txt", "first c"), "c.txt", "000012");
    QVERIFY(QFile::remove(sources.filePath("c.txt")));

    const ImportRun run = ImportFiles(sources.path(), names, "000012F", {}, kPairs);

    QCOMPARE(env.BoxTexts(), QStringList{"Failed to import file 'c.txt' since it causes a duplicate entry."});
    QCOMPARE(run.imported, 4);
    QVERIFY(!run.stopped);
    QCOMPARE(FirstValue("SELECT group_concat(Name, ' ') FROM (SELECT Name FROM Document ORDER BY DocumentID)"),
             QString("c.txt a.txt b.txt d.txt e.txt"));
}

void ImportFilingTest::aFailingFileUndoesOnlyItself()
{
    // The third file fails within the second batch, after the first and second are
    // committed and while the batch holds nothing else; then the fourth within a batch that
    // holds the third.
    for (const QString &failing : {QString("c.txt"), QString("d.txt")}) {
        TestEnvironment env;
        QTemporaryDir sources;
        const QStringList names = WriteRunSources(sources);
        QVERIFY(QFile::remove(sources.filePath(failing)));
        QStringList nodes;
        const ImportRun run = ImportFiles(sources.path(), names, "000012F", [&](const QString &id, const QString &) {
            nodes << id;
        }, kPairs);
        const QStringList filed = names.mid(0, names.indexOf(failing));
        QCOMPARE(FirstValue("SELECT group_concat(Name, ' ') FROM (SELECT Name FROM Document ORDER BY DocumentID)"),
                 filed.join(' '));
        QStringList files;
        for (int number = 1; number <= filed.size(); ++number)
            files << QString("0000000%1.txt").arg(number);
        QCOMPARE(DocumentFiles(env), files);
        QCOMPARE(nodes, QStringList(files).replaceInStrings(".txt", ""));
        QCOMPARE(run.imported, int(filed.size()));
        QVERIFY(run.stopped);
        QCOMPARE(env.BoxTexts(), QStringList{"Error: 53 Failed to import the files.\nNo such file or directory"});
        QVERIFY(!gcnDB.InTransaction());
    }
}

void ImportFilingTest::aFailedCommitLeavesNothingOfItsBatch_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("the disk is full") << "disk";
    QTest::newRow("a rule the commit checks") << "deferred";
}

void ImportFilingTest::aFailedCommitLeavesNothingOfItsBatch()
{
    QFETCH(QString, failure);
    TestEnvironment env;
    QTemporaryDir sources;
    // Empty sources: their copies need no room on the full disk, only the commit does.
    const QStringList names = WriteRunSources(sources, failure == "disk");
    if (failure == "deferred") {
        // The fourth file's row breaks a rule that only the commit of its batch checks.
        gcnDB.Execute("PRAGMA foreign_keys=ON");
        gcnDB.Execute("CREATE TABLE Parent (ID INTEGER PRIMARY KEY)");
        gcnDB.Execute("CREATE TABLE Child (ParentID INTEGER REFERENCES Parent(ID) DEFERRABLE INITIALLY DEFERRED)");
        gcnDB.Execute("CREATE TRIGGER breaks AFTER INSERT ON Document WHEN NEW.Name='d.txt' "
                      "BEGIN INSERT INTO Child VALUES (1); END");
    }
    std::optional<FileSizeLimit> fullDisk;
    QStringList nodes;
    const ImportRun run = ImportFiles(sources.path(), names, "000012F", [&](const QString &id, const QString &) {
        nodes << id;
        // The disk fills up once the first batch is committed.
        if (failure == "disk" && nodes.size() == 2)
            fullDisk.emplace(1);
    }, kPairs);
    fullDisk.reset();

    // The first batch stays filed; of the second (c.txt, d.txt) no row, no copy, no node.
    QCOMPARE(FirstValue("SELECT group_concat(Name||'='||FileName, ' ') FROM "
                        "(SELECT Name, FileName FROM Document ORDER BY DocumentID)"),
             QString("a.txt=00000001.txt b.txt=00000002.txt"));
    QCOMPARE(DocumentFiles(env), QStringList({"00000001.txt", "00000002.txt"}));
    QCOMPARE(nodes, QStringList({"00000001", "00000002"}));
    QCOMPARE(run.imported, 2);
    QCOMPARE(run.lastDocumentId, QString("00000002"));
    QVERIFY(run.stopped);
    QCOMPARE(env.boxes.size(), 1);
    QVERIFY2(QRegularExpression("^Error: \\d+ Failed to import the files\\.\n.+$").match(env.boxes[0].text).hasMatch(),
             qPrintable(env.boxes[0].text));
    QVERIFY(!gcnDB.InTransaction());
}

// The user cancels the wait for another program's write before the second batch: the run
// ends there as the user asked, nothing is told, and the first batch stays filed.
void ImportFilingTest::aCancelledWaitEndsTheRunQuietly()
{
    TestEnvironment env;
    SetBusyWaitLimit(std::nullopt);  // the program's own: only the cancel ends the wait in time
    QTemporaryDir sources;
    const QStringList names = WriteRunSources(sources);
    std::optional<OtherWriter> other;
    std::unique_ptr<ModalWatch> cancel;
    QStringList nodes;

    const ImportRun run = ImportFiles(sources.path(), names, "000012F", [&](const QString &id, const QString &) {
        nodes << id;
        if (nodes.size() != 2)
            return;
        // Once the first batch is committed, another program holds the write lock far longer
        // than the test.
        other.emplace(WRITE_LOCK_HOLDER, env.AppFolder(), 60000);
        cancel = WhenModalShown([](QWidget *waitWindow) {
            QTest::mouseClick(waitWindow->findChild<QPushButton *>(), Qt::LeftButton);
        });
    }, kPairs);

    QVERIFY(other && other->holding);
    QVERIFY(cancel->Acted());
    QCOMPARE(env.boxes.size(), 0);
    QVERIFY(run.stopped);
    QCOMPARE(run.imported, 2);
    QCOMPARE(run.lastDocumentId, QString("00000002"));
    QCOMPARE(nodes, QStringList({"00000001", "00000002"}));
    QCOMPARE(FirstValue("SELECT group_concat(Name||'='||FileName, ' ') FROM "
                        "(SELECT Name, FileName FROM Document ORDER BY DocumentID)"),
             QString("a.txt=00000001.txt b.txt=00000002.txt"));
    // The second batch's copies went with it.
    QCOMPARE(DocumentFiles(env), QStringList({"00000001.txt", "00000002.txt"}));
    QCOMPARE(DataFiles(env).filter(QRegularExpression("^\\.")), QStringList{});
    QVERIFY(!gcnDB.InTransaction());
}

void ImportFilingTest::namesWithBlanksAtTheirEnds_data()
{
    QTest::addColumn<bool>("kelpra");
    QTest::addColumn<QString>("name");       // as the folder lists it
    QTest::addColumn<QString>("rowName");    // as the row keeps it
    QTest::addColumn<QString>("extension");  // of the stored file
    QTest::addColumn<int>("kind");
    for (const bool kelpra : {false, true}) {
        const QString program = kelpra ? "Kelpra: " : "Vobix: ";
        QTest::newRow(qPrintable(program + "a blank after the extension"))
            << kelpra << "report.pdf " << "report.pdf" << ".pdf" << 5;
        QTest::newRow(qPrintable(program + "blanks after an image's extension"))
            << kelpra << "photo.jpg   " << "photo.jpg" << ".jpg" << 1;
        QTest::newRow(qPrintable(program + "a blank in front")) << kelpra << " notes.txt" << "notes.txt" << ".txt" << 5;
        QTest::newRow(qPrintable(program + "a long extension and a blank"))
            << kelpra << "notes.backup " << "notes.backup" << "" << 5;
    }
}

void ImportFilingTest::namesWithBlanksAtTheirEnds()
{
    QFETCH(bool, kelpra);
    QFETCH(QString, name);
    QFETCH(QString, rowName);
    QFETCH(QString, extension);
    QFETCH(int, kind);
    TestEnvironment env(false);
    env.LoadSampleFiling();
    ConnectDatabase(gcnDB);
    const QStringList before = DataFiles(env);
    QTemporaryDir sources;
    const QByteArray content = "the bytes of " + name.toUtf8();
    WriteSource(sources, name, content);

    const ImportRun run = kelpra ? Kelpra::ImportFiles(sources.path(), {name}, "000002F", nullptr)
                                 : ImportFiles(sources.path(), {name}, "000002F", nullptr);

    QCOMPARE(run.imported, 1);
    QVERIFY2(env.boxes.isEmpty(), qPrintable(env.BoxTexts().join('|')));
    const QString id = run.lastDocumentId;
    QCOMPARE(FirstValue("SELECT Name||'|'||FileName||'|'||FileType||'|'||FileSize FROM Document WHERE DocumentID='" +
                        id + "'"),
             rowName + '|' + id + extension + '|' + QString::number(kind) + '|' + QString::number(content.size()));
    // The file the row names is the one on disk, and the only new one.
    QCOMPARE(FileBytes(env.DataFile(id + extension)), content);
    QStringList added = DataFiles(env);
    for (const QString &file : before)
        added.removeOne(file);
    added.removeIf([](const QString &file) { return file.startsWith("VOBIX.db"); });
    QCOMPARE(added, QStringList{id + extension});
}

void ImportFilingTest::noNumberIsReportedOnceTheOtherProgramCanWrite()
{
    TestEnvironment env;
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name) VALUES ('99999999', '000012', 'Last')");
    QTemporaryDir sources;
    const QStringList names = WriteRunSources(sources);
    const QStringList files = DataFiles(env);
    // Each box is answered by the other program's write: it must not wait for this one.
    Connection other;
    ConnectDatabase(other);
    QString otherWrite;
    SetMsgBoxAnswerer([&](const MsgBoxRequest &request) {
        env.boxes << request;
        try {
            sqlite3_busy_timeout(other.Handle(), 0);
            other.Execute(QString("INSERT INTO Cabinet (CabinetID, Name) VALUES ('%1', 'Meanwhile %1')")
                              .arg(990 + env.boxes.size(), 6, 10, QChar('0')));
            otherWrite = "written";
        } catch (const DbError &error) {
            otherWrite = error.description;
        }
        return request.defaultButton;
    });

    const ImportRun run = ImportFiles(sources.path(), names, "000012F", nullptr, kPairs);

    QVERIFY(run.stopped);
    QCOMPARE(env.BoxTexts().size(), 2);
    QCOMPARE(env.BoxTexts()[0], QString("Failed to create new document."));
    QVERIFY2(env.BoxTexts()[1].startsWith("Error: "), qPrintable(env.BoxTexts()[1]));
    QCOMPARE(otherWrite, QString("written"));
    QCOMPARE(DataFiles(env), files);
}

QTEST_MAIN(ImportFilingTest)
#include "tst_importfiling.moc"
