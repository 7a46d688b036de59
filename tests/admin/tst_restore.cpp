// Restoring the data folder from an archive: the whole cycle, archives that must be refused
// with the data folder untouched (and why, on a second line), swaps that fail, Kelpra
// holding the data, a data folder that is a link, and folders of the restore's names that
// it did not make.
#include "ArchiveFixtures.h"
#include "CutShortRestore.h"
#include "support/DatabaseRows.h"
#include "support/FileLimit.h"
#include "support/ImageFixtures.h"
#include "support/SmallDisk.h"

#include "admin/Backup.h"
#include "admin/Restore.h"
#include "admin/StartupRecovery.h"
#include "core/Database.h"
#include "core/datafolder/TransientNames.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/DataLock.h"
#include "platform/DurableFile.h"
#include "platform/FileNameBytes.h"
#include "platform/FilesByBytes.h"
#include "platform/FolderSwap.h"
#include "platform/ZipArchive.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

const QByteArray kMarker = "a document's own bytes, found again in the stored archive";

// The data folder as a user changes it after a backup: a row, a file changed, one gone,
// one new.
void AlterDataFolder(const TestEnvironment &env)
{
    gcnDB.Execute("UPDATE Cabinet SET Name='Renamed' WHERE CabinetID='000003'");
    env.WriteDataFile("00000001.tif", "overwritten");
    QVERIFY(QFile::remove(env.DataFile("000010 with blanks.pdf")));
    env.WriteDataFile("00000099.txt", "new since the backup");
}

// What a backup does not pack, written into the data folder: a sub-folder holding a file,
// a hidden file, a link, and a transient file of the programs.
void WriteUnarchivedEntries(const TestEnvironment &env)
{
    QVERIFY(QDir(env.DataFile("")).mkpath("sub/deeper"));
    WriteAll(env.DataFile("sub/deeper/inside.txt"), "in a sub-folder");
    WriteAll(env.DataFile(".hidden"), "a hidden file");
    QVERIFY(QFile::link("00000001.tif", env.DataFile("link.tif")));
    WriteAll(env.DataFile(".vobix-page-00000001.tif"), "a transient file");
}

// Those entries as a folder holds them: bytes by path, a link by its target.
QMap<QString, QByteArray> UnarchivedEntries(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    for (const QString &name : QStringList{"sub/deeper/inside.txt", ".hidden", ".vobix-page-00000001.tif"})
        if (QFileInfo::exists(folder + u'/' + name))
            entries.insert(name, ReadAll(folder + u'/' + name));
    const QFileInfo link(folder + "/link.tif");
    if (link.isSymLink())
        entries.insert("link.tif", QFile::encodeName(link.symLinkTarget()));
    return entries;
}

// The files a backup packs of a folder holding those entries.
QMap<QString, QByteArray> PackedFiles(const QString &folder)
{
    QMap<QString, QByteArray> files = FolderContents(folder);
    for (const QString &name : QStringList{"sub/", ".hidden", "link.tif", ".vobix-page-00000001.tif", "VOBIX.db-wal",
                                           kRemovalMarksFolderName + '/'})
        files.remove(name);
    return files;
}

// The folders kept beside the data's folder `place`, named after it: their paths.
QStringList KeptFolders(const QString &place)
{
    const QFileInfo data(place);
    QStringList kept;
    for (const QString &name : QDir(data.path()).entryList({data.fileName() + ".kept-*"}, QDir::Dirs | QDir::Hidden))
        kept << data.path() + u'/' + name;
    return kept;
}

// A data folder's files as a restore leaves them to compare: without the journal, which a
// connection makes and folds in as it likes.
QMap<QString, QByteArray> WithoutJournal(QMap<QString, QByteArray> files)
{
    files.remove("VOBIX.db-wal");
    return files;
}

const QString kArchiveRefused = QStringLiteral("Failed to retrieve the backup database. Software aborts.");
const QString kRestored = QStringLiteral("Successfully retrieved the databased. Software will be closed now.");

// The cause that the one box of a refused archive gives on its second line; empty when
// the boxes are not so.
QString RefusalCause(const TestEnvironment &env)
{
    if (env.boxes.size() != 1 || env.boxes[0].icon != MsgIcon::Critical)
        return QString();
    const QStringList lines = env.boxes[0].text.split(u'\n');
    return lines.size() == 2 && lines[0] == kArchiveRefused ? lines[1].trimmed() : QString();
}

QString SystemText(int number) { return QString::fromLocal8Bit(std::strerror(number)); }

// What a link says, as written; empty when `path` is no link.
QString LinkText(const QString &path)
{
    std::error_code failed;
    const std::filesystem::path text = std::filesystem::read_symlink(QFile::encodeName(path).toStdString(), failed);
    return failed ? QString() : QFile::decodeName(QByteArray::fromStdString(text.string()));
}

void MakeLink(const QString &text, const QString &link)
{
    std::filesystem::create_symlink(QFile::encodeName(text).toStdString(), QFile::encodeName(link).toStdString());
}

// Every name in a folder, hidden ones too.
QStringList NamesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Whether /dev/shm is a file system of its own beside the temporary folder's.
bool AnotherFileSystemAtHand()
{
    struct stat memory {};
    struct stat temporary {};
    return ::stat("/dev/shm", &memory) == 0 && ::stat(QFile::encodeName(QDir::tempPath()).constData(), &temporary) == 0 &&
           memory.st_dev != temporary.st_dev && ::access("/dev/shm", W_OK) == 0;
}

// The names made in (or moved into) a folder since the watch began. The system queues each
// as it happens, so they are read without waiting.
class NamesMade {
public:
    explicit NamesMade(const QString &folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) >= 0;
    }
    ~NamesMade() { ::close(fd_); }
    NamesMade(const NamesMade &) = delete;
    NamesMade &operator=(const NamesMade &) = delete;
    bool Watching() const { return watching_; }
    QStringList Names() const
    {
        QStringList names;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                names << QFile::decodeName(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return names;
    }

private:
    int fd_;
    bool watching_ = false;
};

