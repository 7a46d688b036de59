#include "KillRecovery.h"

#include "GifFile.h"
#include "SampleDataFolder.h"
#include "core/Database.h"
#include "core/datafolder/TransientNames.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/ImageFiles.h"
#include "platform/Transaction.h"
#include "platform/ZipArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>

#include <filesystem>

namespace {
using Hashes = QMap<QString, QByteArray>;

// How long a driver may take to start, and then to do its work, before it is taken as hung.
// The sanitizers' build runs them several times slower: there, at a load of 27, a restore
// beside a second program took longer than the two minutes a plain build's limit gives.
constexpr int kStartMs = 30000 * VOBIX_SLOWDOWN;
constexpr int kWorkMs = 120000 * VOBIX_SLOWDOWN;

// The fixtures' own cabinet, drawer and folder; its name tells filing A from B.
const QString kFixtureId = QStringLiteral("000006");
const QString kFixtureFolderKey = QStringLiteral("000006F");
// The sample filing's cabinet in the recycle bin, which the purge removes.
const QString kBinCabinetKey = QStringLiteral("000005CR");
const QString kBinFolderId = QStringLiteral("000005");
// The sample's folder Home > Bills > Electricity, which the routing files held scans into.
const QString kRoutingFolderId = QStringLiteral("000002");

bool IsDatabaseFile(const QString &name)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        if (name == kDatabaseFileName + QLatin1String(suffix))
            return true;
    return false;
}

QByteArray FileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result();
}

