// A multi-page scan's file and its row, page by page: the row names the file's size after
// every page, a kill at any moment leaves what the next start's repair puts right, a full
// disk during a page leaves the pages filed before it as they were, and so does a cancelled
// wait to write one, keeping the pages after it out. Pages come from SANE's test scanner,
// rows go into the real database, files into the real data folder.
#include "support/DatabaseRows.h"
#include "support/FileLimit.h"
#include "support/ImageFixtures.h"
#include "support/OtherWriter.h"
#include "support/SaneTestBackend.h"
#include "support/TestEnvironment.h"

#include "admin/StartupRecovery.h"
#include "capture/frmScan.h"
#include "core/Database.h"
#include "core/datafolder/DataRepair.h"
#include "core/Documents.h"
#include "core/Globals.h"
#include "core/datafolder/TransientNames.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/Scanner.h"
#include "scanning/ScanFiling.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
enum Route { IntoFolder, IntoHoldingArea };

// Every Document and OnHold row whose file is not as the row says: missing, of another size,
// or an image that cannot be read whole. Empty when every row agrees with its file.
QStringList RowsDisagreeingWithTheirFiles()
{
    QStringList faults;
    Recordset rows;
    rows.Open(QStringLiteral("select FileName, FileSize, FileType from Document "
                             "union all select FileName, FileSize, FileType from OnHold"),
              gcnDB);
    for (; !rows.Eof(); rows.MoveNext()) {
        const QString name = rows.Field(0).toString();
        const QFileInfo file(DataFolder() + name);
        if (!file.exists())
            faults << name + QStringLiteral(" is missing");
        else if (file.size() != rows.Field(1).toLongLong())
            faults << QStringLiteral("%1 holds %2 bytes, its row says %3").arg(name).arg(file.size()).arg(rows.Field(1).toLongLong());
        else if (rows.Field(2).toInt() == FileKind::Image && !ReadImageFile(file.filePath()).ok())
            faults << name + QStringLiteral(" cannot be read");
    }
    return faults;
}