// A zip archive whose entries claim the sizes given (with zip64 fields, so any size) while
// each holds an empty deflate stream: a restore has only the claims to go on before it
// unpacks.
QByteArray ArchiveClaiming(const QList<QPair<QByteArray, quint64>> &entries)
{
    const QByteArray emptyDeflate("\x03\x00", 2);
    QByteArray local;
    QByteArray central;
    QDataStream localOut(&local, QIODevice::WriteOnly);
    QDataStream centralOut(&central, QIODevice::WriteOnly);
    localOut.setByteOrder(QDataStream::LittleEndian);
    centralOut.setByteOrder(QDataStream::LittleEndian);
    const auto zip64Sizes = [&emptyDeflate](QDataStream &out, quint64 size) {
        out << quint16(0x0001) << quint16(16) << size << quint64(emptyDeflate.size());
    };
    for (const auto &[name, size] : entries) {
        const quint32 offset = quint32(local.size());
        localOut << quint32(0x04034b50) << quint16(45) << quint16(0) << quint16(8) << quint16(0) << quint16(0x21)
                 << quint32(0) << quint32(0xffffffff) << quint32(0xffffffff) << quint16(name.size()) << quint16(20);
        localOut.writeRawData(name.constData(), int(name.size()));
        zip64Sizes(localOut, size);
        localOut.writeRawData(emptyDeflate.constData(), int(emptyDeflate.size()));
        centralOut << quint32(0x02014b50) << quint16(3 << 8 | 45) << quint16(45) << quint16(0) << quint16(8) << quint16(0)
                   << quint16(0x21) << quint32(0) << quint32(0xffffffff) << quint32(0xffffffff) << quint16(name.size())
                   << quint16(20) << quint16(0) << quint16(0) << quint16(0) << quint32(quint32(S_IFREG | 0644) << 16)
                   << offset;
        centralOut.writeRawData(name.constData(), int(name.size()));
        zip64Sizes(centralOut, size);
    }
    QByteArray end;
    QDataStream endOut(&end, QIODevice::WriteOnly);
    endOut.setByteOrder(QDataStream::LittleEndian);
    endOut << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(entries.size()) << quint16(entries.size())
           << quint32(central.size()) << quint32(local.size()) << quint16(0);
    return local + central + end;
}

// Where a test keeps the data: in the application folder, or in a folder elsewhere that
// "data" links to, as when the data has moved to a bigger disk.
enum class DataAt { AppFolder, AbsoluteLink, RelativeLink, LinkToLink, OtherFileSystem };

// The sample filing opened, and the data folder as it is before a restore.
struct RestoreFixture {
    explicit RestoreFixture(DataAt at = DataAt::AppFolder)
    {
        env.LoadSampleFiling();
        WriteAwkwardDataFiles(env);
        place = at == DataAt::AppFolder ? DataFolderPath() : MoveDataBehindLink(at);
        ConnectDatabase(gcnDB);
    }
    ~RestoreFixture()
    {
        SetRenameFunction({});
        SetFileSync({});
    }
    QString Archive() const { return env.AppFolder() + "/VobixBU.vxb"; }
    QString Stage() const { return RestoreStagingFolder(); }
    // Backed up, then changed by the user, the journal folded in: the archive's path, or
    // an empty one when the backup failed.
    QString BackUpThenAlter()
    {
        QString path = Archive();
        if (BackupDatabase(path) != BackupOutcome::Succeeded)
            return {};
        AlterDataFolder(env);
        gcnDB.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
        env.boxes.clear();
        return path;
    }
    // The data folder's contents moved to a folder elsewhere, and "data" made a link that
    // leads there: that folder, or an empty path when this failed.
    QString MoveDataBehindLink(DataAt at)
    {
        elsewhere.emplace(at == DataAt::OtherFileSystem ? QStringLiteral("/dev/shm/vobix-restore-XXXXXX")
                                                        : QDir::tempPath() + QStringLiteral("/vobix-restore-XXXXXX"));
        const QString moved = elsewhere->filePath("moved data");
        std::error_code failed;
        std::filesystem::copy(DataFolderPath().toStdString(), moved.toStdString(),
                              std::filesystem::copy_options::recursive, failed);
        if (!elsewhere->isValid() || failed || std::filesystem::remove_all(DataFolderPath().toStdString(), failed) == 0)
            return {};
        linkText = at == DataAt::RelativeLink ? QDir(env.AppFolder()).relativeFilePath(moved) : moved;
        if (at == DataAt::LinkToLink) {
            MakeLink(moved, elsewhere->filePath("hop"));
            linkText = elsewhere->filePath("hop");
        }
        MakeLink(linkText, DataFolderPath());
        return moved;
    }
    TestEnvironment env{false};
    std::optional<QTemporaryDir> elsewhere;  // where the data folder's link leads
    QString place;                           // the folder that holds the data; empty when it could not be moved
    QString linkText;                        // the data folder's link as written
};

}

Q_DECLARE_METATYPE(DataAt)

class RestoreTest : public QObject {
    Q_OBJECT
private slots:
    void backUpAlterRestore();
    void replacingTheFilingIsAskedFirst_data();
    void replacingTheFilingIsAskedFirst();
    void refusedArchives_data();
    void refusedArchives();
    void refusedBeforeClosingAnything_data();
    void refusedBeforeClosingAnything();
    void failedSwapBringsTheOldDataBack_data();
    void failedSwapBringsTheOldDataBack();
    void twoRenamesWhereFoldersCannotBeExchanged();
    void oldDataKeptWhenEvenTheSwapBackFails();
    void whatTheArchiveCannotHoldIsCarriedOver();
    void aTakenNameIsKeptBesideTheData_data();
    void aTakenNameIsKeptBesideTheData();
    void killedAtEachRename_data();
    void killedAtEachRename();
    void aStartClearsARestoreKilledWhileUnpacking_data();
    void aStartClearsARestoreKilledWhileUnpacking();
    void aLinkedDataFolderIsRestoredWhereItLeads_data();
    void aLinkedDataFolderIsRestoredWhereItLeads();
    void refusedWhereTheDataCannotBeReplaced_data();
    void refusedWhereTheDataCannotBeReplaced();
    void aStartLeavesFoldersItDidNotMake_data();
    void aStartLeavesFoldersItDidNotMake();
    void aFailedStagingTellsItsCause_data();
    void aFailedStagingTellsItsCause();
    void anArchiveThatDoesNotFitIsRefusedBeforeUnpacking_data();
    void anArchiveThatDoesNotFitIsRefusedBeforeUnpacking();
    void aFileTheArchiveLacksComesFromTheOldData();
    void entryNamesThatAreNoUtf8KeepTheirBytes();
    void anArchiveHoldingTheJournalIsRestored();
};