// The plain files of a folder, hidden ones too, by name and hash, and those of the removals'
// marks' folder in it under ".vobix-removals/"; the database's own files left out, since a
// program may rightly write to the database.
Hashes FileHashes(const QString &folder)
{
    Hashes hashes;
    for (const QString &inside : {QString(), kRemovalMarksFolderName + u'/'})
        for (const QFileInfo &info : QDir(folder + u'/' + inside).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if (!IsDatabaseFile(info.fileName()))
                hashes.insert(inside + info.fileName(), FileHash(info.filePath()));
    return hashes;
}

// The files of a folder copied into a new one. Plain system calls: QFile::copy goes through
// a temporary file of its own, and resets took seconds a round.
bool CopyFiles(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::create_directories(to.toStdString(), error);
    std::filesystem::copy(from.toStdString(), to.toStdString(), std::filesystem::copy_options::recursive, error);
    return !error;
}

void RemoveAll(const QString &path)
{
    std::error_code error;
    std::filesystem::remove_all(path.toStdString(), error);
}

qint64 WriteRandomFile(const QString &path, qint64 size, QRandomGenerator &random)
{
    QByteArray bytes(size, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
        throw DbError(ErrorNumber::FileIo, QStringLiteral("cannot write ") + path);
    return size;
}

QString Quoted(const QString &text) { return SqlValue(text, SqlKind::Text); }

// The rows a statement returns, every column as text.
QList<QStringList> RowsOf(Connection &connection, const QString &sql)
{
    QList<QStringList> rows;
    Recordset rst;
    rst.Open(sql, connection);
    for (; !rst.Eof(); rst.MoveNext()) {
        QStringList row;
        for (int i = 0; i < rst.FieldCount(); ++i)
            row << rst.Field(i).toString();
        rows << row;
    }
    return rows;
}

// What the checks read of a database: its integrity, the fixture it names and every row's file.
struct FilingRows {
    struct File {
        QString table;  // "Document" or "OnHold"
        QString id;     // DocumentID or SeqNum
        QString name;
        QString fileName;
        qint64 size = 0;
    };
    QString integrity;
    QString fixture;
    QList<File> files;
};

// Throws DbError when the file does not open with the key as a filing.
FilingRows ReadFilingRows(const QString &databasePath)
{
    Connection connection;
    ConnectDatabase(connection, databasePath);
    FilingRows rows;
    QStringList problems;
    for (const QStringList &row : RowsOf(connection, QStringLiteral("PRAGMA integrity_check")))
        problems << row;
    rows.integrity = problems.join(u"; ");
    for (const QStringList &row :
         RowsOf(connection, QStringLiteral("SELECT Name FROM Cabinet WHERE CabinetID=") + Quoted(kFixtureId)))
        rows.fixture = row[0];
    for (const QStringList &row :
         RowsOf(connection, QStringLiteral("SELECT 'Document', DocumentID, Name, FileName, FileSize FROM Document "
                                           "UNION ALL SELECT 'OnHold', SeqNum, Name, FileName, FileSize FROM OnHold")))
        rows.files.append({row[0], row[1], row[2], row[3], row[4].toLongLong()});
    return rows;
}

// A filing in `appFolder`'s data folder: the sample, the fixtures' cabinet named `marker` with
// `bulkFiles` larger documents, and for the filing the operations start from also the
// recycle-bin documents and the held scans they work on.
void BuildFiling(const QString &appFolder, const QString &marker, const KillFixtureSize &size, bool withWork,
                 QRandomGenerator &random)
{
    BuildSampleDataFolder(appFolder);
    const QString data = appFolder + QStringLiteral("/data");
    SetAppFolder(appFolder);
    ConnectDatabase(gcnDB);
    Transaction transaction(gcnDB);
    const QString id = Quoted(kFixtureId);
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES (" + id + ',' + Quoted(marker) + ')');
    gcnDB.Execute("INSERT INTO Drawer (CabinetID, DrawerID, Name) VALUES (" + id + ',' + id + ",'Bulk')");
    gcnDB.Execute("INSERT INTO Folder (DrawerID, FolderID, Name) VALUES (" + id + ',' + id + ",'Scans')");
    const auto addDocument = [&](int number, const QString &folderId, qint64 bytes, bool inBin) {
        const QString documentId = QString::number(number).rightJustified(8, u'0');
        const QString fileName = documentId + QStringLiteral(".tif");
        const qint64 written = WriteRandomFile(data + u'/' + fileName, bytes, random);
        const QString values = Quoted(documentId) + u',' + Quoted(folderId) + u',' + Quoted("Page " + documentId) + u',' +
                               Quoted(fileName) + QStringLiteral(",1,") + QString::number(written) + u',' +
                               QString::number(int(inBin));
        gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) VALUES (" +
                      values + ')');
        if (inBin)
            gcnDB.Execute("INSERT INTO DelDoc (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) VALUES (" +
                          values + ')');
    };
    for (int i = 0; i < size.bulkFiles; ++i)
        addDocument(10 + i, kFixtureId, size.bulkKilobytes * 1024 + random.bounded(size.bulkKilobytes * 1024), false);
    if (withWork) {
        for (int i = 0; i < size.binDocuments; ++i)
            addDocument(1000 + i, kBinFolderId, 1024 + random.bounded(3 * 1024), true);
        // The sample holds items 1 and 2.
        for (int seqNum = 3; seqNum < 3 + size.heldItems; ++seqNum) {
            const QString fileName = QStringLiteral("z%1.tif").arg(seqNum);
            const qint64 written = WriteRandomFile(data + u'/' + fileName, 2048 + random.bounded(6 * 1024), random);
            gcnDB.Execute(QStringLiteral("INSERT INTO OnHold (SeqNum, Name, FileName, FileType, FileSize) VALUES "
                                         "(%1, 'Held %1', %2, 1, %3)")
                              .arg(seqNum)
                              .arg(Quoted(fileName))
                              .arg(written));
        }
        for (int i = 0; i < size.gifDocuments; ++i) {
            const QString documentId = QString::number(3000 + i).rightJustified(8, u'0');
            const QString fileName = documentId + QStringLiteral(".gif");
            QFile file(data + u'/' + fileName);
            const QByteArray gif = GifBytes(64 + random.bounded(64), 48);
            if (!file.open(QIODevice::WriteOnly) || file.write(gif) != gif.size())
                throw DbError(ErrorNumber::FileIo, QStringLiteral("cannot write ") + fileName);
            gcnDB.Execute(QStringLiteral("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, "
                                         "Del) VALUES (%1, %2, %3, %4, 1, %5, 0)")
                              .arg(Quoted(documentId), Quoted(kFixtureId), Quoted("Drawing " + documentId),
                                   Quoted(fileName))
                              .arg(gif.size()));
        }
        for (int i = 0; i < size.tiffDocuments; ++i) {
            const QString documentId = QString::number(5000 + i).rightJustified(8, u'0');
            const QString fileName = documentId + QStringLiteral(".tif");
            // Uncompressed, so that the save's fax compression makes every file another size.
            QImage page(96 + random.bounded(96), 64, QImage::Format_Mono);
            page.fill(1);
            const QString path = data + u'/' + fileName;
            if (!WriteImageFile(path, {page}, "tiff", ImageSaveSettings{TiffCompression::None, 75}).ok())
                throw DbError(ErrorNumber::FileIo, QStringLiteral("cannot write ") + fileName);
            gcnDB.Execute(QStringLiteral("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, "
                                         "Del) VALUES (%1, %2, %3, %4, 1, %5, 0)")
                              .arg(Quoted(documentId), Quoted(kFixtureId), Quoted("Page " + documentId),
                                   Quoted(fileName))
                              .arg(QFileInfo(path).size()));
        }
    }
    transaction.Commit();
    gcnDB.Close();
}

// The pages of a picture in the data folder; 0 when it does not open.
int PagesOf(const QString &data, const QString &fileName)
{
    int error = 0;
    const std::unique_ptr<ImagePages> pages = ImagePages::Open(data + u'/' + fileName, error);
    return pages && error == 0 ? pages->Count() : 0;
}

// The first of `lines` that the process prints; empty when it prints none in time.
QByteArray WaitForAnyLine(QProcess &process, const QList<QByteArray> &lines, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        while (process.canReadLine())
            if (const QByteArray said = process.readLine().trimmed(); lines.contains(said))
                return said;
        const qint64 leftMs = timeoutMs - clock.elapsed();
        if (leftMs <= 0 || !process.waitForReadyRead(int(leftMs)))
            return QByteArray();
    }
}

bool WaitForLine(QProcess &process, const QByteArray &line, int timeoutMs)
{
    return !WaitForAnyLine(process, {line}, timeoutMs).isEmpty();
}

// Whether the rest of what the process printed holds `line`.
bool SaidLine(QProcess &process, const QByteArray &line)
{
    for (const QByteArray &said : process.readAllStandardOutput().split('\n'))
        if (said.trimmed() == line)
            return true;
    return false;
}

QString ExitStatusOf(const QProcess &process)
{
    return process.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit %1").arg(process.exitCode())
                                                        : QStringLiteral("crashed");
}

QString ExitOf(QProcess &process)
{
    return ExitStatusOf(process) + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
}

bool Succeeded(const QProcess &process)
{
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Without links, the driver runs with the library preloaded that refuses them in its data
// folder, as where that folder lies on FAT.
// Traced, the driver runs under strace, its threads too, which writes `trace`.
void StartDriver(QProcess &driver, KillSetting setting, const QString &mode, const QString &appFolder,
                 const QStringList &arguments = {}, const QString &trace = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (setting == KillSetting::WithoutLinks) {
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(NO_LINKS_LIBRARY));
        environment.insert(QStringLiteral("VOBIX_NO_LINKS_IN"), appFolder + QStringLiteral("/data"));
        // The address sanitizer's run-time, where the driver has one, need not be the first
        // library where another is preloaded.
        const QString sanitizerOptions = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sanitizerOptions + (sanitizerOptions.isEmpty() ? QString() : QStringLiteral(":")) +
                               QStringLiteral("verify_asan_link_order=0"));
    }
    driver.setProcessEnvironment(environment);
    const QStringList command = QStringList{QStringLiteral(KILL_RECOVERY_DRIVER), mode, appFolder} + arguments;
    if (setting == KillSetting::KilledAtCommit)
        driver.start(QStringLiteral("strace"),
                     QStringList{QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                 QStringLiteral("-e"), QStringLiteral("trace=fsync,fdatasync"), QStringLiteral("-P"),
                                 appFolder + QStringLiteral("/data/") + kDatabaseFileName + QStringLiteral("-wal"),
                                 QStringLiteral("-e"), QStringLiteral("inject=fsync,fdatasync:signal=KILL")} +
                         command);
    else if (setting == KillSetting::Traced)
        driver.start(QStringLiteral("strace"), QStringList{QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-s0"),
                                                           QStringLiteral("-o"), trace, QStringLiteral("-e"),
                                                           QStringLiteral("trace=") + kTracedCalls} +
                                                   command);
    else
        driver.start(command[0], command.mid(1));
}

