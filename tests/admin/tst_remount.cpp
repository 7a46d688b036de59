// A new version told as saved stays saved when its disk comes back under another device
// number, or when the data folder is copied elsewhere (cp -a): the device and inode numbers
// of every file change then, and nothing that decides what the next start does with a
// step's leftovers may depend on them.
//
// The writer (the kill-recovery driver: the viewer's Save, a scan's next page) runs in a
// process of its own on a file system of the test's own, with and without hard links, and
// is killed as it removes the old version it kept, once its commit holds. The next start's
// repair then runs on the file system mounted again through another loop device, and on a
// copy of the data folder taken after the kill.
#include "support/LoopMountedFileSystem.h"

#include "core/Database.h"
#include "platform/DbError.h"
#include "platform/Recordset.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

namespace {
// Home > Bills > Electricity of the sample filing, and its three-page bilevel scan.
const QString kFolderId = QStringLiteral("000002");
const QString kScanFile = QStringLiteral("00000006.tif");
// A writer that takes longer on a loaded machine has hung.
constexpr int kWriterMs = 240000;

// A document's file as its row and the data folder hold it.
struct SavedFile {
    QString fileName;
    qint64 rowSize = 0;
    QByteArray bytes;
    bool operator==(const SavedFile &) const = default;
};

QString DataFolderOf(const QString &appFolder) { return appFolder + QStringLiteral("/data/"); }

// The folder's TIFF documents, each with its row's size and its file's bytes.
QList<SavedFile> TiffDocuments(const QString &appFolder)
{
    Connection connection;
    ConnectDatabase(connection, DataFolderOf(appFolder) + kDatabaseFileName);
    Recordset rst;
    rst.Open(QStringLiteral("SELECT FileName, FileSize FROM Document WHERE FileName LIKE '%.tif' AND FolderID='%1' "
                            "ORDER BY DocumentID")
                 .arg(kFolderId),
             connection);
    QList<SavedFile> documents;
    for (; !rst.Eof(); rst.MoveNext()) {
        SavedFile document{rst.Field(0).toString(), rst.Field(1).toLongLong(), {}};
        QFile file(DataFolderOf(appFolder) + document.fileName);
        document.bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
        documents << document;
    }
    return documents;
}

// The names the programs give their own files in the data folder while they work.
QStringList TransientFiles(const QString &appFolder)
{
    return QDir(DataFolderOf(appFolder)).entryList({QStringLiteral(".vobix-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

dev_t DeviceOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : 0;
}

// Runs the driver's `mode` on the application folder with `environment` added; what it said.
QString RunDriver(const QString &mode, const QString &appFolder, const QStringList &arguments,
                  const QProcessEnvironment &environment, QProcess::ExitStatus *status)
{
    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    inherited.insert(environment);
    driver.setProcessEnvironment(inherited);
    driver.start(QStringLiteral(KILL_RECOVERY_DRIVER), QStringList{mode, appFolder} + arguments);
    if (!driver.waitForFinished(kWriterMs)) {
        driver.kill();
        driver.waitForFinished();
    }
    *status = driver.exitStatus();
    return QString::fromLocal8Bit(driver.readAll());
}

// The next start's repair of `appFolder`; empty when it ran, else what it said.
QString Recover(const QString &appFolder)
{
    QProcess::ExitStatus status{};
    const QString said = RunDriver(QStringLiteral("recover"), appFolder, {}, {}, &status);
    return status == QProcess::NormalExit && said.split(u'\n').contains(QStringLiteral("done")) ? QString() : said;
}
}

class RemountTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void savedVersionOutlivesARemountAndACopy_data();
    void savedVersionOutlivesARemountAndACopy();
};

void RemountTest::initTestCase()
{
    if (!LoopMountedFileSystem::LoopMountsAllowed())
        QSKIP(LoopMountedFileSystem::kMountRefused);
}

void RemountTest::savedVersionOutlivesARemountAndACopy_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("withLinks");
    for (const char *mode : {"save-in-place", "append-page"}) {
        QTest::addRow("%s", mode) << QString::fromLatin1(mode) << true;
        QTest::addRow("%s-without-links", mode) << QString::fromLatin1(mode) << false;
    }
}

void RemountTest::savedVersionOutlivesARemountAndACopy()
{
    QFETCH(QString, mode);
    QFETCH(bool, withLinks);
    try {
        const std::unique_ptr<LoopMountedFileSystem> disk = LoopMountedFileSystem::Make(LoopMountedFileSystem::Kind::Ext4);
        disk->Mount();
        const QString app = disk->MountPoint() + QStringLiteral("/app");
        // A developer's sample filing, with its scan.
        QProcess fixture;
        fixture.start(QStringLiteral(MAKE_FIXTURE), {QStringLiteral(VOBIX_SCHEMA_PATH), app});
        QVERIFY(fixture.waitForFinished(kWriterMs) && fixture.exitStatus() == QProcess::NormalExit &&
                fixture.exitCode() == 0);
        {
            // The writers take the folder's TIFFs in turn: the three-page bilevel scan alone
            // stays there. The Save writes its pages in the settings' compression, which
            // differs from the scan's own, so that the saved version's bytes differ too.
            Connection connection;
            ConnectDatabase(connection, DataFolderOf(app) + kDatabaseFileName);
            connection.Execute(QStringLiteral("UPDATE Document SET FolderID='000004' WHERE FolderID='%1' AND "
                                              "FileName<>'%2'")
                                   .arg(kFolderId, kScanFile));
            connection.Execute(QStringLiteral("UPDATE ScannerSetting SET CompressionType='No Compression' WHERE IdxFld=2"));
        }
        const QList<SavedFile> before = TiffDocuments(app);
        QCOMPARE(before.size(), 1);

        // Killed as it removes the old version its first step kept: the step has committed.
        QProcessEnvironment killAtRemoval;
        killAtRemoval.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_AT_REMOVAL_LIBRARY) +
                                                               (withLinks ? QString() : u' ' + QStringLiteral(NO_LINKS_LIBRARY)));
        killAtRemoval.insert(QStringLiteral("VOBIX_KILL_AT_REMOVAL_OF"), QStringLiteral(".vobix-kept-:.vobix-previous-"));
        killAtRemoval.insert(QStringLiteral("VOBIX_NO_LINKS_IN"), QDir::cleanPath(DataFolderOf(app)));
        // The sanitizer's run-time need not be the first library where another is preloaded.
        killAtRemoval.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0:detect_leaks=0"));
        QProcess::ExitStatus status{};
        const QString said = RunDriver(mode, app, {kFolderId}, killAtRemoval, &status);
        QVERIFY2(status == QProcess::CrashExit, qPrintable(mode + QStringLiteral(" was not killed: ") + said));