void RestoreTest::backUpAlterRestore()
{
    RestoreFixture f;
    QString path = f.Archive();
    QCOMPARE(BackupDatabase(path), BackupOutcome::Succeeded);
    const QMap<QString, QByteArray> archived = ArchiveContents(path);
    QVERIFY(archived.contains("VOBIX.db"));
    QVERIFY(archived.contains("Übersicht – Café №5.txt"));
    AlterDataFolder(f.env);
    // Leftovers of a restore that was cut short, which this one clears first.
    gcnDB.Close();
    QVERIFY(RestoreKilledWhileUnpacking(f.env.AppFolder(), path, 1024 * 1024));
    QVERIFY(QFileInfo::exists(f.Stage()));
    ConnectDatabase(gcnDB);
    f.env.boxes.clear();

    QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabase(path));

    QCOMPARE(f.env.notices, QStringList{kRestored});
    QCOMPARE(f.env.boxes.size(), 0);
    // As the next start finds it: the database file alone beside the documents, every
    // byte as archived, and the row as it was at the backup.
    QVERIFY(gcnDB.IsOpen());
    QCOMPARE(Row("SELECT Name FROM Cabinet WHERE CabinetID='000003'").value(0).toString(), QString("Home"));
    gcnDB.Close();
    QCOMPARE(FolderContents(f.env.DataFile("")), archived);
    QVERIFY(QFileInfo(f.env.DataFile("000013.jpg")).permissions() & QFile::WriteOwner);
    QVERIFY(!QFileInfo::exists(f.Stage()));
    QVERIFY(!QFileInfo::exists(RestoreAsideFolder()));
    QVERIFY(!QFileInfo::exists(RestoreRecordPath()));
}

void RestoreTest::replacingTheFilingIsAskedFirst_data()
{
    QTest::addColumn<bool>("agreed");
    QTest::newRow("No, the default") << false;
    QTest::newRow("Yes") << true;
}

void RestoreTest::replacingTheFilingIsAskedFirst()
{
    QFETCH(bool, agreed);
    RestoreFixture f;
    const QString path = f.BackUpThenAlter();
    QVERIFY(!path.isEmpty());
    QFile archive(path);
    QVERIFY(archive.open(QIODevice::ReadWrite));
    QVERIFY(archive.setFileTime(QDateTime(QDate(2021, 3, 4), QTime(5, 6)), QFileDevice::FileModificationTime));
    archive.close();
    const QMap<QString, QByteArray> before = FolderContents(f.env.DataFile(""));
    const NamesMade made(f.env.AppFolder());
    QVERIFY(made.Watching());
    if (agreed)
        f.env.answers = {MsgResult::Yes};

    if (agreed)
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabaseWhenAgreed(path));
    else
        QCOMPARE(RestoreDatabaseWhenAgreed(path), RestoreOutcome::Stopped);

    QCOMPARE(f.env.boxes.size(), 1);
    const MsgBoxRequest &question = f.env.boxes[0];
    QVERIFY2(question.text.contains(path) && question.text.contains("2021-03-04 05:06"), qPrintable(question.text));
    QCOMPARE(question.buttons, MsgButtons::YesNo);
    QCOMPARE(question.defaultButton, MsgResult::No);
    QCOMPARE(question.icon, MsgIcon::Question);
    const QString cabinet = Row("SELECT Name FROM Cabinet WHERE CabinetID='000003'").value(0).toString();
    if (agreed) {
        QCOMPARE(f.env.notices, QStringList{kRestored});
        QCOMPARE(cabinet, QString("Home"));
        return;
    }
    // Nothing unpacked, nothing made, and the filing as it was, still open.
    QVERIFY(f.env.notices.isEmpty());
    QCOMPARE(made.Names(), QStringList());
    QVERIFY(gcnDB.IsOpen());
    QCOMPARE(cabinet, QString("Renamed"));
    gcnDB.Close();
    QCOMPARE(WithoutJournal(FolderContents(f.env.DataFile(""))), WithoutJournal(before));
}

void RestoreTest::refusedArchives_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"../x", "/absolute", "sub/x", "folder entry", "symlink entry", "duplicate names",
                             "truncated", "one flipped byte", "no VOBIX.db", "another key", "a missing table",
                             "a damaged database page", "an empty file", "a text file"})
        QTest::newRow(kind) << QString(kind);
}