// Runs a driver mode to its end, traced into `trace` where one is given; empty when it
// succeeded, else what it said.
QString RunToEnd(const QString &mode, const QString &appFolder, const QStringList &arguments = {},
                 const QString &trace = {})
{
    QProcess driver;
    StartDriver(driver, trace.isEmpty() ? KillSetting::Alone : KillSetting::Traced, mode, appFolder, arguments, trace);
    if (!driver.waitForFinished(kStartMs + kWorkMs)) {
        driver.kill();
        driver.waitForFinished();
        return mode + QStringLiteral(" did not end");
    }
    return Succeeded(driver) ? QString() : mode + u' ' + ExitOf(driver);
}

// Every entry of the archive at `path` extracted into `folder`. Throws DbError.
void UnpackArchive(const QString &path, const QString &folder)
{
    const ZipReader archive(path);
    for (std::size_t index = 0; index < archive.Entries().size(); ++index)
        archive.Extract(index, folder + u'/' + QFile::decodeName(archive.Entries()[index].name));
}

// The files a database's rows name: documents, recycle-bin documents and held items.
QSet<QString> NamedFiles(const QString &databasePath)
{
    Connection connection;
    ConnectDatabase(connection, databasePath);
    QSet<QString> named;
    for (const QStringList &row :
         RowsOf(connection, QStringLiteral("SELECT FileName FROM Document UNION SELECT FileName FROM DelDoc "
                                           "UNION SELECT FileName FROM OnHold")))
        named << row[0];
    return named;
}

