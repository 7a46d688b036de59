// A power cut the moment a writer has said it succeeded: every row it committed names its
// whole file once the disk is checked and mounted again, on each file system the data folder
// may lie on. The writer runs in a process of its own (the kill-recovery driver) with its
// application folder on a file system of its own, beside a second program that holds the
// database open throughout, as a user's other program does: so the writer's commits are
// still in the journal, not checkpointed away by its close. The instant the writer ends,
// while the second program still runs, the image of that file system is copied as it
// stands, nothing synced, which is what the disk holds at a cut. The copy is checked as the
// next boot would (e2fsck, XFS's log replay), mounted, and its database, journal and all,
// read with the program's own code. The writer runs under strace, so that each
// round also shows which way its copies went to the disk: where they were only written out,
// leaving their sizes to the commit's journal, the cut is what proves that way safe.
#include "support/GifFile.h"
#include "support/LoopMountedFileSystem.h"
#include "support/SampleDataFolder.h"
#include "support/SaneTestBackend.h"
#include "support/SyscallTrace.h"

#include "core/Database.h"
#include "core/datafolder/TransientNames.h"
#include "platform/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using Kind = LoopMountedFileSystem::Kind;
Q_DECLARE_METATYPE(Kind)

namespace {
// Home > Bills > Electricity of the sample filing.
const QString kFolderKey = QStringLiteral("000002F");
const QString kFolderId = QStringLiteral("000002");
constexpr int kImportFiles = 100;
// An import commits in batches, as a long one does: the database's first sync of its journal
// syncs the data folder as well, so one commit alone would not show a missing sync of the
// names it gave.
constexpr int kImportBatchFiles = 20;
constexpr int kGifDocuments = 20;
constexpr int kScans = 4;
// A writer that takes longer on a loaded machine has hung.
constexpr int kWriterMs = 240000;

// A row that names a file, with the size it records.
struct RowFile {
    QString row;  // "Document 00000012" or "OnHold 3"
    QString fileName;
    qint64 size = 0;
    bool operator==(const RowFile &) const = default;
};

// Every Document and OnHold row of the database in `appFolder`, read with the program's own
// connection; it is closed again before the file system is unmounted.
QList<RowFile> RowFiles(const QString &appFolder)
{
    Connection connection;
    ConnectDatabase(connection, appFolder + QStringLiteral("/data/") + kDatabaseFileName);
    QList<RowFile> rows;
    Recordset rst;
    rst.Open(QStringLiteral("SELECT 'Document ' || DocumentID, FileName, FileSize FROM Document "
                            "UNION ALL SELECT 'OnHold ' || SeqNum, FileName, FileSize FROM OnHold"),
             connection);
    for (; !rst.Eof(); rst.MoveNext())
        rows.append({rst.Field(0).toString(), rst.Field(1).toString(), rst.Field(2).toLongLong()});
    return rows;
}

// The rows whose file in `appFolder`'s data folder is missing or of another size than the row's.
QStringList RowsWithoutTheirWholeFile(const QString &appFolder, const QList<RowFile> &rows)
{
    QStringList broken;
    for (const RowFile &row : rows) {
        const QFileInfo file(appFolder + QStringLiteral("/data/") + row.fileName);
        if (!file.exists())
            broken << QStringLiteral("%1: %2 missing").arg(row.row, row.fileName);
        else if (file.size() != row.size)
            broken << QStringLiteral("%1: %2 holds %3 of its %4 bytes").arg(row.row, row.fileName).arg(file.size()).arg(row.size);
    }
    return broken;
}

// How the new files copied into the data folder went to the disk, by the trace's calls on
// them under their hidden names: synced each, or only their bytes written out and waited for.
struct CopiesToDisk {
    int synced = 0;
    int writtenOut = 0;
};

CopiesToDisk CopiesToDiskIn(const QList<TracedCall> &calls)
{
    CopiesToDisk copies;
    for (const TracedCall &call : calls) {
        if (call.result != 0 ||
            ParseTransientName(QFileInfo(call.paths.value(0)).fileName()).kind != TransientKind::Incoming)
            continue;
        if (call.name == u"sync_file_range")
            ++copies.writtenOut;
        else
            ++copies.synced;
    }
    return copies;
}

QString Quoted(const QString &text) { return SqlValue(text, SqlKind::Text); }

// The sample filing, and GIF documents in its folder for the viewer's Save to store as TIFFs.
void BuildFiling(const QString &appFolder)
{
    BuildSampleDataFolder(appFolder);
    const QString data = appFolder + QStringLiteral("/data");
    Connection connection;
    ConnectDatabase(connection, data + u'/' + kDatabaseFileName);
    for (int i = 0; i < kGifDocuments; ++i) {
        const QString documentId = QString::number(3000 + i).rightJustified(8, u'0');
        const QString fileName = documentId + QStringLiteral(".gif");
        const QByteArray gif = GifBytes(64 + 4 * i, 48);
        QFile file(data + u'/' + fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(gif) != gif.size())
            throw DbError(ErrorNumber::FileIo, QStringLiteral("cannot write ") + fileName);
        connection.Execute(QStringLiteral("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, "
                                          "FileSize, Del) VALUES (%1, %2, %3, %4, 1, %5, 0)")
                               .arg(Quoted(documentId), Quoted(kFolderId), Quoted("Drawing " + documentId),
                                    Quoted(fileName))
                               .arg(gif.size()));
    }
}

// Runs the driver's `mode` on the application folder to its end, its syncs traced into
// `trace`; empty when it said it succeeded, else what it said.
QString RunWriter(const QString &mode, const QString &appFolder, const QStringList &arguments, const QString &trace)
{
    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QStringLiteral("strace"), QStringList{QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-s0"),
                                                       QStringLiteral("-o"), trace, QStringLiteral("-e"),
                                                       QStringLiteral("trace=fsync,fdatasync,sync_file_range"),
                                                       QStringLiteral(KILL_RECOVERY_DRIVER), mode, appFolder} +
                                               arguments);
    if (!driver.waitForFinished(kWriterMs)) {
        driver.kill();
        driver.waitForFinished();
        return mode + QStringLiteral(" did not end");
    }
    const QString said = QString::fromLocal8Bit(driver.readAll());
    const bool succeeded = driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0 &&
                           said.split(u'\n').contains(QStringLiteral("done"));
    return succeeded ? QString() : mode + QStringLiteral(" failed: ") + said;
}

