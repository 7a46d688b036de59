// Several Kelpra processes and Vobix's import in this process file into the same folder of
// the same database at the same moment: every document gets a number of its own, every
// source file is filed exactly once with its bytes, and no file of the data folder is lost,
// replaced or left without a row.
#include "support/ImageFixtures.h"
#include "support/ImportFixtures.h"
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "intake/ImportFiling.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {
constexpr int kKelpras = 3;
constexpr int kFilesEach = 250;

// A folder of files whose names and contents no other folder's files share.
struct SourceFolder {
    explicit SourceFolder(const QString &tag)
    {
        for (int i = 0; i < kFilesEach; ++i) {
            const QString name = QStringLiteral("%1-%2.%3").arg(tag).arg(i, 3, 10, QChar('0')).arg(i % 3 ? "txt" : "doc");
            // Sizes differ, so a file copied under another's number would show.
            const QByteArray content = (name + u'|').toUtf8().repeated(1 + i % 17);
            WriteFile(folder.filePath(name), content);
            contents.insert(name, content);
        }
    }
    QTemporaryDir folder;
    QHash<QString, QByteArray> contents;
};

// Whether the process has ended, waiting up to `ms`: the import lets events run while its
// copies are made, so the end may have been seen already.
bool Ended(QProcess &process, int ms)
{
    return process.state() == QProcess::NotRunning || process.waitForFinished(ms);
}
}

class KelpraConcurrencyTest : public QObject {
    Q_OBJECT
private slots:
    void importersAtTheSameMoment();
    void aLongCopyKeepsNoOneWaiting();
};

void KelpraConcurrencyTest::importersAtTheSameMoment()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    ConnectDatabase(gcnDB);
    // Files that no row names, under numbers the importers will reach: they stay as they are.
    const QHash<QString, QByteArray> strays{{"00000040.txt", "stray one"}, {"00000333.doc", "stray two"}};
    for (auto stray = strays.begin(); stray != strays.end(); ++stray)
        env.WriteDataFile(stray.key(), stray.value());
    const QStringList sampleFiles = QDir(env.DataFile("")).entryList(QDir::Files);

    std::vector<std::unique_ptr<SourceFolder>> sources;
    std::vector<std::unique_ptr<QProcess>> kelpras;
    for (int k = 0; k < kKelpras; ++k) {
        sources.push_back(std::make_unique<SourceFolder>(QStringLiteral("kelpra%1").arg(k)));
        auto process = std::make_unique<QProcess>();
        // Small transactions and frequent pauses, so that the programs take turns many times.
        process->start(QStringLiteral(KELPRA_IMPORT_DRIVER),
                       {env.AppFolder(), sources.back()->folder.path(), "000002F", QString::number(3 + k)});
        kelpras.push_back(std::move(process));
    }
    for (auto &process : kelpras) {
        QVERIFY(process->waitForReadyRead(20000));
        QCOMPARE(process->readLine().trimmed(), QByteArray("ready"));
    }
    SourceFolder vobixSource(QStringLiteral("vobix"));
    for (auto &process : kelpras) {
        process->write("go\n");
        QVERIFY(process->waitForBytesWritten(5000));
    }
    const QStringList vobixNames = vobixSource.contents.keys();
    const ImportRun run = ImportFiles(vobixSource.folder.path(), vobixNames, "000002F", nullptr,
                                      ImportBatching{4, std::chrono::hours(1), std::chrono::milliseconds(5)});
    for (auto &process : kelpras) {
        QVERIFY(Ended(*process, 120000));
        QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
    }
    QCOMPARE(run.imported, kFilesEach);
    QVERIFY(env.boxes.isEmpty());

    // Every source file once, under a number of its own, its stored file holding its bytes.
    QHash<QString, QByteArray> expected = vobixSource.contents;
    for (const auto &source : sources)
        expected.insert(source->contents);
    Recordset rst;
    rst.Open("SELECT DocumentID, Name, FileName, FileSize FROM Document WHERE DocumentID > '00000005'", gcnDB);
    QSet<QString> ids, names, files;
    for (; !rst.Eof(); rst.MoveNext()) {
        const QString id = rst.Field(0).toString(), name = rst.Field(1).toString(), file = rst.Field(2).toString();
        QVERIFY2(!ids.contains(id), qPrintable(id));
        QVERIFY2(!names.contains(name), qPrintable(name));
        ids << id;
        names << name;
        files << file;
        QVERIFY2(expected.contains(name), qPrintable(name));
        QCOMPARE(FileBytes(env.DataFile(file)), expected.value(name));
        QCOMPARE(rst.Field(3).toLongLong(), expected.value(name).size());
    }
    QCOMPARE(names.size(), expected.size());
    // The programs took turns, batch by batch: in number order the filer changes many times.
    // (One that went on to its next batch at once kept the others waiting to its end.)
    Recordset order;
    order.Open("SELECT Name FROM Document WHERE DocumentID > '00000005' ORDER BY DocumentID", gcnDB);
    int turns = 0;
    QString previous;
    for (; !order.Eof(); order.MoveNext()) {
        const QString filer = order.Field(0).toString().section(u'-', 0, 0);
        turns += !previous.isEmpty() && filer != previous;
        previous = filer;
    }
    qInfo("the filer changed %d times", turns);
    QVERIFY(turns >= 10 * kKelpras);
    // The data folder holds the sample's files, the strays untouched and one file a row.
    for (auto stray = strays.begin(); stray != strays.end(); ++stray)
        QCOMPARE(FileBytes(env.DataFile(stray.key())), stray.value());
    QSet<QString> onDisk;
    for (const QString &file : QDir(env.DataFile("")).entryList(QDir::Files))
        if (!sampleFiles.contains(file) && !file.startsWith("VOBIX.db"))
            onDisk << file;
    QCOMPARE(onDisk, files);
}