// Adds what `found` holds to `into`, each detail after `when`.
void AddViolations(KillViolations &into, const KillViolations &found, const QString &when = QString())
{
    for (auto check = found.cbegin(); check != found.cend(); ++check)
        for (const QString &detail : check.value())
            into[check.key()] << when + detail;
}

// Whether a failed backup's box gives a cause on the line after its sentence.
bool FailureToldWithCause(const QString &told)
{
    const QString failed = QStringLiteral("box: Failed to backup the data.\n");
    const qsizetype at = told.indexOf(failed);
    return at >= 0 && !told.mid(at + failed.size()).section(u'\n', 0, 0).trimmed().isEmpty();
}
}

QString KillRoundName(const KillOperation &operation, KillSetting setting)
{
    switch (setting) {
    case KillSetting::BesideVobix:
        return QStringLiteral("beside-") + operation.mode;
    case KillSetting::WithoutLinks:
        return QStringLiteral("nolinks-") + operation.mode;
    case KillSetting::Traced:
        return QStringLiteral("traced-") + operation.mode;
    case KillSetting::KilledAtCommit:
        return QStringLiteral("commitkilled-") + operation.mode;
    case KillSetting::Alone:
        break;
    }
    return operation.mode;
}

const QStringList &KillChecks()
{
    static const QStringList checks{KillCheck::Completes,    KillCheck::RepairRuns,    KillCheck::DatabaseWhole,
                                    KillCheck::RowFiles,     KillCheck::NewFileBytes,  KillCheck::NothingLost,
                                    KillCheck::NoOrphans,    KillCheck::NoTemporaries, KillCheck::RemovedGone,
                                    KillCheck::DataWhole,    KillCheck::ArchiveWhole,  KillCheck::NoLeftovers,
                                    KillCheck::NextRestore,  KillCheck::BackupTold,    KillCheck::ArchiveFiles};
    return checks;
}

QString DescribeViolations(const KillViolations &violations)
{
    QStringList lines;
    for (auto check = violations.cbegin(); check != violations.cend(); ++check)
        lines << QStringLiteral("%1: %2 (%3)").arg(check.key()).arg(check.value().size()).arg(check.value().mid(0, 3).join(u"; "));
    return lines.join(u'\n');
}

KillRecoveryHarness::KillRecoveryHarness(const KillFixtureSize &size, const QString &under)
    : root_((under.isEmpty() ? QDir::tempPath() : under) + QStringLiteral("/kill-recovery-XXXXXX"))
{
    try {
        error_ = BuildFixtures(size);
    } catch (const DbError &error) {
        gcnDB.Close();
        error_ = error.description;
    }
    SetAppFolder(QString());
}