void RestoreTest::refusedArchives()
{
    QFETCH(QString, kind);
    RestoreFixture f;
    QTemporaryDir outside;
    const QByteArray database = ReadAll(f.env.DataFile("VOBIX.db"));
    const ArchiveEntry goodDatabase{"VOBIX.db", DatabaseBytes(QString::fromLatin1(kDatabasePassword))};
    const ArchiveEntry document{"00000001.tif", kMarker};
    QList<ArchiveEntry> entries{goodDatabase, document};
    if (kind == "../x")
        entries << ArchiveEntry{"../x", "escaped"};
    else if (kind == "/absolute")
        entries << ArchiveEntry{QFile::encodeName(outside.filePath("x")), "escaped"};
    else if (kind == "sub/x")
        entries << ArchiveEntry{"sub/x", "in a folder"};
    else if (kind == "folder entry")
        entries << ArchiveEntry{"sub/", "", S_IFDIR | 0755};
    else if (kind == "symlink entry")
        entries << ArchiveEntry{"z9.tif", QFile::encodeName(outside.filePath("x")), S_IFLNK | 0777};
    else if (kind == "duplicate names")
        entries << ArchiveEntry{"00000001.tiG", "second"};
    else if (kind == "no VOBIX.db")
        entries = {document};
    else if (kind == "another key")
        entries = {{"VOBIX.db", DatabaseBytes("another key")}, document};
    else if (kind == "a missing table")
        entries = {{"VOBIX.db", DatabaseBytes(QString::fromLatin1(kDatabasePassword), "DROP TABLE Export")}, document};
    else if (kind == "a damaged database page")
        entries = {{"VOBIX.db", database.left(database.size() - 100) + QByteArray(100, '\x5a')}, document};
    QVERIFY(MakeArchive(f.Archive(), entries));
    QByteArray bytes = ReadAll(f.Archive());
    if (kind == "duplicate names")
        bytes.replace("00000001.tiG", "00000001.tif");
    else if (kind == "truncated")
        bytes.truncate(bytes.size() * 2 / 3);
    else if (kind == "one flipped byte")
        bytes[bytes.indexOf(kMarker) + 10] = bytes[bytes.indexOf(kMarker) + 10] ^ 0x01;
    else if (kind == "an empty file")
        bytes.clear();
    else if (kind == "a text file")
        bytes = "This is not an archive.\n";
    WriteAll(f.Archive(), bytes);
    const QMap<QString, QByteArray> before = FolderContents(f.env.DataFile(""));
    const QMap<QString, QByteArray> appFolderBefore = FolderContents(f.env.AppFolder());

    QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabase(f.Archive()));

    QVERIFY2(!RefusalCause(f.env).isEmpty(), qPrintable(f.env.BoxTexts().join(" | ")));
    QCOMPARE(FolderContents(f.env.DataFile("")), before);
    QMap<QString, QByteArray> appFolderAfter = FolderContents(f.env.AppFolder());
    appFolderAfter.remove("vobix.lock");
    QCOMPARE(appFolderAfter, appFolderBefore);
    QVERIFY(!QFileInfo::exists(f.Stage()));
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void RestoreTest::refusedBeforeClosingAnything_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("kelpraRunning");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty path") << "" << false << "Invalid path. Please try again.";
    QTest::newRow("missing file") << "@/Missing.vxb" << false
                                  << "File: @/Missing.vxb doesnot exists. Please try again.";
    QTest::newRow("a folder") << "@/data" << false << "File: @/data doesnot exists. Please try again.";
    QTest::newRow("Kelpra running") << "@/VobixBU.vxb" << true << "Kelpra";
}

void RestoreTest::refusedBeforeClosingAnything()
{
    QFETCH(QString, path);
    QFETCH(bool, kelpraRunning);
    QFETCH(QString, message);
    RestoreFixture f;
    QString backup = f.Archive();
    QCOMPARE(BackupDatabase(backup), BackupOutcome::Succeeded);
    AlterDataFolder(f.env);
    f.env.boxes.clear();
    path.replace("@", f.env.AppFolder());
    message.replace("@", f.env.AppFolder());
    std::unique_ptr<LockHolder> kelpra;
    if (kelpraRunning) {
        kelpra = std::make_unique<LockHolder>();
        QVERIFY(kelpra->held);
    }
    sqlite3 *const connection = gcnDB.Handle();
    const QMap<QString, QByteArray> before = FolderContents(f.env.DataFile(""));

    QCOMPARE(RestoreDatabase(path), RestoreOutcome::Stopped);

    QCOMPARE(f.env.boxes.size(), 1);
    QVERIFY2(f.env.boxes[0].text.contains(message), qPrintable(f.env.boxes[0].text));
    QCOMPARE(f.env.boxes[0].icon, MsgIcon::Information);
    QCOMPARE(gcnDB.Handle(), connection);
    QCOMPARE(FolderContents(f.env.DataFile("")), before);
    QVERIFY(!QFileInfo::exists(f.Stage()));
}

void RestoreTest::failedSwapBringsTheOldDataBack_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("the exchange fails") << "exchange";
    QTest::newRow("no exchange, the second rename fails") << "second rename";
    QTest::newRow("the new database does not open") << "new database";
}

void RestoreTest::failedSwapBringsTheOldDataBack()
{
    QFETCH(QString, failure);
    RestoreFixture f;
    const QString path = f.BackUpThenAlter();
    QVERIFY(!path.isEmpty());
    const QMap<QString, QByteArray> before = FolderContents(f.env.DataFile(""));
    int renames = 0;
    SetRenameFunction([&](const QByteArray &from, const QByteArray &to, unsigned flags) {
        ++renames;
        if (failure == "exchange" && flags == RENAME_EXCHANGE) {
            errno = EIO;
            return -1;
        }
        if (failure == "second rename") {
            if (flags == RENAME_EXCHANGE) {
                errno = EINVAL;
                return -1;
            }
            if (renames == 3) {
                errno = ENOSPC;
                return -1;
            }
        }
        const int done = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags);
        if (failure == "new database" && renames == 1)
            WriteAll(f.env.DataFile("VOBIX.db"), "damaged on the way");
        return done;
    });

    QCOMPARE(RestoreDatabase(path), RestoreOutcome::SwapFailed);

    QCOMPARE(f.env.boxes.size(), 1);
    QVERIFY2(QRegularExpression("^Error: \\d+ Failed to retrieve the database\\.$").match(f.env.boxes[0].text).hasMatch(),
             qPrintable(f.env.boxes[0].text));
    QCOMPARE(f.env.boxes[0].icon, MsgIcon::Critical);
    if (failure != "new database")
        QCOMPARE(f.env.boxes[0].text.section(u' ', 1, 1), QString::number(failure == "exchange" ? EIO : ENOSPC));
    // The old data, open again.
    QCOMPARE(Row("SELECT Name FROM Cabinet WHERE CabinetID='000003'").value(0).toString(), QString("Renamed"));
    QMap<QString, QByteArray> after = FolderContents(f.env.DataFile(""));
    after.remove("VOBIX.db-wal");
    QMap<QString, QByteArray> expected = before;
    expected.remove("VOBIX.db-wal");
    QCOMPARE(after, expected);
    QVERIFY(!QFileInfo::exists(f.Stage()));
    QVERIFY(!QFileInfo::exists(RestoreAsideFolder()));
    QVERIFY(f.env.notices.isEmpty());
}

void RestoreTest::twoRenamesWhereFoldersCannotBeExchanged()
{
    RestoreFixture f;
    QString path = f.Archive();
    QCOMPARE(BackupDatabase(path), BackupOutcome::Succeeded);
    const QMap<QString, QByteArray> archived = ArchiveContents(path);
    AlterDataFolder(f.env);
    SetRenameFunction([](const QByteArray &from, const QByteArray &to, unsigned flags) {
        if (flags == RENAME_EXCHANGE) {
            errno = EINVAL;
            return -1;
        }
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags);
    });

    QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabase(path));

    gcnDB.Close();
    QCOMPARE(FolderContents(f.env.DataFile("")), archived);
    QVERIFY(!QFileInfo::exists(f.Stage()));
    QVERIFY(!QFileInfo::exists(RestoreAsideFolder()));
}