// A second program holding the database of the application folder open (the driver's
// keep-open), from its start until End(); killed if the test stops before.
class SecondProgram {
public:
    explicit SecondProgram(const QString &appFolder)
    {
        process_.start(QStringLiteral(KILL_RECOVERY_DRIVER), {QStringLiteral("keep-open"), appFolder});
    }
    ~SecondProgram()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    SecondProgram(const SecondProgram &) = delete;
    SecondProgram &operator=(const SecondProgram &) = delete;

    // Waits until it has the database open; false when it ended or said otherwise.
    bool Ready()
    {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(kWriterMs))
                return false;
        return process_.readLine().trimmed() == "ready";
    }
    bool Running() const { return process_.state() == QProcess::Running; }
    // Lets it close the database and end; empty when every read of its went well, else
    // what it said.
    QString End()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kWriterMs))
            return QStringLiteral("the second program did not end");
        const QByteArray said = process_.readAllStandardOutput();
        if (process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0 && said.trimmed() == "done")
            return QString();
        return QStringLiteral("the second program failed: ") + QString::fromLocal8Bit(said + process_.readAllStandardError());
    }

private:
    QProcess process_;
};
}

class PowerCutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void committedFilesSurviveACut_data();
    void committedFilesSurviveACut();

private:
    QString Sources() const { return work_.filePath(QStringLiteral("sources")); }

    // The import's source files, and the writer's trace beside them.
    QTemporaryDir work_;
    std::unique_ptr<SaneTestBackend> scanner_;
};