QString KillRecoveryHarness::BuildFixtures(const KillFixtureSize &size)
{
    if (!root_.isValid())
        return QStringLiteral("no temporary folder");
    app_ = root_.filePath(QStringLiteral("app"));
    archiveB_ = root_.filePath(QStringLiteral("B.vxb"));
    archive_ = app_ + QStringLiteral("/VobixBU.vxb");
    const QString sources = root_.filePath(QStringLiteral("sources"));
    QRandomGenerator random(25);

    // Filing B and its archive, made by a real backup.
    BuildFiling(app_, QStringLiteral("Fixture B"), size, false, random);
    if (const QString failed = RunToEnd(QStringLiteral("backup"), app_, {archiveB_}); !failed.isEmpty())
        return QStringLiteral("the archive of filing B: ") + failed;
    filesB_ = FileHashes(app_ + QStringLiteral("/data"));
    earlierArchive_ = FileHash(archiveB_);

    RemoveAll(app_);
    BuildFiling(app_, QStringLiteral("Fixture A"), size, true, random);
    if (!CopyFiles(app_ + QStringLiteral("/data"), root_.filePath(QStringLiteral("A"))))
        return QStringLiteral("cannot copy filing A");
    filesA_ = FileHashes(app_ + QStringLiteral("/data"));
    {
        Connection filingA;
        ConnectDatabase(filingA, app_ + QStringLiteral("/data/") + kDatabaseFileName);
        for (const QStringList &row : RowsOf(filingA, QStringLiteral("SELECT DocumentID FROM Document")))
            documentIdsA_ << row[0];
        for (const QStringList &row :
             RowsOf(filingA, QStringLiteral("SELECT FileName FROM DelDoc WHERE FolderID=") + Quoted(kBinFolderId)))
            binFilesA_ << row[0];
        // A filed held scan becomes a document of the held item's name and bytes.
        for (const QStringList &row : RowsOf(filingA, QStringLiteral("SELECT Name, FileName FROM OnHold"))) {
            heldFilesA_ << row[1];
            newDocumentBytes_.insert(row[0], filesA_.value(row[1]));
        }
        for (const QStringList &row : RowsOf(filingA, QStringLiteral("SELECT FileName FROM Document WHERE FileName LIKE '%.gif'")))
            gifFilesA_ << row[0];
        for (const QStringList &row :
             RowsOf(filingA, QStringLiteral("SELECT FileName FROM Document WHERE FileName LIKE '%.tif' AND FolderID=") +
                                 Quoted(kFixtureId)))
            if (const int pages = PagesOf(app_ + QStringLiteral("/data"), row[0]))
                tiffPagesA_.insert(row[0], pages);
    }

    QDir().mkpath(sources);
    for (int i = 0; i < size.importFiles; ++i) {
        const QString name = QStringLiteral("import-%1.txt").arg(i, 4, 10, QChar(u'0'));
        WriteRandomFile(sources + u'/' + name, 1024 + random.bounded(7 * 1024), random);
        newDocumentBytes_.insert(name, FileHash(sources + u'/' + name));
    }

    using Removes = KillOperation::Removes;
    using Replaces = KillOperation::Replaces;
    // Every operation that only adds or removes data files is also killed beside a second
    // Vobix, and every one also where files cannot be linked: each names new files, keeps a
    // file's old version or marks the files it removes by a link.
    const QList<KillSetting> everywhere{KillSetting::Alone, KillSetting::BesideVobix, KillSetting::WithoutLinks};
    operations_ = {
        {.mode = QStringLiteral("import"), .arguments = {sources, kFixtureFolderKey}, .settings = everywhere},
        {.mode = QStringLiteral("kelpra-import"), .arguments = {sources, kFixtureFolderKey}, .settings = everywhere},
        {.mode = QStringLiteral("purge"), .arguments = {kBinCabinetKey}, .removes = Removes::BinDocuments,
         .settings = everywhere},
        {.mode = QStringLiteral("file-held"), .arguments = {kRoutingFolderId}, .removes = Removes::HeldFiles,
         .removedFilesMove = true, .settings = everywhere},
        {.mode = QStringLiteral("delete-held"), .removes = Removes::HeldFiles, .settings = everywhere},
        {.mode = QStringLiteral("save-as-tiff"), .arguments = {kFixtureId}, .removes = Removes::GifFiles,
         .settings = everywhere},
        {.mode = QStringLiteral("save-in-place"), .arguments = {kFixtureId}, .rewritesTiffs = true,
         .settings = everywhere},
        {.mode = QStringLiteral("append-page"), .arguments = {kFixtureId}, .rewritesTiffs = true, .pagesAdded = 1,
         .settings = everywhere},
        {.mode = QStringLiteral("backup"), .arguments = {archive_}, .replaces = Replaces::Archive},
        {.mode = QStringLiteral("restore"), .arguments = {archiveB_}, .replaces = Replaces::DataFolder},
    };
    return QString();
}

const KillOperation *KillRecoveryHarness::Operation(const QString &mode) const
{
    for (const KillOperation &operation : operations_)
        if (operation.mode == mode)
            return &operation;
    return nullptr;
}

// Everything of the last round goes, also what a repair may have kept in the application
// folder: each round starts from filing A alone, with B's archive at the backup path.
void KillRecoveryHarness::ResetApplicationFolder(const KillOperation &operation) const
{
    RemoveAll(app_);
    CopyFiles(root_.filePath(QStringLiteral("A")), app_ + QStringLiteral("/data"));
    if (operation.replaces == KillOperation::Replaces::Archive)
        std::filesystem::copy_file(archiveB_.toStdString(), operation.arguments[0].toStdString());
}

QSet<QString> KillRecoveryHarness::RemovableFiles(const KillOperation &operation) const
{
    switch (operation.removes) {
    case KillOperation::Removes::BinDocuments:
        return binFilesA_;
    case KillOperation::Removes::HeldFiles:
        return heldFilesA_;
    case KillOperation::Removes::GifFiles:
        return gifFilesA_;
    case KillOperation::Removes::Nothing:
        break;
    }
    return {};
}