void RestoreTest::oldDataKeptWhenEvenTheSwapBackFails()
{
    RestoreFixture f;
    const QString path = f.BackUpThenAlter();
    QVERIFY(!path.isEmpty());
    QMap<QString, QByteArray> old = FolderContents(f.env.DataFile(""));
    old.remove("VOBIX.db-wal");
    int renames = 0;
    // The swap works, the new database then fails to open, and the swap back fails.
    SetRenameFunction([&](const QByteArray &from, const QByteArray &to, unsigned flags) {
        if (++renames > 1) {
            errno = EIO;
            return -1;
        }
        const int done = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags);
        WriteAll(f.env.DataFile("VOBIX.db"), "damaged on the way");
        return done;
    });

    // The data folder then holds a database that does not open: the program cannot go on.
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabase(path));

    QVERIFY(f.env.BoxTexts().last().endsWith(" Failed to connect to the database."));
    // The old data waits untouched for the next start, which puts it back and keeps the
    // archive's data, which did not open, beside it.
    QMap<QString, QByteArray> waiting = FolderContents(f.Stage());
    waiting.remove("VOBIX.db-wal");
    QCOMPARE(waiting, old);
    SetRenameFunction({});
    RecoverDataFolder();
    QMap<QString, QByteArray> back = FolderContents(f.env.DataFile(""));
    back.remove("VOBIX.db-wal");
    QCOMPARE(back, old);
    const QStringList kept = QDir(f.env.AppFolder()).entryList({"data.kept-*"}, QDir::Dirs);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(FolderContents(f.env.AppFolder() + u'/' + kept[0]).value("VOBIX.db"), QByteArray("damaged on the way"));
    QVERIFY(!QFileInfo::exists(f.Stage()));
    QVERIFY(!QFileInfo::exists(RestoreAsideFolder()));
    QVERIFY(!QFileInfo::exists(RestoreReadyMarkPath()));
}

void RestoreTest::whatTheArchiveCannotHoldIsCarriedOver()
{
    RestoreFixture f;
    const QString path = f.BackUpThenAlter();
    QVERIFY(!path.isEmpty());
    const QMap<QString, QByteArray> archived = ArchiveContents(path);
    WriteUnarchivedEntries(f.env);
    QMap<QString, QByteArray> carried = UnarchivedEntries(f.env.DataFile(""));
    carried.remove(".vobix-page-00000001.tif");

    QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabase(path));

    gcnDB.Close();
    QCOMPARE(PackedFiles(f.env.DataFile("")), archived);
    // Everything else of the old data folder is there with its bytes, but the programs'
    // transient file, which went with the old data.
    QCOMPARE(UnarchivedEntries(f.env.DataFile("")), carried);
    QCOMPARE(KeptFolders(f.place), QStringList());
    QCOMPARE(f.env.notices, QStringList{kRestored});
    QVERIFY(!QFileInfo::exists(f.Stage()));
    QVERIFY(!QFileInfo::exists(RestoreReadyMarkPath()));
    QVERIFY(!QFileInfo::exists(RestoreRecordPath()));
}

void RestoreTest::aTakenNameIsKeptBesideTheData_data()
{
    QTest::addColumn<DataAt>("at");
    QTest::newRow("in the application folder") << DataAt::AppFolder;
    QTest::newRow("behind a link") << DataAt::AbsoluteLink;
}

void RestoreTest::aTakenNameIsKeptBesideTheData()
{
    QFETCH(DataAt, at);
    RestoreFixture f(at);
    QVERIFY(!f.place.isEmpty());
    // An archive that holds a hidden name the data folder has too.
    QVERIFY(MakeArchive(f.Archive(), {{"VOBIX.db", DatabaseBytes(QString::fromLatin1(kDatabasePassword))},
                                      {".hidden", "from the archive"}}));
    WriteAll(f.env.DataFile(".hidden"), "the old data's");

    QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabase(f.Archive()));

    QCOMPARE(ReadAll(f.env.DataFile(".hidden")), QByteArray("from the archive"));
    const QStringList kept = KeptFolders(f.place);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(FolderContents(kept[0]), (QMap<QString, QByteArray>{{".hidden", "the old data's"}}));
    // The user is told where, after the usual words, in a box that waits to be read.
    QVERIFY(f.env.notices.isEmpty());
    QCOMPARE(f.env.boxes.size(), 1);
    QCOMPARE(f.env.boxes[0].buttons, MsgButtons::Ok);
    const QStringList lines = f.env.boxes[0].text.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], kRestored);
    QVERIFY2(lines[1].contains(kept[0]), qPrintable(lines[1]));
    QVERIFY(!QFileInfo::exists(f.Stage()));
}

void RestoreTest::killedAtEachRename_data()
{
    // The restore of a driver process is killed as it is about to make one of its renames:
    // the folder swap (one exchange, or three renames where the file system cannot
    // exchange), the swap back when the new data does not open, the moves that carry over
    // what the archive cannot hold. The last row of each kind is not killed. Behind a link,
    // three renames leave the link dangling for a while.
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<DataAt>("at");
    QTest::addColumn<int>("killAt");
    const struct {
        const char *kind;
        bool exchange;
        bool damaged;
        int renames;
    } kinds[]{{"exchange", true, false, 1 + 3},
              {"three renames", false, false, 3 + 3},
              {"exchange, new data does not open", true, true, 2},
              {"three renames, new data does not open", false, true, 6}};
    for (const auto &kind : kinds)
        for (const DataAt at : {DataAt::AppFolder, DataAt::AbsoluteLink}) {
            if (at == DataAt::AbsoluteLink && kind.exchange)
                continue;
            for (int killAt = 0; killAt <= kind.renames; ++killAt)
                QTest::addRow("%s%s, killed before rename %d", kind.kind, at == DataAt::AppFolder ? "" : ", linked",
                              killAt + 1)
                    << kind.exchange << kind.damaged << at << (killAt == kind.renames ? -1 : killAt);
        }
}