void KelpraConcurrencyTest::aLongCopyKeepsNoOneWaiting()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    ConnectDatabase(gcnDB);
    SourceFolder kelpraSource(QStringLiteral("kelpra"));
    // Vobix imports a file that arrives as slowly as the test wants: a pipe, standing for a
    // large file on a slow disk or a network share.
    QTemporaryDir vobixSource;
    const QString slowFile = vobixSource.filePath(QStringLiteral("scan of the year.pdf"));
    QVERIFY(::mkfifo(QFile::encodeName(slowFile).constData(), 0644) == 0);
    const QString kelpraLog = vobixSource.filePath(QStringLiteral("kelpra.log"));
    // Half of the file once Vobix's copy has begun, then Kelpra's whole import, then the
    // rest. A copy that held the write lock would keep Kelpra waiting until it gave up (or
    // the time-out below ended it), and only then would the file be finished.
    QProcess other;
    other.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("exec 3> \"$4\"; yes vobix | head -c 500000 >&3; "
                                "timeout 20 \"$0\" \"$1\" \"$2\" 000002F 50 <<< go > \"$3\" 2>&1; "
                                "echo \"exit $?\" >> \"$3\"; yes vobix | head -c 500000 >&3"),
                 QStringLiteral(KELPRA_IMPORT_DRIVER), env.AppFolder(), kelpraSource.folder.path(), kelpraLog,
                 slowFile});
    QVERIFY(other.waitForStarted(5000));

    const ImportRun run = ImportFiles(vobixSource.path(), {QStringLiteral("scan of the year.pdf")}, "000002F", nullptr);

    QVERIFY(Ended(other, 30000));
    const QByteArray log = FileBytes(kelpraLog);
    QVERIFY2(log.endsWith("imported 250\nexit 0\n"), log.constData());
    QCOMPARE(run.imported, 1);
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(FirstValue("SELECT FileSize FROM Document WHERE DocumentID='" + run.lastDocumentId + "'"),
             QString("1000000"));
    QCOMPARE(FileBytes(env.DataFile(run.lastDocumentId + ".pdf")), QByteArray("vobix\n").repeated(166667).left(500000).repeated(2));
}

QTEST_MAIN(KelpraConcurrencyTest)
#include "tst_kelpra_concurrency.moc"