QString KillRecoveryHarness::LinksRefusedError() const
{
    QProcess probe;
    StartDriver(probe, KillSetting::WithoutLinks, QStringLiteral("try-link"), app_);
    if (!probe.waitForFinished(kStartMs) || !Succeeded(probe))
        return QStringLiteral("the link probe failed: ") + ExitOf(probe);
    const QByteArray said = probe.readAllStandardOutput();
    return said.startsWith("refused") ? QString()
                                      : QStringLiteral("the driver made a hard link with %1 preloaded: %2")
                                            .arg(QStringLiteral(NO_LINKS_LIBRARY), QString::fromLocal8Bit(said));
}

KillRound KillRecoveryHarness::Run(const KillOperation &operation, KillSetting setting, qint64 killAfterMs)
{
    KillRound round;
    ResetApplicationFolder(operation);
    std::unique_ptr<QProcess> survivor;
    if (setting == KillSetting::BesideVobix && !(survivor = StartSurvivor(round)))
        return round;
    if (!RunDriver(operation, setting, killAfterMs, round))
        return round;
    if (survivor)
        RepairBeside(operation, *survivor, round);
    else
        RepairAtStart(operation, setting, round);
    return round;
}

void KillRecoveryHarness::RepairAtStart(const KillOperation &operation, KillSetting setting, KillRound &round) const
{
    const QString trace = setting == KillSetting::KilledAtCommit ? TracePath() : QString();
    if (const QString failed = RunToEnd(QStringLiteral("recover"), app_, {}, trace); !failed.isEmpty())
        round.violations[KillCheck::RepairRuns] << failed;
    AddViolations(round.violations, CheckInvariants(operation, round.outcome));
    if (operation.replaces == KillOperation::Replaces::DataFolder)
        CheckNextRestore(round.violations);
}

void KillRecoveryHarness::RepairBeside(const KillOperation &operation, QProcess &survivor, KillRound &round) const
{
    // Only the operations that replace the data folder or the archive have an outcome of
    // their own, and none of them runs beside another program.
    QString ownOutcome;
    survivor.write("go\n");
    const QByteArray backup = WaitForAnyLine(survivor, {"backed up", "backup failed"}, kWorkMs);
    AddViolations(round.violations, CheckInvariants(operation, ownOutcome), QStringLiteral("after the backup, "));
    if (backup == "backed up") {
        CheckArchiveFiles(round.violations);
        survivor.write("go\n");
    }
    survivor.closeWriteChannel();
    if (!survivor.waitForFinished(kWorkMs)) {
        survivor.kill();
        survivor.waitForFinished();
    }
    const QString told = QString::fromLocal8Bit(survivor.readAllStandardError());
    const QString exit = ExitStatusOf(survivor) + QStringLiteral(": ") + told.trimmed();
    CheckBackupWords(backup, told, exit, round);
    if (backup != "backed up")
        return;
    if (!SaidLine(survivor, "done") || !Succeeded(survivor)) {
        round.violations[KillCheck::Completes] << QStringLiteral("the restore of that backup did not finish: ") + exit;
        return;
    }
    round.outcome = QStringLiteral("backed up and restored");
    AddViolations(round.violations, CheckInvariants(operation, ownOutcome), QStringLiteral("after its restore, "));
}