void RestoreTest::killedAtEachRename()
{
    QFETCH(bool, exchange);
    QFETCH(bool, damaged);
    QFETCH(DataAt, at);
    QFETCH(int, killAt);
    RestoreFixture f(at);
    QVERIFY(!f.place.isEmpty());
    const QString path = f.BackUpThenAlter();
    QVERIFY(!path.isEmpty());
    const QMap<QString, QByteArray> archived = ArchiveContents(path);
    WriteUnarchivedEntries(f.env);
    gcnDB.Close();
    const QMap<QString, QByteArray> old = PackedFiles(f.env.DataFile(""));
    QMap<QString, QByteArray> carried = UnarchivedEntries(f.env.DataFile(""));
    carried.remove(".vobix-page-00000001.tif");

    QProcess restore;
    restore.start(DATA_FOLDER_DRIVER, {"restore", f.env.AppFolder(), path, QString::number(killAt),
                                       exchange ? "1" : "0", damaged ? "1" : "0"});
    QVERIFY(restore.waitForFinished(kRestoreProcessLimitMs));
    QCOMPARE(restore.exitStatus(), killAt < 0 ? QProcess::NormalExit : QProcess::CrashExit);

    // The next start.
    const std::unique_ptr<DataLock> start = HoldDataLockForVobix();
    QVERIFY(start);
    QCOMPARE(LinkText(DataFolderPath()), f.linkText);
    const QMap<QString, QByteArray> packed = PackedFiles(f.env.DataFile(""));
    const bool isNew = packed == archived;
    QVERIFY2(isNew || packed == old, qPrintable(QStringList(packed.keys()).join(", ")));
    if (damaged)
        QVERIFY(!isNew);
    ConnectDatabase(gcnDB);
    QCOMPARE(Row("SELECT Name FROM Cabinet WHERE CabinetID='000003'").value(0).toString(),
             QString(isNew ? "Home" : "Renamed"));
    // What the archive cannot hold is there in either case; the transient file only with
    // the old data.
    QMap<QString, QByteArray> unarchived = UnarchivedEntries(f.env.DataFile(""));
    unarchived.remove(".vobix-page-00000001.tif");
    QCOMPARE(unarchived, carried);
    QVERIFY(!QFileInfo::exists(f.Stage()));
    QVERIFY(!QFileInfo::exists(RestoreAsideFolder()));
    QVERIFY(!QFileInfo::exists(RestoreReadyMarkPath()));
    QVERIFY(!QFileInfo::exists(RestoreRecordPath()));
    if (!damaged)
        QCOMPARE(KeptFolders(f.place), QStringList());
}

void RestoreTest::aStartClearsARestoreKilledWhileUnpacking_data()
{
    QTest::addColumn<DataAt>("at");
    QTest::newRow("in the application folder") << DataAt::AppFolder;
    QTest::newRow("behind a link") << DataAt::AbsoluteLink;
    QTest::newRow("behind a link to a link") << DataAt::LinkToLink;
}

void RestoreTest::aStartClearsARestoreKilledWhileUnpacking()
{
    QFETCH(DataAt, at);
    RestoreFixture f(at);
    QVERIFY(!f.place.isEmpty());
    const QString path = f.BackUpThenAlter();
    QVERIFY(!path.isEmpty());
    const QMap<QString, QByteArray> archived = ArchiveContents(path);
    gcnDB.Close();
    const QMap<QString, QByteArray> old = WithoutJournal(FolderContents(f.place));
    const QStringList besideData = f.elsewhere ? NamesIn(f.elsewhere->path()) : QStringList();
    // The archive holds a file of five megabytes.
    QVERIFY(RestoreKilledWhileUnpacking(f.env.AppFolder(), path, 1024 * 1024));
    QVERIFY(QFileInfo::exists(f.Stage()));

    {
        const std::unique_ptr<DataLock> start = HoldDataLockForVobix();
        QVERIFY(start);
    }

    QCOMPARE(WithoutJournal(FolderContents(f.place)), old);
    if (f.elsewhere)
        QCOMPARE(NamesIn(f.elsewhere->path()), besideData);
    QVERIFY(!QFileInfo::exists(f.Stage()));
    QVERIFY(!QFileInfo::exists(RestoreRecordPath()));
    QVERIFY(!QFileInfo::exists(RestoreReadyMarkPath()));
    // And the next restore goes through.
    ConnectDatabase(gcnDB);
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabase(path));
    gcnDB.Close();
    QCOMPARE(FolderContents(f.place), archived);
}

void RestoreTest::aLinkedDataFolderIsRestoredWhereItLeads_data()
{
    QTest::addColumn<DataAt>("at");
    QTest::newRow("a link by its full path") << DataAt::AbsoluteLink;
    QTest::newRow("a link relative to the application folder") << DataAt::RelativeLink;
    QTest::newRow("a link to a link") << DataAt::LinkToLink;
    QTest::newRow("a link to another file system") << DataAt::OtherFileSystem;
}

