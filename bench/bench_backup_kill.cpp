// The reliability run, by hand: backups and restores in child processes killed with SIGKILL
// at random moments. After each kill the data folder must hold the old or the new fixture
// whole, and the archive path the earlier archive or a complete new one. After each killed
// restore an uninterrupted one must still succeed over whatever the killed one left.
//
//   bench_backup_kill [rounds]      (default 30 of each)
#include "BenchSupport.h"
#include "admin/Backup.h"
#include "admin/Restore.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/ZipArchive.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {
using Contents = QMap<QString, QByteArray>;

// Plain files by name and bytes; SQLite's journal and index files are left out, since a
// killed program may leave them beside a whole database.
Contents FolderContents(const QString &folder)
{
    Contents contents;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (info.fileName().endsWith(u"-wal") || info.fileName().endsWith(u"-shm"))
            continue;
        QFile file(info.filePath());
        contents.insert(info.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return contents;
}

// An archive's entries, as a restore would read them (consistency, lengths and CRCs
// checked); empty when it is not a whole archive.
Contents ArchiveContents(const QString &path)
{
    QTemporaryDir unpacked;
    try {
        const ZipReader archive(path);
        for (std::size_t index = 0; index < archive.Entries().size(); ++index)
            archive.Extract(index, unpacked.filePath(QFile::decodeName(archive.Entries()[index].name)));
    } catch (const DbError &) {
        return {};
    }
    return FolderContents(unpacked.path());
}

// Which fixture a data folder holds whole: every document file byte for byte, and a database
// that opens with the key, passes the quick check and names the fixture. Empty when neither.
// The database is compared by its contents: the program may rightly have written to it
// (the exit counter), and a killed one leaves its journal beside it for the next opening.
QString FixtureIn(const QString &folder, const QMap<QString, Contents> &fixtures)
{
    Contents files = FolderContents(folder);
    files.remove(kDatabaseFileName);
    QString named;
    try {
        Connection connection;
        ConnectDatabase(connection, folder + u'/' + kDatabaseFileName);
        Recordset check;
        check.Open("PRAGMA quick_check", connection);
        if (check.Field(0).toString() != u"ok")
            return {};
        Recordset cabinet;
        cabinet.Open("SELECT Name FROM Cabinet WHERE CabinetID='000003'", connection);
        named = cabinet.Eof() ? QString() : cabinet.Field(0).toString();
    } catch (const DbError &) {
        return {};
    }
    for (auto it = fixtures.cbegin(); it != fixtures.cend(); ++it) {
        Contents expected = it.value();
        expected.remove(kDatabaseFileName);
        if (files == expected && named == "Fixture " + it.key())
            return it.key();
    }
    return {};
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool CopyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &info : QDir(from).entryInfoList(QDir::Files))
        if (!QFile::copy(info.filePath(), to + u'/' + info.fileName()))
            return false;
    return true;
}