        const QList<SavedFile> saved = TiffDocuments(app);
        QCOMPARE(saved.size(), before.size());
        QVERIFY2(saved.first().bytes != before.first().bytes, qPrintable(QStringLiteral("not saved before the kill: ") + said));
        QCOMPARE(saved.first().rowSize, saved.first().bytes.size());
        QVERIFY2(!TransientFiles(app).isEmpty(), "the kill left no kept version");

        // A copy of the data folder as the kill left it, on another file system.
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString copied = elsewhere.filePath(QStringLiteral("app"));
        QProcess copy;
        copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), app, copied});
        QVERIFY(copy.waitForFinished(kWriterMs) && copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0);

        const dev_t device = DeviceOf(app);
        disk->Unmount();
        disk->MountThroughAnotherDevice();
        QVERIFY(DeviceOf(app) != device);

        for (const QString &next : {app, copied}) {
            const QString failed = Recover(next);
            QVERIFY2(failed.isEmpty(), qPrintable(next + QStringLiteral(": the repair failed: ") + failed));
            QVERIFY2(TiffDocuments(next) == saved,
                     qPrintable(next + QStringLiteral(": the saved version did not stay")));
            QCOMPARE(TransientFiles(next), QStringList());
        }
    } catch (const std::exception &failure) {
        QFAIL(failure.what());
    }
}

QTEST_MAIN(RemountTest)
#include "tst_remount.moc"