bool KillRecoveryHarness::RunDriver(const KillOperation &operation, KillSetting setting, qint64 killAfterMs,
                                    KillRound &round) const
{
    QProcess driver;
    StartDriver(driver, setting, operation.mode, app_, operation.arguments, TracePath());
    if (!WaitForLine(driver, "ready", kStartMs)) {
        driver.kill();
        driver.waitForFinished();
        round.violations[KillCheck::Completes] << operation.mode + QStringLiteral(" never began: ") + ExitOf(driver);
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    const bool cutShort = !driver.waitForFinished(killAfterMs < 0 ? kWorkMs : int(killAfterMs));
    if (cutShort)
        driver.kill();  // SIGKILL
    driver.waitForFinished(kStartMs);
    round.workedMs = clock.elapsed();
    // A kill after the driver said "done" only cut its exit short.
    const bool killedAtCommit = setting == KillSetting::KilledAtCommit && driver.exitStatus() == QProcess::CrashExit;
    round.killed = (cutShort || killedAtCommit) && !SaidLine(driver, "done");
    if (killedAtCommit)
        return true;
    if (killAfterMs < 0 && cutShort)
        round.violations[KillCheck::Completes] << operation.mode + QStringLiteral(" did not end");
    else if (!cutShort && !Succeeded(driver))
        round.violations[KillCheck::Completes] << ExitOf(driver);
    return true;
}

std::unique_ptr<QProcess> KillRecoveryHarness::StartSurvivor(KillRound &round) const
{
    auto survivor = std::make_unique<QProcess>();
    StartDriver(*survivor, KillSetting::Alone, QStringLiteral("survivor"), app_, {archive_});
    if (WaitForLine(*survivor, "ready", kStartMs))
        return survivor;
    survivor->kill();
    survivor->waitForFinished();
    round.violations[KillCheck::Completes] << QStringLiteral("the second Vobix never began: ") + ExitOf(*survivor);
    return nullptr;
}

// A backup says "successful" only when it made its archive, and a failure gives its cause.
void KillRecoveryHarness::CheckBackupWords(const QByteArray &backup, const QString &told, const QString &exit,
                                           KillRound &round) const
{
    if (backup == "backed up") {
        round.outcome = QStringLiteral("backed up");
        if (!told.contains(QStringLiteral("box: Backup operation successful.")))
            round.violations[KillCheck::BackupTold] << QStringLiteral("backed up without saying so: ") + exit;
    } else if (backup == "backup failed") {
        round.outcome = QStringLiteral("backup failed");
        if (!FailureToldWithCause(told))
            round.violations[KillCheck::BackupTold] << QStringLiteral("failed without its cause: ") + exit;
    } else {
        round.violations[KillCheck::BackupTold] << QStringLiteral("no backup: ") + exit;
    }
}

// The archive holds every file its own database's rows name, and no file besides those and
// the database's own.
void KillRecoveryHarness::CheckArchiveFiles(KillViolations &found) const
{
    QTemporaryDir unpacked;
    try {
        UnpackArchive(archive_, unpacked.path());
        const QSet<QString> named = NamedFiles(unpacked.filePath(kDatabaseFileName));
        const QList<QString> packedList = FileHashes(unpacked.path()).keys();
        const QSet<QString> packed(packedList.cbegin(), packedList.cend());
        for (const QString &missing : named - packed)
            found[KillCheck::ArchiveFiles] << missing + QStringLiteral(" named by a row, not packed");
        for (const QString &extra : packed - named)
            found[KillCheck::ArchiveFiles] << extra + QStringLiteral(" packed, named by no row");
    } catch (const DbError &error) {
        found[KillCheck::ArchiveFiles] << QStringLiteral("an archive that cannot be read: ") + error.description;
    }
}

void KillRecoveryHarness::RunKills(const KillOperation &operation, KillSetting setting, int kills,
                                   QRandomGenerator &random,
                                   const std::function<void(qint64 delayMs, const KillRound &round)> &each)
{
    const KillRound whole = Run(operation, setting, -1);
    each(-1, whole);
    qint64 shortestMs = whole.workedMs;
    int landed = 0;
    for (int round = 0; landed < kills && round < 2 * kills; ++round) {
        const qint64 delayMs = random.bounded(int(shortestMs) + 1);
        const KillRound killed = Run(operation, setting, delayMs);
        each(delayMs, killed);
        if (killed.killed)
            ++landed;
        else if (killed.violations.value(KillCheck::Completes).isEmpty())
            // The work ended before this delay: on a loaded machine its time varies, and the
            // next delay is drawn below both.
            shortestMs = std::min({shortestMs, killed.workedMs, delayMs});
    }
}

KillViolations KillRecoveryHarness::CheckInvariants(const KillOperation &operation, QString &outcome) const
{
    KillViolations found;
    const QString data = app_ + QStringLiteral("/data");
    const Hashes files = FileHashes(data);
    FilingRows rows;
    try {
        rows = ReadFilingRows(data + u'/' + kDatabaseFileName);
    } catch (const DbError &error) {
        found[KillCheck::DatabaseWhole] << error.description;
        return found;
    }
    if (rows.integrity != u"ok")
        found[KillCheck::DatabaseWhole] << rows.integrity;

    QSet<QString> named;
    QSet<QByteArray> documentBytes;
    for (const FilingRows::File &row : rows.files) {
        named << row.fileName;
        const QFileInfo file(data + u'/' + row.fileName);
        const QString what = row.table + u' ' + row.id + u' ' + row.fileName;
        if (!file.isFile())
            found[KillCheck::RowFiles] << what + QStringLiteral(" missing");
        else if (file.size() != row.size)
            found[KillCheck::RowFiles] << what + QStringLiteral(" has %1 bytes, the row says %2").arg(file.size()).arg(row.size);
        if (row.table != u"Document")
            continue;
        documentBytes << files.value(row.fileName);
        // New rows are judged against filing A only: after a restore the filing is another.
        if (operation.replaces != KillOperation::Replaces::DataFolder && !documentIdsA_.contains(row.id) &&
            file.isFile() && files.value(row.fileName) != newDocumentBytes_.value(row.name))
            found[KillCheck::NewFileBytes] << what + QStringLiteral(" (") + row.name + u')';
    }

    const QSet<QString> removable = RemovableFiles(operation);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (file.key().startsWith(u".vobix-"))
            found[KillCheck::NoTemporaries] << file.key();
        else if (!named.contains(file.key()))
            found[removable.contains(file.key()) ? KillCheck::RemovedGone : KillCheck::NoOrphans] << file.key();
    }

    if (operation.replaces == KillOperation::Replaces::DataFolder) {
        outcome = RestoreOutcome(found);
    } else {
        for (auto before = filesA_.cbegin(); before != filesA_.cend(); ++before) {
            const auto now = files.find(before.key());
            if (now != files.cend()) {
                // A document saved again is its old file or a whole new one with its pages
                // and those added.
                if (now.value() != before.value() &&
                    !(operation.rewritesTiffs && tiffPagesA_.contains(before.key()) &&
                      PagesOf(data, before.key()) == tiffPagesA_.value(before.key()) + operation.pagesAdded))
                    found[KillCheck::NothingLost] << before.key() + QStringLiteral(" overwritten");
            } else if (!removable.contains(before.key())) {
                found[KillCheck::NothingLost] << before.key() + QStringLiteral(" lost");
            } else if (operation.removedFilesMove && !named.contains(before.key()) &&
                       !documentBytes.contains(before.value())) {
                // A filed held scan's bytes live on as its document's file.
                found[KillCheck::NothingLost] << before.key() + QStringLiteral(" gone with no document holding its bytes");
            }
        }
    }
    if (operation.replaces == KillOperation::Replaces::Archive)
        outcome = ArchiveOutcome(operation.arguments[0], found);

    const QDir appFolder(app_);
    for (const QString &left : appFolder.entryList({QStringLiteral(".VobixBU.vxb.*")}, QDir::Files | QDir::Hidden) +
                                   appFolder.entryList({QStringLiteral("data.*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        found[KillCheck::NoLeftovers] << left;
    return found;
}

// "old data" or "new data" when the data folder holds filing A or B whole: every file byte
// for byte, and a database that names the same filing.
QString KillRecoveryHarness::RestoreOutcome(KillViolations &found) const
{
    const QString data = app_ + QStringLiteral("/data");
    const Hashes files = FileHashes(data);
    QString fixture;
    try {
        fixture = ReadFilingRows(data + u'/' + kDatabaseFileName).fixture;
    } catch (const DbError &) {
        // Counted by the database check already.
    }
    if (files == filesA_ && fixture == u"Fixture A")
        return QStringLiteral("old data");
    if (files == filesB_ && fixture == u"Fixture B")
        return QStringLiteral("new data");
    found[KillCheck::DataWhole] << QStringLiteral("%1 files, the database naming \"%2\"").arg(files.size()).arg(fixture);
    return QString();
}

// "earlier archive" when the path holds B's archive byte for byte, "new archive" when it
// holds one that the restore's reader accepts (lengths and CRCs checked) with every file of
// filing A and a whole database naming it.
QString KillRecoveryHarness::ArchiveOutcome(const QString &path, KillViolations &found) const
{
    if (!QFileInfo::exists(path)) {
        found[KillCheck::ArchiveWhole] << QStringLiteral("no archive at the path");
        return QString();
    }
    if (FileHash(path) == earlierArchive_)
        return QStringLiteral("earlier archive");
    QTemporaryDir unpacked;
    try {
        UnpackArchive(path, unpacked.path());
        const FilingRows rows = ReadFilingRows(unpacked.filePath(kDatabaseFileName));
        if (FileHashes(unpacked.path()) == filesA_ && rows.integrity == u"ok" && rows.fixture == u"Fixture A")
            return QStringLiteral("new archive");
        found[KillCheck::ArchiveWhole] << QStringLiteral("a new archive that is not filing A whole");
    } catch (const DbError &error) {
        found[KillCheck::ArchiveWhole] << QStringLiteral("an archive that cannot be read: ") + error.description;
    }
    return QString();
}

// After a killed restore and the repair, a restore run to its end still replaces the data.
void KillRecoveryHarness::CheckNextRestore(KillViolations &found) const
{
    const KillOperation &restore = *Operation(QStringLiteral("restore"));
    if (const QString failed = RunToEnd(restore.mode, app_, restore.arguments); !failed.isEmpty()) {
        found[KillCheck::NextRestore] << failed;
        return;
    }
    KillViolations after;
    if (RestoreOutcome(after) != u"new data")
        found[KillCheck::NextRestore] << QStringLiteral("the data folder does not hold the new filing");
}