void RestoreTest::aLinkedDataFolderIsRestoredWhereItLeads()
{
    QFETCH(DataAt, at);
    if (at == DataAt::OtherFileSystem && !AnotherFileSystemAtHand())
        QSKIP("/dev/shm is no file system of its own here");
    RestoreFixture f(at);
    QVERIFY(!f.place.isEmpty());
    QString path = f.Archive();
    QCOMPARE(BackupDatabase(path), BackupOutcome::Succeeded);
    f.env.boxes.clear();
    const QMap<QString, QByteArray> archived = ArchiveContents(path);
    const QStringList besideData = NamesIn(f.elsewhere->path());
    // The second restore finds what the first left.
    for (int restore = 1; restore <= 2; ++restore) {
        AlterDataFolder(f.env);
        f.env.notices.clear();

        QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabase(path));

        QCOMPARE(f.env.BoxTexts(), QStringList());
        QCOMPARE(f.env.notices, QStringList{kRestored});
        QCOMPARE(Row("SELECT Name FROM Cabinet WHERE CabinetID='000003'").value(0).toString(), QString("Home"));
        gcnDB.Close();
        QCOMPARE(LinkText(DataFolderPath()), f.linkText);
        QCOMPARE(FolderContents(f.place), archived);
        QCOMPARE(NamesIn(f.elsewhere->path()), besideData);
        QCOMPARE(QDir(f.env.AppFolder()).entryList({"data*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
                 QStringList{"data"});
        ConnectDatabase(gcnDB);
    }
}

void RestoreTest::refusedWhereTheDataCannotBeReplaced_data()
{
    QTest::addColumn<DataAt>("at");
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("a link that leads nowhere") << DataAt::AbsoluteLink << "gone";
    QTest::newRow("a link to the root folder") << DataAt::AbsoluteLink << "root";
    QTest::newRow("a link to a file") << DataAt::AbsoluteLink << "file";
    QTest::newRow("links that lead round") << DataAt::AbsoluteLink << "round";
    QTest::newRow("a link to the top folder of a disk") << DataAt::AbsoluteLink << "disk";
    QTest::newRow("a folder of the staging folder's name") << DataAt::AppFolder << "staging";
    QTest::newRow("a folder of the aside folder's name") << DataAt::AppFolder << "aside";
    QTest::newRow("a link of the staging folder's name") << DataAt::AppFolder << "staging link";
    QTest::newRow("a folder of the staging folder's name beside linked data") << DataAt::AbsoluteLink << "staging";
}

void RestoreTest::refusedWhereTheDataCannotBeReplaced()
{
    QFETCH(DataAt, at);
    QFETCH(QString, obstacle);
    std::optional<SmallDisk> disk;
    if (obstacle == "disk" && !disk.emplace(1024 * 1024).Mounted())
        QSKIP("the system does not let this test mount a file system");
    RestoreFixture f(at);
    QVERIFY(!f.place.isEmpty());
    QString backup = f.Archive();
    QCOMPARE(BackupDatabase(backup), BackupOutcome::Succeeded);
    f.env.boxes.clear();
    // What the message must name: the folder in the way, or the place that cannot be used.
    QString named;
    const auto relink = [&](const QString &text) {
        QVERIFY(QFile::remove(DataFolderPath()));
        MakeLink(text, DataFolderPath());
        named = text;
    };
    const auto makeFolderNamed = [&](const QString &folder) {
        QVERIFY(QDir().mkpath(folder));
        WriteAll(folder + "/mine.txt", "the user's own");
        named = folder;
    };
    if (obstacle == "gone") {
        relink(f.elsewhere->filePath("gone"));
    } else if (obstacle == "root") {
        relink("/");
    } else if (obstacle == "file") {
        WriteAll(f.elsewhere->filePath("file"), "a file");
        relink(f.elsewhere->filePath("file"));
    } else if (obstacle == "round") {
        MakeLink(f.elsewhere->filePath("b"), f.elsewhere->filePath("a"));
        MakeLink(f.elsewhere->filePath("a"), f.elsewhere->filePath("b"));
        relink(f.elsewhere->filePath("a"));
        named.clear();
    } else if (obstacle == "disk") {
        relink(disk->Path());
    } else if (obstacle == "staging") {
        makeFolderNamed(f.Stage());
    } else if (obstacle == "aside") {
        makeFolderNamed(RestoreAsideFolder());
    } else if (obstacle == "staging link") {
        MakeLink(f.place, f.Stage());
        named = f.Stage();
    }
    const QString link = LinkText(DataFolderPath());
    const QMap<QString, QByteArray> appFolder = FolderContents(f.env.AppFolder());
    const QMap<QString, QByteArray> data = FolderContents(f.place);
    const QMap<QString, QByteArray> elsewhere = f.elsewhere ? FolderContents(f.elsewhere->path()) : QMap<QString, QByteArray>();
    sqlite3 *const connection = gcnDB.Handle();

    QCOMPARE(RestoreDatabase(backup), RestoreOutcome::Stopped);

    QCOMPARE(f.env.boxes.size(), 1);
    QVERIFY2(f.env.boxes[0].text.contains(named), qPrintable(f.env.boxes[0].text));
    QCOMPARE(gcnDB.Handle(), connection);
    QCOMPARE(LinkText(DataFolderPath()), link);
    QCOMPARE(FolderContents(f.env.AppFolder()), appFolder);
    QCOMPARE(FolderContents(f.place), data);
    if (f.elsewhere)
        QCOMPARE(FolderContents(f.elsewhere->path()), elsewhere);
    if (obstacle == "staging" || obstacle == "aside")
        QCOMPARE(ReadAll(named + "/mine.txt"), QByteArray("the user's own"));
}

void RestoreTest::aStartLeavesFoldersItDidNotMake_data()
{
    QTest::addColumn<DataAt>("at");
    QTest::addColumn<bool>("asideName");
    for (const DataAt at : {DataAt::AppFolder, DataAt::AbsoluteLink})
        for (const bool asideName : {false, true})
            QTest::addRow("%s, %s", asideName ? "the aside folder's name" : "the staging folder's name",
                          at == DataAt::AppFolder ? "in the application folder" : "behind a link")
                << at << asideName;
}

void RestoreTest::aStartLeavesFoldersItDidNotMake()
{
    QFETCH(DataAt, at);
    QFETCH(bool, asideName);
    RestoreFixture f(at);
    QVERIFY(!f.place.isEmpty());
    const QString folder = asideName ? RestoreAsideFolder() : f.Stage();
    QVERIFY(QDir().mkpath(folder));
    WriteAll(folder + "/mine.txt", "the user's own");
    gcnDB.Close();
    const QMap<QString, QByteArray> data = FolderContents(f.place);

    RecoverDataFolder();

    QCOMPARE(FolderContents(folder), (QMap<QString, QByteArray>{{"mine.txt", "the user's own"}}));
    QCOMPARE(FolderContents(f.place), data);
}

void RestoreTest::aFailedStagingTellsItsCause_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("cause");
    QTest::newRow("the sync of the unpacked files fails") << "sync" << EIO;
    QTest::newRow("the disk takes no more") << "full disk" << EFBIG;
}