void PowerCutTest::initTestCase()
{
    if (!LoopMountedFileSystem::LoopMountsAllowed())
        QSKIP(LoopMountedFileSystem::kMountRefused);
    QVERIFY(work_.isValid() && QDir().mkpath(Sources()));
    QRandomGenerator random(7);
    for (int i = 0; i < kImportFiles; ++i) {
        QByteArray bytes(8 * 1024 + random.bounded(56 * 1024), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QFile file(Sources() + QStringLiteral("/statement %1.pdf").arg(i, 3, 10, QChar(u'0')));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    // SANE's test scanner, for the driver's scans: it reads this configuration from the
    // environment it inherits.
    scanner_ = std::make_unique<SaneTestBackend>("test\n");
}

void PowerCutTest::committedFilesSurviveACut_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("arguments");
    // Whether the copies are only written out there, their sizes left to the journal's
    // commit: where the file system is mounted with a journal that commits in order.
    QTest::addColumn<bool>("writtenOutOnly");
    const QList<std::pair<QString, QStringList>> writers{
        {QStringLiteral("import"), {Sources(), kFolderKey, QString::number(kImportBatchFiles)}},
        {QStringLiteral("kelpra-import"), {Sources(), kFolderKey, QString::number(kImportBatchFiles)}},
        {QStringLiteral("scan"), {kFolderKey, QString::number(kScans)}},
        {QStringLiteral("save-as-tiff"), {kFolderId}},
    };
    for (const Kind kind : {Kind::Ext4, Kind::Ext4WithoutJournal, Kind::Ext2, Kind::Xfs})
        for (const auto &[mode, arguments] : writers)
            QTest::addRow("%s-%s", qPrintable(LoopMountedFileSystem::KindName(kind)), qPrintable(mode))
                << kind << mode << arguments << (kind == Kind::Ext4 || kind == Kind::Xfs);
}

void PowerCutTest::committedFilesSurviveACut()
{
    QFETCH(Kind, kind);
    QFETCH(QString, mode);
    QFETCH(QStringList, arguments);
    QFETCH(bool, writtenOutOnly);
    try {
        const std::unique_ptr<LoopMountedFileSystem> disk = LoopMountedFileSystem::Make(kind);
        disk->Mount();
        const QString app = disk->MountPoint() + QStringLiteral("/app");
        BuildFiling(app);
        const QList<RowFile> before = RowFiles(app);
        SecondProgram secondProgram(app);
        QVERIFY2(secondProgram.Ready(), "the second program did not open the database");
        // The filing the writer starts from is on disk: only the writer's work meets the cut.
        disk->SyncAll();

        const QString trace = work_.filePath(QStringLiteral("writer.trace"));
        const QString failed = RunWriter(mode, app, arguments, trace);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(secondProgram.Running(), "the second program ended before the cut");
        const std::unique_ptr<LoopMountedFileSystem> cut = disk->CopyAsItStands();
        const QString secondProgramEnded = secondProgram.End();
        QVERIFY2(secondProgramEnded.isEmpty(), qPrintable(secondProgramEnded));

        const QList<RowFile> committed = RowFiles(app);
        QVERIFY2(committed != before, "the writer changed no row");
        const QStringList brokenBeforeTheCut = RowsWithoutTheirWholeFile(app, committed);
        QVERIFY2(brokenBeforeTheCut.isEmpty(), qPrintable(brokenBeforeTheCut.join(u'\n')));

        cut->CheckAndMount();
        const QString appAfter = cut->MountPoint() + QStringLiteral("/app");
        QVERIFY2(QFileInfo(appAfter + QStringLiteral("/data/") + kDatabaseFileName + QStringLiteral("-wal")).size() > 0,
                 "the cut met no journal: the writer's commits were checkpointed away");
        const QList<RowFile> after = RowFiles(appAfter);
        QStringList lost;
        for (const RowFile &row : committed)
            if (!after.contains(row))
                lost << QStringLiteral("%1: %2, %3 bytes").arg(row.row, row.fileName).arg(row.size);
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("committed rows lost:\n") + lost.mid(0, 5).join(u'\n')));
        const QStringList broken = RowsWithoutTheirWholeFile(appAfter, after);
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("%1 of %2 rows without their whole file after the cut:\n")
                                                  .arg(broken.size())
                                                  .arg(after.size()) +
                                              broken.mid(0, 5).join(u'\n') + QStringLiteral("\nthe check said:\n") +
                                              cut->CheckReport().left(2000)));

        // Which way the copies went, which the cut above has proved safe.
        const CopiesToDisk copies = CopiesToDiskIn(ReadTrace(trace));
        qInfo("copies synced %d times, only written out %d times", copies.synced, copies.writtenOut);
        if (writtenOutOnly)
            QVERIFY2(copies.writtenOut > 0 && copies.synced == 0, "the copies were not only written out");
        else
            QVERIFY2(copies.synced > 0 && copies.writtenOut == 0, "the copies were not synced each");
    } catch (const std::exception &failure) {
        QFAIL(failure.what());
    }
}

QTEST_MAIN(PowerCutTest)
#include "tst_power_cut.moc"