// The hidden files of the data folder: what a page left behind.
QStringList HiddenDataFiles()
{
    return QDir(DataFolder()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

void WriteDataBytes(const QString &name, const QByteArray &bytes)
{
    QFile file(DataFolder() + name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Reports each page file the data folder gets, as the kernel tells of it: a scan's pages are
// written whole into a staged file beside the scan's file, which takes the file's place once
// it is whole (the first page's file comes in the same way).
class PageFileWatch {
public:
    PageFileWatch() : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        if (fd_ >= 0 && inotify_add_watch(fd_, QFile::encodeName(DataFolder()).constData(), IN_CREATE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~PageFileWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PageFileWatch(const PageFileWatch &) = delete;
    PageFileWatch &operator=(const PageFileWatch &) = delete;

    bool Watching() const { return fd_ >= 0; }

    // Waits for the next page file made since the watch began; false when none came
    // within `ms`.
    bool WaitForPageFile(int ms)
    {
        const QDeadlineTimer deadline(ms);
        while (unclaimed_ == 0) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, int(deadline.remainingTime())) <= 0)
                return false;
            alignas(inotify_event) char events[4096];
            const ssize_t size = ::read(fd_, events, sizeof events);
            for (ssize_t at = 0; at < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                if (event->len > 0 &&
                    ParseTransientName(QFile::decodeName(event->name)).kind == TransientKind::Staging)
                    ++unclaimed_;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        --unclaimed_;
        return true;
    }

private:
    int fd_;
    int unclaimed_ = 0;
};

// The sample filing, SANE's test scanner, and the document dialog on Home > Bills >
// Electricity set to take every sheet of the feeder into one item.
struct MultiPageScan {
    explicit MultiPageScan(Route route)
    {
        env.LoadSampleFiling();
        ConnectDatabase(gcnDB);
        gsDeviceName = QStringLiteral("test:1");
        lastDocument = FirstValue(QStringLiteral("select max(DocumentID) from Document"));
        lastSeqNum = FirstValue(QStringLiteral("select max(SeqNum) from OnHold")).toInt();
        dialog = std::make_unique<frmScan>();
        dialog->msKey = QStringLiteral("000002F");
        dialog->SetNewItemToScan();
        dialog->optScan[1]->setChecked(true);
        dialog->chkScan[0]->setChecked(route == IntoHoldingArea);
    }
    // Scans; `afterPage` runs with the pages so far once the dialog has handled each page.
    void Scan(const std::function<void(int pages)> &afterPage)
    {
        int pages = 0;
        QObject::connect(dialog->imgScan1, &Scanner::ImageAcquired, dialog.get(),
                         [&](int, int, const QImage &) { afterPage(++pages); });
        dialog->cmdScan_Click(0);
    }
    // The scan's item: its file's name and its row's FileSize; nullopt before its first page.
    std::optional<QPair<QString, qint64>> Item() const
    {
        const QVariantList row =
            Row(QStringLiteral("select FileName, FileSize from Document where DocumentID>'%1' "
                               "union all select FileName, FileSize from OnHold where SeqNum>%2")
                    .arg(lastDocument)
                    .arg(lastSeqNum));
        if (row.isEmpty())
            return std::nullopt;
        return qMakePair(row[0].toString(), row[1].toLongLong());
    }

    TestEnvironment env{false};
    QString lastDocument;
    int lastSeqNum = 0;
    std::unique_ptr<frmScan> dialog;
};

// A test's rows: the scan into a folder, and into the holding area.
void AddRouteRows()
{
    QTest::addColumn<int>("route");
    QTest::newRow("a document") << int(IntoFolder);
    QTest::newRow("a held item") << int(IntoHoldingArea);
}

QImage Page(int number)
{
    QImage page(240, 320, QImage::Format_Grayscale8);
    page.fill(uchar(40 * number));
    return page;
}

// A scan filed with its first page, as the filing itself does it, by `route`.
FiledScan FileFirstPage(Route route, const ImageSaveSettings &settings)
{
    FiledScan scan;
    if (route == IntoFolder) {
        DocumentProperties properties;
        properties.name = QStringLiteral("Meter");
        scan.documentId = FileScannedDocument({Page(1)}, QStringLiteral(".tif"), settings, QStringLiteral("000002"), properties);
        scan.fileName = scan.documentId + QStringLiteral(".tif");
    } else {
        const HeldImage held = FileHeldImage({Page(1)}, QStringLiteral(".tif"), settings);
        scan.seqNum = held.seqNum;
        scan.fileName = held.fileName;
    }
    return scan;
}

// Where a kill can cut adding a page short, as it leaves the data folder and the row.
enum class KillPoint {
    PageFileBegun,     // the page file partly written
    PageFileAsLong,    // the page file as long as the file: copied, its page begun in place
    PageFileWhole,     // the page file complete and synced, its row not committed
    RowCommitted,      // the row names the page file's size, which has not replaced the file
    PageFileRenamed,   // the page in: nothing left to do
};
}

class ScanPagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rowFollowsEveryPage_data();
    void rowFollowsEveryPage();
    void killPoints_data();
    void killPoints();
    void strayPageFileGoes();
    void aPageWhoseRowWentLeavesTheFile_data();
    void aPageWhoseRowWentLeavesTheFile();
    void killedWhileScanning();
    void binCopyFollowsEveryPage();
    void fullDiskDuringAPage_data();
    void fullDiskDuringAPage();
    void anotherProgramsVersionIsNeverOverwritten_data();
    void anotherProgramsVersionIsNeverOverwritten();
    void aCancelledPageKeepsTheRestOut_data();
    void aCancelledPageKeepsTheRestOut();

private:
    std::unique_ptr<SaneTestBackend> backend_;
};

void ScanPagesTest::initTestCase() { backend_ = std::make_unique<SaneTestBackend>("test\n"); }

void ScanPagesTest::rowFollowsEveryPage_data() { AddRouteRows(); }

void ScanPagesTest::rowFollowsEveryPage()
{
    QFETCH(int, route);
    MultiPageScan s{Route(route)};
    QStringList seen;
    s.Scan([&](int pages) {
        const auto item = s.Item();
        if (!item) {
            seen << QStringLiteral("page %1: no item").arg(pages);
            return;
        }
        const QString path = DataFolder() + item->first;
        seen << QStringLiteral("page %1: %2 pages, the row %3")
                    .arg(pages)
                    .arg(PagesIn(path))
                    .arg(item->second == QFileInfo(path).size() ? "of the file's size" : "of another size");
    });
    QStringList expected;
    for (int page = 1; page <= 10; ++page)
        expected << QStringLiteral("page %1: %1 pages, the row of the file's size").arg(page);
    QCOMPARE(seen, expected);
    QCOMPARE(s.env.BoxTexts(), QStringList{});
    QCOMPARE(HiddenDataFiles(), QStringList{});
}

void ScanPagesTest::killPoints_data()
{
    QTest::addColumn<int>("route");
    QTest::addColumn<KillPoint>("point");
    QTest::addColumn<int>("pages");  // the file's pages after the repair
    const struct {
        const char *name;
        KillPoint point;
        int pages;
    } points[] = {{"the page file begun", KillPoint::PageFileBegun, 2},
                  {"the page file as long as the file", KillPoint::PageFileAsLong, 2},
                  {"the page file whole, its row not committed", KillPoint::PageFileWhole, 2},
                  {"the row committed, the page file not renamed", KillPoint::RowCommitted, 3},
                  {"the page file renamed", KillPoint::PageFileRenamed, 3}};
    for (const auto &point : points) {
        QTest::addRow("document: %s", point.name) << int(IntoFolder) << point.point << point.pages;
        QTest::addRow("held item: %s", point.name) << int(IntoHoldingArea) << point.point << point.pages;
    }
}

void ScanPagesTest::killPoints()
{
    QFETCH(int, route);
    QFETCH(KillPoint, point);
    QFETCH(int, pages);
    TestEnvironment env(false);
    env.LoadSampleFiling();
    ConnectDatabase(gcnDB);
    // A scan filed with its first page, then two pages added: the file and its row before and
    // after the third, as the filing itself wrote them.
    const ImageSaveSettings settings{TiffCompression::PackBits, 75};
    const FiledScan scan = FileFirstPage(Route(route), settings);
    AppendPageToScan(scan, Page(2), settings);
    const QString path = DataFolder() + scan.fileName;
    const QByteArray before = FileBytes(path);
    AppendPageToScan(scan, Page(3), settings);
    const QByteArray after = FileBytes(path);
    QVERIFY(after.size() > before.size());

    const auto setRowSize = [&](qint64 size) {
        gcnDB.Execute(route == IntoFolder
                          ? QStringLiteral("update Document set FileSize=%1 where DocumentID='%2'").arg(size).arg(scan.documentId)
                          : QStringLiteral("update OnHold set FileSize=%1 where SeqNum=%2").arg(size).arg(scan.seqNum));
    };
    const QString pageFile = ReplacementNameOf(QStringLiteral("killed"), scan.fileName);
    switch (point) {
    case KillPoint::PageFileBegun:
        WriteDataBytes(scan.fileName, before);
        WriteDataBytes(pageFile, after.left(before.size() + (after.size() - before.size()) / 2));
        setRowSize(before.size());
        break;
    case KillPoint::PageFileAsLong:
        // The new page links itself to the last one by rewriting that one's end in place.
        WriteDataBytes(scan.fileName, before);
        WriteDataBytes(pageFile, after.left(before.size()));
        setRowSize(before.size());
        break;
    case KillPoint::PageFileWhole:
        WriteDataBytes(scan.fileName, before);
        WriteDataBytes(pageFile, after);
        setRowSize(before.size());
        break;
    case KillPoint::RowCommitted:
        WriteDataBytes(scan.fileName, before);
        WriteDataBytes(pageFile, after);
        break;
    case KillPoint::PageFileRenamed:
        break;
    }

    RepairDataFiles();

    QCOMPARE(FileBytes(path), pages == 3 ? after : before);
    QCOMPARE(PagesIn(path), pages);
    QCOMPARE(RowsDisagreeingWithTheirFiles(), QStringList{});
    QCOMPARE(HiddenDataFiles(), QStringList{});
    QVERIFY(!gcnDB.InTransaction());
}

void ScanPagesTest::strayPageFileGoes()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    ConnectDatabase(gcnDB);
    const QByteArray held = FileBytes(DataFolder() + QStringLiteral("z1.tif"));
    const qint64 heldSize = held.size();
    // Page files whose row names another size or no such file, and one that would
    // replace the database: none is anything's next page.
    WriteDataBytes(ReplacementNameOf(QStringLiteral("a"), QStringLiteral("z1.tif")), held + QByteArray(10, 'x'));
    WriteDataBytes(SharedReplacementNameOf(QStringLiteral("z1.tif")), held + QByteArray(20, 'x'));
    WriteDataBytes(ReplacementNameOf(QStringLiteral("b"), QStringLiteral("00000099.tif")), held);
    WriteDataBytes(ReplacementNameOf(QStringLiteral("c"), kDatabaseFileName), QByteArray(heldSize, 'x'));
    gcnDB.Execute(QStringLiteral("update OnHold set FileName='VOBIX.db', FileSize=%1 where SeqNum=2").arg(heldSize));

    const QByteArray database = FileBytes(DatabasePath());

    RepairDataFiles();

    QCOMPARE(HiddenDataFiles(), QStringList{});
    QCOMPARE(FileBytes(DataFolder() + QStringLiteral("z1.tif")), held);
    QVERIFY(!QFileInfo::exists(DataFolder() + QStringLiteral("00000099.tif")));
    QCOMPARE(FileBytes(DatabasePath()), database);
}

void ScanPagesTest::aPageWhoseRowWentLeavesTheFile_data() { AddRouteRows(); }

// Another program removed the scan's row while the file stayed: the next page is refused
// after it took the file's place, and the rollback puts the file as it was back.
void ScanPagesTest::aPageWhoseRowWentLeavesTheFile()
{
    QFETCH(int, route);
    TestEnvironment env(false);
    env.LoadSampleFiling();
    ConnectDatabase(gcnDB);
    const ImageSaveSettings settings{TiffCompression::PackBits, 75};
    const FiledScan scan = FileFirstPage(Route(route), settings);
    gcnDB.Execute(route == IntoFolder
                      ? QStringLiteral("delete from Document where DocumentID='%1'").arg(scan.documentId)
                      : QStringLiteral("delete from OnHold where SeqNum=%1").arg(scan.seqNum));
    const QString path = DataFolder() + scan.fileName;
    const QByteArray before = FileBytes(path);

    QVERIFY_THROWS_EXCEPTION(DbError, AppendPageToScan(scan, Page(2), settings));

    QCOMPARE(FileBytes(path), before);
    QCOMPARE(HiddenDataFiles(), QStringList{});
    QVERIFY(!gcnDB.InTransaction());
}

void ScanPagesTest::killedWhileScanning()
{
    TestEnvironment env(false);
    env.LoadSampleFiling();
    ConnectDatabase(gcnDB);
    // Larger pages than the routes' 75 dpi: each page file lives longer while it is written.
    gcnDB.Execute(QStringLiteral("update ScannerSetting set Resolution=150 where IdxFld=2"));
    const quint32 seed = qEnvironmentVariableIsSet("VOBIX_KILL_SEED") ? quint32(qEnvironmentVariableIntValue("VOBIX_KILL_SEED"))
                                                                       : QRandomGenerator::system()->generate();
    qInfo("seed %u (VOBIX_KILL_SEED=%u repeats this run)", seed, seed);
    QRandomGenerator random(seed);
    // Kills that must land while a page file is there; a kill that comes just after its page
    // went in lands elsewhere and is tried again, within a bound.
    constexpr int kKillsOnAPageFile = 8;
    constexpr int kMostRounds = 24;
    // A scan of ten pages makes nine page files: kills spread over the first two scans.
    constexpr int kPageFilesInTwoScans = 18;
    int landed = 0;
    for (int round = 0; round < kMostRounds && landed < kKillsOnAPageFile; ++round) {
        PageFileWatch watch;
        QVERIFY(watch.Watching());
        QProcess driver;
        driver.start(QStringLiteral(MULTIPAGE_SCAN_DRIVER), {env.AppFolder()});
        QVERIFY2(driver.waitForReadyRead(60000), driver.readAllStandardError().constData());
        QCOMPARE(driver.readLine().trimmed(), QByteArray("scanning"));
        const int killAt = 1 + int(random.bounded(kPageFilesInTwoScans));
        for (int pageFile = 1; pageFile <= killAt; ++pageFile)
            QVERIFY2(watch.WaitForPageFile(60000), qPrintable(QStringLiteral("no page file %1 of %2: %3").arg(pageFile).arg(killAt).arg(QString::fromLocal8Bit(driver.readAllStandardError()))));
        driver.kill();
        QVERIFY(driver.waitForFinished(10000));
        QVERIFY2(driver.exitStatus() == QProcess::CrashExit, "the driver ended before its kill");
        QVERIFY2(!driver.readAllStandardError().contains("box:"), "the scan showed a box");
        const QStringList left = HiddenDataFiles();
        if (std::any_of(left.cbegin(), left.cend(), [](const QString &name) {
                const TransientKind kind = ParseTransientName(name).kind;
                return kind == TransientKind::Staging || kind == TransientKind::Kept;
            }))
            ++landed;

        // The next start's repair, before the program opens its connection: the first
        // page's new file may be on its way in too.
        gcnDB.Close();
        RecoverDataFolder();
        ConnectDatabase(gcnDB);

        const QString when = QStringLiteral("seed %1, round %2, kill at page file %3").arg(seed).arg(round).arg(killAt);
        QVERIFY2(RowsDisagreeingWithTheirFiles().isEmpty(), qPrintable(when + ": " + RowsDisagreeingWithTheirFiles().join("; ")));
        QVERIFY2(HiddenDataFiles().isEmpty(), qPrintable(when + ": " + HiddenDataFiles().join("; ")));
    }
    QVERIFY2(landed == kKillsOnAPageFile,
             qPrintable(QStringLiteral("seed %1: %2 kills left a page file to repair").arg(seed).arg(landed)));
    QVERIFY(FirstValue(QStringLiteral("select count(*) from Document")).toInt() > 5);
}

// The other program put the document in the recycle bin after its first page: the bin's copy
// of its row names the file's size after every page too.
void ScanPagesTest::binCopyFollowsEveryPage()
{
    MultiPageScan s{IntoFolder};
    s.Scan([&](int pages) {
        if (pages != 1)
            return;
        Connection other;
        ConnectDatabase(other);
        other.Execute(QStringLiteral("INSERT INTO DelDoc (DocumentID, FolderID, Name, FileName, FileType, FileSize) "
                                     "SELECT DocumentID, FolderID, Name, FileName, FileType, FileSize FROM Document "
                                     "WHERE DocumentID>'%1'")
                          .arg(s.lastDocument));
    });
    const auto item = s.Item();
    QVERIFY(item);
    QCOMPARE(PagesIn(DataFolder() + item->first), 10);
    QCOMPARE(FirstValue(QStringLiteral("SELECT FileSize FROM DelDoc WHERE FileName='%1'").arg(item->first)).toLongLong(),
             QFileInfo(DataFolder() + item->first).size());
    QCOMPARE(RowsDisagreeingWithTheirFiles(), QStringList{});
    QCOMPARE(s.env.BoxTexts(), QStringList{});
}

void ScanPagesTest::fullDiskDuringAPage_data()
{
    QTest::addColumn<int>("route");
    // The bytes the disk still takes for a file, against the item's file after its third page.
    QTest::addColumn<qint64>("roomBeyondTheFile");
    QTest::newRow("document: full while the earlier pages are copied") << int(IntoFolder) << qint64(-1000);
    QTest::newRow("document: full while the new page is written") << int(IntoFolder) << qint64(100);
    QTest::newRow("held item: full while the earlier pages are copied") << int(IntoHoldingArea) << qint64(-1000);
    QTest::newRow("held item: full while the new page is written") << int(IntoHoldingArea) << qint64(100);
}

void ScanPagesTest::fullDiskDuringAPage()
{
    QFETCH(int, route);
    QFETCH(qint64, roomBeyondTheFile);
    MultiPageScan s{Route(route)};
    // The journal starts afresh, so the row's commits write only near its start.
    gcnDB.Execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::optional<FileSizeLimit> full;
    QByteArray afterThirdPage;
    s.Scan([&](int pages) {
        if (pages != 3)
            return;
        afterThirdPage = FileBytes(DataFolder() + s.Item()->first);
        full.emplace(rlim_t(afterThirdPage.size() + roomBeyondTheFile));
    });
    full.reset();

    // The failure, and the disk's refusal in the system's words under it.
    QCOMPARE(s.env.boxes.size(), 1);
    QVERIFY2(s.env.boxes[0].text.startsWith("Error: 75 Failed to scan the document.\n") &&
                 s.env.boxes[0].text.endsWith(SystemErrorText(EFBIG)),
             qPrintable(s.env.boxes[0].text));
    QCOMPARE(s.env.boxes[0].icon, MsgIcon::Critical);
    const auto item = s.Item();
    QVERIFY(item);
    QCOMPARE(FileBytes(DataFolder() + item->first), afterThirdPage);
    QCOMPARE(PagesIn(DataFolder() + item->first), 3);
    QCOMPARE(RowsDisagreeingWithTheirFiles(), QStringList{});
    QCOMPARE(HiddenDataFiles(), QStringList{});
    QVERIFY(!gcnDB.InTransaction());
}

void ScanPagesTest::anotherProgramsVersionIsNeverOverwritten_data() { AddRouteRows(); }

// Another program puts its own version of the scan's file in place, with the size in its
// row, while the third page waits for that program's write to end. The page is refused
// with the reason, the other program's version stays, and no later page is filed.
void ScanPagesTest::anotherProgramsVersionIsNeverOverwritten()
{
    QFETCH(int, route);
    MultiPageScan s{Route(route)};
    SetBusyWaitLimit(std::nullopt);  // the program's own: only the other program's commit ends the wait
    Connection other;
    ConnectDatabase(other);
    QString name;
    QByteArray othersVersion;
    std::unique_ptr<ModalWatch> meanwhile;
    s.Scan([&](int pages) {
        if (pages != 2)
            return;
        name = s.Item()->first;
        other.BeginTrans();
        meanwhile = WhenModalShown([&](QWidget *) {
            const QString path = DataFolder() + name;
            if (!WriteImageFile(path, {Page(7), Page(8), Page(9), Page(9)}, "tiff", {}).ok())
                return;
            othersVersion = FileBytes(path);
            for (const char *table : {"Document", "OnHold"})
                other.Execute(QStringLiteral("UPDATE %1 SET FileSize=%2 WHERE FileName='%3'")
                                  .arg(QLatin1String(table))
                                  .arg(othersVersion.size())
                                  .arg(name));
            other.CommitTrans();
        });
    });

    QVERIFY(meanwhile && meanwhile->Acted());
    QVERIFY(!othersVersion.isEmpty());
    QCOMPARE(s.env.boxes.size(), 1);
    QVERIFY2(s.env.boxes[0].text.startsWith("Error: 75 Failed to scan the document.\n" + name +
                                            " was changed by another program"),
             qPrintable(s.env.boxes[0].text));
    QCOMPARE(FileBytes(DataFolder() + name), othersVersion);
    QCOMPARE(PagesIn(DataFolder() + name), 4);
    QCOMPARE(RowsDisagreeingWithTheirFiles(), QStringList{});
    QCOMPARE(HiddenDataFiles(), QStringList{});
    QVERIFY(!gcnDB.InTransaction());
}

void ScanPagesTest::aCancelledPageKeepsTheRestOut_data()
{
    QTest::addColumn<int>("route");
    QTest::addColumn<int>("cancelledPage");
    QTest::newRow("document: the first page") << int(IntoFolder) << 1;
    QTest::newRow("document: a later page") << int(IntoFolder) << 3;
    QTest::newRow("held item: the first page") << int(IntoHoldingArea) << 1;
    QTest::newRow("held item: a later page") << int(IntoHoldingArea) << 3;
}

// The user cancels the wait for another program's write while a page is filed. The other
// program is done before the next page comes, yet no later page is filed: it would stand in
// the place of the one left out. A cancel is no failure, so nothing is told.
void ScanPagesTest::aCancelledPageKeepsTheRestOut()
{
    QFETCH(int, route);
    QFETCH(int, cancelledPage);
    MultiPageScan s{Route(route)};
    SetBusyWaitLimit(std::nullopt);  // the program's own: only the cancel ends the wait in time
    std::optional<OtherWriter> other;
    std::unique_ptr<ModalWatch> cancel;
    const auto holdTheWriteLock = [&] {
        other.emplace(WRITE_LOCK_HOLDER, s.env.AppFolder(), 60000);
        cancel = WhenModalShown([](QWidget *waitWindow) {
            QTest::mouseClick(waitWindow->findChild<QPushButton *>(), Qt::LeftButton);
        });
    };
    bool heldWhileCancelled = false;
    QByteArray beforeTheCancel;
    if (cancelledPage == 1)
        holdTheWriteLock();
    s.Scan([&](int pages) {
        if (pages == cancelledPage - 1) {
            beforeTheCancel = FileBytes(DataFolder() + s.Item()->first);
            holdTheWriteLock();
        } else if (pages == cancelledPage) {
            heldWhileCancelled = other && other->holding;
            other.reset();
        }
    });

    QVERIFY(heldWhileCancelled);
    QVERIFY(cancel->Acted());
    QCOMPARE(s.env.BoxTexts(), QStringList{});
    const auto item = s.Item();
    if (cancelledPage == 1) {
        QVERIFY2(!item, qPrintable(item ? item->first : QString()));
    } else {
        QVERIFY(item);
        QCOMPARE(PagesIn(DataFolder() + item->first), cancelledPage - 1);
        QCOMPARE(FileBytes(DataFolder() + item->first), beforeTheCancel);
    }
    QCOMPARE(RowsDisagreeingWithTheirFiles(), QStringList{});
    QCOMPARE(HiddenDataFiles(), QStringList{});
    QVERIFY(!gcnDB.InTransaction());
}

QTEST_MAIN(ScanPagesTest)
#include "tst_scanpages.moc"