// A data folder of its own: the keyed database with a cabinet naming the fixture, and
// 40 files of one to two megabytes.
bool MakeFixture(const QString &appFolder, const QString &name, quint32 seed)
{
    if (!OpenEmptyDatabase(appFolder))
        return false;
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000003', 'Fixture " + name + "')");
    gcnDB.Close();
    QRandomGenerator random(seed);
    for (int number = 1; number <= 40; ++number) {
        QByteArray bytes(1024 * 1024 + random.bounded(1024 * 1024), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QFile file(DataFolder() + QStringLiteral("%1%2.jpg").arg(name).arg(number));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

int Child(const QString &operation, const QString &appFolder, const QString &archive)
{
    SetAppFolder(appFolder);
    SetMsgBoxAnswerer([](const MsgBoxRequest &) { return MsgResult::Yes; });
    SetMessageWindowHook([](const QString &) {});
    OpenDatabase();
    if (operation == u"backup") {
        QString path = archive;
        return BackupDatabase(path) == BackupOutcome::Succeeded ? 0 : 2;
    }
    RestoreDatabase(archive);
    return 2;  // a finished restore ends the program itself
}

// Runs a child to its end, or kills it after `killAfterMs`; the milliseconds it ran.
qint64 RunChild(const QString &operation, const QString &appFolder, const QString &archive, qint64 killAfterMs,
                int *exitCode = nullptr)
{
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {"--child", operation, appFolder, archive});
    child.waitForStarted();
    if (killAfterMs < 0 || !child.waitForFinished(int(killAfterMs))) {
        if (killAfterMs >= 0)
            child.kill();
        child.waitForFinished(-1);
    }
    if (exitCode)
        *exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return clock.elapsed();
}

void ResetDataFolder(const QString &appFolder, const QString &fixture)
{
    for (const QString &folder : {QStringLiteral("/data"), QStringLiteral("/data.restoring"), QStringLiteral("/data.replaced")})
        QDir(appFolder + folder).removeRecursively();
    CopyFolder(fixture, appFolder + "/data");
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--child")
        return Child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 30;

    QTemporaryDir root;
    const QString app = root.filePath("app");
    const QString fixtureA = root.filePath("fixtureA"), fixtureB = root.filePath("fixtureB");
    const QString archiveA = root.filePath("A.vxb"), archiveB = root.filePath("B.vxb");
    const QString target = app + "/VobixBU.vxb";
    // Each fixture, and a backup of each made the ordinary way.
    for (const auto &[name, fixture, archive] : {std::tuple{"A", fixtureA, archiveA}, std::tuple{"B", fixtureB, archiveB}}) {
        QDir(app).removeRecursively();
        if (!MakeFixture(app, name, name[0] == 'A' ? 1 : 2) || !CopyFolder(app + "/data", fixture))
            return 1;
        int code = 0;
        RunChild("backup", app, archive, -1, &code);
        if (code != 0)
            return std::fprintf(stderr, "the fixture's backup failed\n"), 1;
    }
    const Contents contentsA = ArchiveContents(archiveA), contentsB = ArchiveContents(archiveB);
    const QByteArray earlier = ReadAll(archiveB);
    const QMap<QString, Contents> fixtures{{"A", contentsA}, {"B", contentsB}};
    if (contentsA.isEmpty() || contentsB.isEmpty() || FolderContents(fixtureA) != contentsA)
        return std::fprintf(stderr, "the fixtures are not what they should be\n"), 1;

    // How long each runs uninterrupted: the kills fall anywhere in that time.
    ResetDataFolder(app, fixtureA);
    QFile::remove(target);
    QFile::copy(archiveB, target);
    const qint64 backupMs = RunChild("backup", app, target, -1);
    ResetDataFolder(app, fixtureA);
    const qint64 restoreMs = RunChild("restore", app, archiveB, -1);
    std::printf("uninterrupted: backup %lld ms, restore %lld ms (child start included)\n", backupMs, restoreMs);

    QRandomGenerator random(7);
    int keptEarlier = 0, completeNew = 0, oldData = 0, newData = 0, bad = 0, recovered = 0, leftovers = 0;
    for (int round = 0; round < rounds; ++round) {
        // Backup of fixture A over an earlier archive of fixture B.
        ResetDataFolder(app, fixtureA);
        QFile::remove(target);
        QFile::copy(archiveB, target);
        RunChild("backup", app, target, random.bounded(int(backupMs * 15 / 10) + 1));
        const QByteArray atPath = ReadAll(target);
        if (atPath == earlier)
            ++keptEarlier;
        else if (ArchiveContents(target) == contentsA)
            ++completeNew;
        else
            ++bad, std::printf("round %d: the archive path holds neither archive whole\n", round);
        if (FixtureIn(app + "/data", fixtures) != u"A")
            ++bad, std::printf("round %d: a backup changed the data folder\n", round);
        // The next backup removes them; counted here to show what a kill leaves.
        leftovers += int(QDir(app).entryList({".VobixBU.vxb.*"}, QDir::Files | QDir::Hidden).size());

        // Restore of fixture B over fixture A.
        ResetDataFolder(app, fixtureA);
        RunChild("restore", app, archiveB, random.bounded(int(restoreMs * 15 / 10) + 1));
        const QString data = FixtureIn(app + "/data", fixtures);
        if (data == u"A")
            ++oldData;
        else if (data == u"B")
            ++newData;
        else
            ++bad, std::printf("round %d: the data folder holds neither fixture whole\n", round);
        // The next restore clears what the killed one left.
        RunChild("restore", app, archiveB, -1);
        if (FixtureIn(app + "/data", fixtures) == u"B" && !QFileInfo::exists(app + "/data.restoring") &&
            !QFileInfo::exists(app + "/data.replaced"))
            ++recovered;
        else
            ++bad, std::printf("round %d: a restore after the killed one did not finish cleanly\n", round);
    }
    std::printf("backups killed: %d, earlier archive kept %d, complete new archive %d, temporary files left %d\n",
                rounds, keptEarlier, completeNew, leftovers);
    std::printf("restores killed: %d, old data whole %d, new data whole %d, next restore clean %d\n", rounds, oldData,
                newData, recovered);
    std::printf("%s\n", bad == 0 ? "no torn state" : "TORN STATES FOUND");
    return bad == 0 ? 0 : 1;
}