void RestoreTest::aFailedStagingTellsItsCause()
{
    QFETCH(QString, failure);
    QFETCH(int, cause);
    RestoreFixture f;
    const QString path = f.BackUpThenAlter();
    QVERIFY(!path.isEmpty());
    const QMap<QString, QByteArray> before = FolderContents(f.env.DataFile(""));
    // The unpacked files are synced on several threads at once.
    std::atomic<int> syncs = 0;
    if (failure == "sync")
        SetFileSync([&syncs, cause](int) {
            ++syncs;
            errno = cause;
            return -1;
        });
    {
        // No file grows past a megabyte; the archive holds one of five.
        std::optional<FileSizeLimit> fullDisk;
        if (failure == "full disk")
            fullDisk.emplace(1024 * 1024);
        QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabase(path));
    }

    QVERIFY2(RefusalCause(f.env).contains(SystemText(cause)), qPrintable(f.env.BoxTexts().join(" | ")));
    if (failure == "sync")
        QVERIFY(syncs > 0);
    QCOMPARE(FolderContents(f.env.DataFile("")), before);
    QVERIFY(!QFileInfo::exists(f.Stage()));
    QVERIFY(!QFileInfo::exists(RestoreRecordPath()));
    QVERIFY(!QFileInfo::exists(RestoreReadyMarkPath()));
}

void RestoreTest::anArchiveThatDoesNotFitIsRefusedBeforeUnpacking_data()
{
    QTest::addColumn<QString>("archive");
    QTest::newRow("an entry that claims more than any disk holds") << "claims";
    QTest::newRow("claims that pass 64 bits together") << "overflowing claims";
    QTest::newRow("a filing larger than the free space of the data's disk") << "small disk";
}

void RestoreTest::anArchiveThatDoesNotFitIsRefusedBeforeUnpacking()
{
    QFETCH(QString, archive);
    std::unique_ptr<SmallDisk> disk;
    RestoreFixture f;
    QVERIFY(!f.place.isEmpty());
    QString path = f.Archive();
    if (archive == "claims") {
        WriteAll(path, ArchiveClaiming({{"VOBIX.db", quint64(1) << 62}}));
    } else if (archive == "overflowing claims") {
        WriteAll(path, ArchiveClaiming({{"VOBIX.db", quint64(1) << 63}, {"00000001.tif", quint64(1) << 63}}));
    } else {
        // The data moved to a disk with room for it and one megabyte more; the archive
        // holds a file of five.
        QCOMPARE(BackupDatabase(path), BackupOutcome::Succeeded);
        f.env.boxes.clear();
        disk = DiskWithRoomForData();
        if (!disk)
            QSKIP("the system does not let this test mount a file system");
        f.place = MoveDataOnto(*disk);
        QVERIFY(!f.place.isEmpty());
    }
    // Lists whatever is made where the records and the staging folder would go.
    const NamesMade besideData(QFileInfo(f.place).path());
    const NamesMade inAppFolder(f.env.AppFolder());
    QVERIFY(besideData.Watching() && inAppFolder.Watching());
    const QMap<QString, QByteArray> before = FolderContents(f.place);

    QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabase(path));

    QVERIFY2(!RefusalCause(f.env).isEmpty(), qPrintable(f.env.BoxTexts().join(" | ")));
    QStringList made = besideData.Names() + inAppFolder.Names();
    made.removeIf([](const QString &name) { return name.endsWith(".lock"); });
    QCOMPARE(made, QStringList());
    QCOMPARE(FolderContents(f.place), before);
}

// A purge killed beside this program left a file under its removal mark, its row still
// there; an archive made then (as an earlier build made it) names the file but lacks its
// bytes. The restore repairs the old data first and takes the file from it.
void RestoreTest::aFileTheArchiveLacksComesFromTheOldData()
{
    RestoreFixture f;
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName) VALUES "
                  "('00000077', '000002', 'Marked', '00000077.pdf')");
    f.env.WriteDataFile("00000077.pdf", "the only copy");
    gcnDB.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    QStringList packed;
    for (const QFileInfo &entry : QDir(f.env.DataFile("")).entryInfoList(QDir::Files))
        if (IsPackedByBackup(entry) && entry.fileName() != "00000077.pdf" && !entry.fileName().startsWith("VOBIX.db-"))
            packed << entry.filePath();
    WriteZipArchive(f.Archive(), packed, 1);
    QVERIFY(QFile::rename(f.env.DataFile("00000077.pdf"), f.env.DataFile(".vobix-removing-00000077.pdf")));

    QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabase(f.Archive()));

    QCOMPARE(f.env.notices, QStringList{kRestored});
    QCOMPARE(FileBytes(f.env.DataFile("00000077.pdf")), QByteArray("the only copy"));
    QVERIFY(!QFileInfo::exists(f.env.DataFile(".vobix-removing-00000077.pdf")));
}

// An entry's name is its file's bytes, whatever text they make: the restored file is named
// by exactly those bytes.
void RestoreTest::entryNamesThatAreNoUtf8KeepTheirBytes()
{
    RestoreFixture f;
    const QByteArray name = "caf\xE9 \xFF.pdf";
    QVERIFY(MakeArchive(f.Archive(), {{"VOBIX.db", DatabaseBytes(QString::fromLatin1(kDatabasePassword))}, {name, kMarker}}));

    QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabase(f.Archive()));

    QCOMPARE(f.env.notices, QStringList{kRestored});
    QFile restored;
    QVERIFY(OpenToRead(restored, f.env.DataFile("") + FileNameFromBytes(name)));
    QCOMPARE(restored.readAll(), kMarker);
}

// A data folder zipped by hand while a program had it open holds the database's journal
// files, which the check of the unpacked database removes: what is synced is what stays.
void RestoreTest::anArchiveHoldingTheJournalIsRestored()
{
    RestoreFixture f;
    QVERIFY(MakeArchive(f.Archive(), {{"VOBIX.db", DatabaseBytes(QString::fromLatin1(kDatabasePassword))},
                                      {"VOBIX.db-wal", "no journal"},
                                      {"VOBIX.db-shm", "no index"},
                                      {"00000001.pdf", kMarker}}));

    QVERIFY_THROWS_EXCEPTION(ProgramEnded, RestoreDatabase(f.Archive()));

    QCOMPARE(f.env.boxes.size(), 0);
    QCOMPARE(f.env.notices, QStringList{kRestored});
    QCOMPARE(ReadAll(f.env.DataFile("00000001.pdf")), kMarker);
}

QTEST_MAIN(RestoreTest)
#include "tst_restore.moc"
