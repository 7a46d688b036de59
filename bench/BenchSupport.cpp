/*
 * Builds the database and files that benchmarks measure on, times work against a baseline, and
 * reduces the figures to one verdict line and an exit status. The application folder and gcnDB are
 * shared by the whole process, so OpenEmptyDatabase must run before FillLargeFiling or
 * WriteEmptyDataFiles. Times come from RunInTurn, which alternates contenders within one process,
 * or from MeasureInFreshProcesses, which starts this same program again and reads the numbers it
 * prints. A negative time or an empty vector stands for failure and ends the benchmark early.
 * RunImportAgainstCopy joins these steps for an import beside `cp`.
 */
#include "BenchSupport.h"

#include "DatabaseBuilder.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "intake/DialogTree.h"
#include "intake/frmImport.h"
#include "platform/AppFolder.h"
#include "platform/FileListBox.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"
#include "views/BrowseTree.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>

#include <sqlcipher/sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <cstdio>

namespace {
// These multiply to 20 x 10 x 10 = 2,000 folders, 100 to a cabinet. CabinetOfTenThousand depends
// on that: at 50 documents a folder a cabinet holds 5,000, and two make 10,000.
constexpr int kCabinets = 20;
constexpr int kDrawersPerCabinet = 10;
constexpr int kFoldersPerDrawer = 10;

// Pads with zeros on the left, so Id(3, 6) is "000003". The equal width makes text order the same
// as number order, which the comparisons on CabinetID rely on. A number wider than `width` is kept
// whole.
QString Id(int number, int width) { return QString::number(number).rightJustified(width, u'0'); }

// Document names repeat, as the kinds of papers people file do.
const char *const kDocumentNames[] = {
    "Invoice",   "Receipt",   "Statement", "Letter",    "Contract", "Payslip",   "Tax Return", "Policy",  "Quote",
    "Order",     "Reminder",  "Report",    "Minutes",   "Memo",     "Manual",    "Warranty",   "Lease",   "Bill",
    "Agreement", "Estimate",  "Delivery",  "Credit",    "Claim",    "Notice",    "Form"};
constexpr int kDocumentNameCount = int(std::size(kDocumentNames));

// Takes one value out of the current row as the fills do: its type, then its number or text.
void ReadColumn(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        sqlite3_column_double(statement, column);
        break;
    default:
        // Blobs come here as well as text. The text is fetched before its length, since fetching
        // it may convert the value and the length must be that of the converted form.
        sqlite3_column_text(statement, column);
        sqlite3_column_bytes(statement, column);
    }
}

// Steps a statement to its last row, taking every column out of each row.
void StepToEnd(Connection &connection, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    // The UTF-8 copy of `sql` lives until this call returns, which is long enough because SQLite
    // keeps its own. With no tail pointer passed, only the first statement in `sql` is compiled
    // and run.
    if (sqlite3_prepare_v2(connection.Handle(), sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        connection.ThrowLastError();
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column)
            ReadColumn(statement, column);
    }
    sqlite3_finalize(statement);
}
}

bool OpenEmptyDatabase(const QString &appFolder)
{
    // The folder is set first because DatabasePath answers for the current application folder. It
    // stays set after the return, so later DataFolder calls follow it too.
    SetAppFolder(appFolder);
    const QString database = DatabasePath();
    QDir().mkpath(QFileInfo(database).absolutePath());
    const QString error =
        BuildDatabaseFile(QStringLiteral(VOBIX_SCHEMA_PATH), database, QString::fromLatin1(kDatabasePassword));
    // BuildDatabaseFile reports through its returned text, and an empty one means the file was
    // built. On an error gcnDB is left unopened.
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    gcnDB.Open(database, QString::fromLatin1(kDatabasePassword));
    return true;
}

void FillLargeFiling(int documents)
{
    const int folders = kCabinets * kDrawersPerCabinet * kFoldersPerDrawer;
    // One transaction holds the whole filing. Without it SQLite would commit each of the 100,000
    // and more inserts separately, with a wait for the disk each time.
    gcnDB.BeginTrans();
    // Drawer and folder numbers are raised before use, so the first of each is 000002, and the
    // numbering runs on across cabinets: drawers end at 000201, folders at 002001. Documents start
    // at 00000001. Other code counts on these numbers, such as the import rounds, which file into
    // 000002F onwards.
    int drawer = 1, folder = 1, document = 0;
    for (int c = 0; c < kCabinets; ++c) {
        // Cabinets run from 000003 to 000022. CabinetOfTenThousand finds the first of them by
        // asking for an ID above 000002.
        const QString cabinetId = Id(c + 3, 6);
        gcnDB.Execute(QStringLiteral("INSERT INTO Cabinet (CabinetID, Name) VALUES ('%1', 'Cabinet %1')").arg(cabinetId));
        for (int d = 0; d < kDrawersPerCabinet; ++d) {
            const QString drawerId = Id(++drawer, 6);
            gcnDB.Execute(QStringLiteral("INSERT INTO Drawer (CabinetID, DrawerID, Name) VALUES ('%1', '%2', 'Drawer %2')")
                              .arg(cabinetId, drawerId));
            for (int f = 0; f < kFoldersPerDrawer; ++f) {
                const QString folderId = Id(++folder, 6);
                gcnDB.Execute(QStringLiteral("INSERT INTO Folder (DrawerID, FolderID, Name) VALUES ('%1', '%2', 'Folder %2')")
                                  .arg(drawerId, folderId));
                // The first folders take one more when the documents do not divide evenly.
                const int filled = folder - 2;  // folders before this one
                // 100,000 documents over 2,000 folders give 50 each with no remainder. With 2,003
                // documents each folder gets 1, and the folders with `filled` 0, 1 and 2 get a
                // second, so the total always comes out exact.
                const int inFolder = documents / folders + (filled < documents % folders ? 1 : 0);
                for (int n = 0; n < inFolder; ++n) {
                    const QString documentId = Id(++document, 8);
                    // Dates over ten years and amounts up to 2,000, spread by numbers
                    // prime to the name count, so that no name keeps to one date or amount.
                    const QString date = kFirstDocumentDate.addDays((document * 7) % 3653).toString(Qt::ISODate);
                    // The remainder is taken in whole cents and only then divided, so document 1
                    // gets 0.37 and the highest possible amount is 1999.99. The date above works
                    // alike: document 1 falls 7 days after the first date, and 3653 days are the
                    // ten years from 2015 through 2024 with their three leap days.
                    const double amount = (document * 37) % 200000 / 100.0;
                    // All five values go into one `arg` call, which fills the markers in a single
                    // pass, so nothing inside a value can be taken for a marker. FileName is the
                    // eight-digit ID plus ".tif", the same name WriteEmptyDataFiles gives its
                    // files.
                    gcnDB.Execute(QStringLiteral("INSERT INTO Document (DocumentID, FolderID, Name, Description, "
                                                 "DocDate, DocAmt, FileName, FileType, FileSize) VALUES ('%1', '%2', "
                                                 "'%3', 'Document %1', '%4', %5, '%1.tif', 1, 40000)")
                                      .arg(documentId, folderId,
                                           QString::fromLatin1(kDocumentNames[document % kDocumentNameCount]), date,
                                           QString::number(amount, 'f', 2)));
                }
            }
        }
    }
    gcnDB.CommitTrans();
    std::printf("filing: %d cabinets, %d drawers, %d folders, %d documents\n", kCabinets, drawer - 1, folder - 1, document);
}

double StatementMs(Connection &connection, const QString &sql)
{
    QElapsedTimer clock;
    clock.start();
    StepToEnd(connection, sql);
    // Taken from nanoseconds so that short statements keep their fraction: 250,000 ns come back as
    // 0.25, where whole milliseconds would give 0.
    return clock.nsecsElapsed() / 1e6;
}

qint64 BareStatementsMs(const QString &database, const QStringList &statements)
{
    QElapsedTimer clock;
    clock.start();
    // The connection is opened inside the timed span, because a fill's lower bound includes
    // opening the keyed file. It closes after the elapsed time has been read, so closing is not
    // counted.
    Connection connection;
    connection.Open(database, QString::fromLatin1(kDatabasePassword));
    ClearVectorState();  // as the fills do before their statements
    for (const QString &sql : statements)
        StepToEnd(connection, sql);
    return clock.elapsed();
}

bool WriteEmptyDataFiles(int count, const char *extension)
{
    const QByteArray folder = QFile::encodeName(DataFolder());
    for (int number = 1; number <= count; ++number) {
        const QByteArray name = folder + QByteArray::number(number).rightJustified(8, '0') + extension;
        // O_EXCL makes a file that is already there a failure, so a true result means that this
        // call created all `count` files. After a failure the files made so far stay.
        const int file = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (file < 0)
            return false;
        ::close(file);
    }
    return true;
}

QString CabinetOfTenThousand()
{
    const QString first = FirstValue("SELECT CabinetID FROM Cabinet WHERE CabinetID>'000002' ORDER BY CabinetID");
    const QString second = FirstValue("SELECT CabinetID FROM Cabinet WHERE CabinetID>" +
                                      SqlValue(first, SqlKind::Text) + " ORDER BY CabinetID");
    // Only the drawers' CabinetID changes; folders and documents follow through their DrawerID and
    // FolderID. The second cabinet remains, without drawers. A further call would find the same
    // two cabinets and move nothing.
    gcnDB.Execute("UPDATE Drawer SET CabinetID=" + SqlValue(first, SqlKind::Text) +
                  " WHERE CabinetID=" + SqlValue(second, SqlKind::Text));
    return first;
}

int CountAsked(int argc, char *argv[], const char *name, int fallback)
{
    // The loop stops one short of the end so that a value always follows the name: a bare
    // "--files" as the last argument counts as not given. Text that is no number gives 0 and a
    // negative number is raised to 0, which callers can reject. The first occurrence wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return std::max(QByteArray(argv[i + 1]).toInt(), 0);
    return fallback;
}

long PeakKilobytes()
{
    // The high-water mark of this process's own memory: getrusage's would also hold what a
    // process started by another one had before its exec.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line reads like "VmHWM:   12345 kB": cutting six characters and trimming leaves "12345
    // kB", and the part before the space is the figure. -1 means that the figure could not be had.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// Takes a copy to sort, so the caller's figures keep their round order for InRoundOrder. `values`
// must not be empty. For an even count the two middle figures are averaged in whole numbers: 180,
// 190, 200 and 214 give 195.
qint64 Median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<std::vector<qint64>> RunInTurn(int rounds, const std::vector<Contender> &contenders,
                                           const std::function<void(int round)> &afterRound)
{
    const int count = int(contenders.size());
    std::vector<std::vector<qint64>> figures(contenders.size());
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < count; ++turn) {
            // Shifts the start by one each round: three contenders run A B C, then B C A, then C A
            // B. Each goes first equally often only when `rounds` is a multiple of their number.
            const int contender = (round + turn) % count;
            const qint64 ms = contenders[contender](round);
            if (ms < 0)
                return {};
            // Stored by contender rather than by turn, so the result keeps the order of
            // `contenders` whatever order they ran in. Callers index it on that basis.
            figures[contender].push_back(ms);
        }
        if (afterRound)
            afterRound(round);
    }
    return figures;
}

QString InRoundOrder(const std::vector<qint64> &figures)
{
    QStringList text;
    for (const qint64 figure : figures)
        text << QString::number(figure);
    return text.join(u' ');
}

RatioResult WithinRatio(const QString &figure, double measured, const QString &baseline, double baselineValue,
                        double maxRatio)
{
    // The floor keeps a baseline of 0 ms from dividing by zero; any real measurement then gives a
    // huge ratio and misses. The limit itself still passes: 300 against 200 is 1.50 and meets a
    // maximum of 1.5.
    const double ratio = measured / std::max(baselineValue, 1e-9);
    return {figure, ratio, baseline, QStringLiteral("at most %1").arg(maxRatio, 0, 'f', 2), ratio <= maxRatio};
}

RatioResult UnderLimit(const QString &figure, double value, double limit, const char *unit,
                       const QString &baseline, double baselineValue)
{
    // The baseline only changes the ratio shown; the verdict compares `value` with `limit` alone,
    // and reaching the limit misses. For 12 ms under 50 ms, a baseline of 8 shows 1.50 and no
    // baseline shows 0.24 x its limit, both met.
    const bool measuredBeside = baselineValue > 0;
    const double ratio = value / (measuredBeside ? baselineValue : limit);
    const QString target = QStringLiteral("%1 %3, under %2 %3")
                               .arg(value, 0, 'f', 1)
                               .arg(limit, 0, 'f', 0)
                               .arg(QString::fromLatin1(unit));
    return {figure, ratio, measuredBeside ? baseline : QStringLiteral("its limit"), target, value < limit};
}

RatioResult WithinRatioAndUnder(const QString &figure, double value, const QString &baseline, double baselineValue,
                                double maxRatio, double limit, const char *unit)
{
    // The ratio and baseline shown come from WithinRatio. From UnderLimit only the target text and
    // the verdict are taken over.
    RatioResult result = WithinRatio(figure, value, baseline, baselineValue, maxRatio);
    const RatioResult limited = UnderLimit(figure, value, limit, unit, baseline, baselineValue);
    result.target += QStringLiteral(", ") + limited.target;
    result.met = result.met && limited.met;
    return result;
}

int EndWithRatios(const std::vector<RatioResult> &results, bool worked)
{
    // Starting from `worked` lets a failed operation force exit status 1 even when every ratio was
    // met. The verdict then reads FAILED, which sets it apart from a target that was MISSED.
    bool met = worked;
    QStringList figures;
    for (const RatioResult &result : results) {
        met = met && result.met;
        figures << QStringLiteral("%1 %2 x %3 (%4)")
                       .arg(result.figure)
                       .arg(result.ratio, 0, 'f', 2)
                       .arg(result.baseline, result.target);
    }
    const char *verdict = !worked ? "FAILED" : met ? "met" : "MISSED";
    std::printf("result: %s: %s\n", verdict, qPrintable(figures.join(QStringLiteral("; "))));
    return met ? 0 : 1;
}

std::vector<std::vector<qint64>> MeasureInFreshProcesses(const QString &appFolder, int runs, int figures,
                                                         const QString &mode)
{
    std::vector<std::vector<qint64>> results;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {mode, appFolder});
        // Each run has two minutes. One failure discards the earlier runs as well, so the caller
        // gets either the full number of runs or none.
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "a measuring run failed: %s\n", child.readAllStandardError().constData());
            return {};
        }
        // Collapsing white space first drops the closing newline, so "12 34\n" splits into exactly
        // two figures. Anything else the child prints to standard output changes the count and
        // fails the run.
        const QStringList printed = QString::fromLocal8Bit(child.readAllStandardOutput()).simplified().split(u' ');
        if (printed.size() != figures) {
            std::fprintf(stderr, "a measuring run printed no figures\n");
            return {};
        }
        std::vector<qint64> values;
        for (const QString &figure : printed)
            values.push_back(figure.toLongLong());
        results.push_back(std::move(values));
    }
    return results;
}

bool BuildLargeFiling(const QString &appFolder, int documents)
{
    if (!OpenEmptyDatabase(appFolder))
        return false;
    FillLargeFiling(documents);
    // Closed so that this process does not hold the database while the measuring processes open
    // it. A caller that measures in its own process has to open it again.
    gcnDB.Close();
    return true;
}

std::vector<std::vector<qint64>> MeasureOnLargeFiling(const QString &appFolder, int runs, int figures)
{
    if (!BuildLargeFiling(appFolder))
        return {};
    return MeasureInFreshProcesses(appFolder, runs, figures);
}

std::vector<qint64> Column(const Runs &runs, int index)
{
    std::vector<qint64> values;
    // MeasureInFreshProcesses lets through only runs with the asked number of figures, so `index`
    // must lie below that number; `at` throws otherwise.
    for (const auto &run : runs)
        values.push_back(run.at(index));
    return values;
}

int LargeFilingBenchMain(int argc, char *argv[], int runs, int figures,
                         const std::function<int(const QString &appFolder)> &measure,
                         const std::function<int(const Runs &runs)> &report)
{
    // Must be set before QApplication is constructed, which is when Qt chooses its platform
    // plugin. The measuring processes inherit it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // This is the branch a process started by MeasureInFreshProcesses takes. It has to return
    // before the filing is built, or each child would build one and start children of its own.
    if (argc == 3 && qstrcmp(argv[1], "--measure") == 0)
        return measure(QString::fromLocal8Bit(argv[2]));
    // Removed with its contents when this function returns, so it outlives all the measuring
    // processes that work in it.
    QTemporaryDir folder;
    // The median of the runs keeps a busy machine from deciding.
    const Runs measured = MeasureOnLargeFiling(folder.path(), runs, figures);
    if (measured.empty())
        return 1;
    std::printf("median of %d runs, each in a fresh process\n", runs);
    return report(measured);
}

namespace {
// `cp` of `paths` to `target`, then `sync` with `syncArguments`; the milliseconds of both,
// -1 when either failed.
qint64 CopyThenSyncMs(const QStringList &paths, const QString &target, const QStringList &syncArguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess cp;
    cp.start(QStringLiteral("cp"), QStringList(paths) << target);
    QProcess sync;
    // The comma expression starts `sync` only once `cp` has ended well, so a failed copy is not
    // followed by a sync. The clock is read after both and includes starting the two programs.
    const bool copied = cp.waitForFinished(600000) && cp.exitCode() == 0 &&
                        (sync.start(QStringLiteral("sync"), syncArguments),
                         sync.waitForFinished(600000) && sync.exitCode() == 0);
    const qint64 ms = clock.elapsed();
    return copied ? ms : -1;
}
}

qint64 CopyAndSyncMs(const QStringList &paths, const QString &target)
{
    // With `-f`, `sync` writes out the whole file system that holds `target`, so the time includes
    // what other programs have waiting there.
    return CopyThenSyncMs(paths, target, {QStringLiteral("-f"), target});
}

qint64 CopyAndSyncEachMs(const QStringList &paths, const QString &folder, int syncsAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    QProcess cp;
    cp.start(QStringLiteral("cp"), QStringList(paths) << folder);
    if (!cp.waitForFinished(600000) || cp.exitCode() != 0)
        return -1;
    // The copies and the folder dealt out in turn to `syncsAtOnce` `sync`s started together:
    // each syncs its share one after another, so that as many syncs run at once as the
    // import's.
    std::vector<QStringList> shares(std::max(1, syncsAtOnce));
    QStringList synced;
    for (const QString &path : paths)
        synced << QDir(folder).filePath(QFileInfo(path).fileName());
    // The folder is synced as well because the new files' names are stored in it, not in the
    // files.
    synced << folder;
    // With five files, the folder and four shares, the first share gets items 0 and 4, the second
    // 1 and 5 (the folder), and the others one each.
    for (qsizetype i = 0; i < synced.size(); ++i)
        shares[size_t(i) % shares.size()] << synced[i];
    std::vector<std::unique_ptr<QProcess>> syncs;
    for (const QStringList &share : shares) {
        // More shares than items leaves some empty. They must be skipped: `sync` without arguments
        // writes out every file system, which would swamp the figure.
        if (share.isEmpty())
            continue;
        syncs.push_back(std::make_unique<QProcess>());
        syncs.back()->start(QStringLiteral("sync"), share);
    }
    // The wait stands first in the condition so that every `sync` is waited for even after one has
    // failed. With `allSynced` in front, the remaining ones would be skipped and the clock read
    // while they still ran.
    bool allSynced = true;
    for (const auto &sync : syncs)
        allSynced = sync->waitForFinished(600000) && sync->exitCode() == 0 && allSynced;
    const qint64 ms = clock.elapsed();
    return allSynced ? ms : -1;
}

namespace {
// Reads every file once, so that no measurement after it pays for the first read.
void ReadFilesOnce(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly))
            in.readAll();
    }
}

void RemoveCopiesFromDataFolder(const QStringList &paths)
{
    // Goes by the sources' file names alone, so these must differ from the eight-digit names of
    // the stored documents; otherwise `cp` would overwrite such a file and this would delete it.
    for (const QString &path : paths)
        QFile::remove(DataFolder() + QFileInfo(path).fileName());
}
}

qint64 TimeImportClick(frmImport &window, const QString &target, int files)
{
    window.fileImport->selectAll();
    window.Tree->NodeClick(window.ptrvwImport[0]->Find(target));
    // Counted before the clock starts, and again after it is read, so that neither query is timed.
    // Comparing the two shows whether exactly `files` documents were added; any other number makes
    // the round a failure, which ends RunInTurn.
    const int before = FirstValue(QStringLiteral("SELECT count(*) FROM Document")).toInt();
    QElapsedTimer clock;
    clock.start();
    window.cmdImport_Click(0);
    const qint64 ms = clock.elapsed();
    return FirstValue(QStringLiteral("SELECT count(*) FROM Document")).toInt() == before + files ? ms : -1;
}

int RunImportAgainstCopy(const ImportAgainstCopy &bench)
{
    // Has to equal the default size BuildLargeFiling uses below, so that each document row finds
    // its file in the data folder.
    constexpr int kDocuments = 100000;
    if (bench.files < 1) {
        std::fprintf(stderr, "usage: [--files N]\n");
        return 2;
    }
    QTemporaryDir folder;
    if (!BuildLargeFiling(folder.path()))
        return 1;
    const QString sources = folder.filePath(QStringLiteral("sources"));
    // -1 stands for both a folder that could not be made and sources that could not be written,
    // and the check below treats them alike.
    const qint64 total = QDir().mkpath(sources) ? bench.writeSources(sources, bench.files) : -1;
    // The documents' files, so that the data folder is as large as the filing.
    if (!WriteEmptyDataFiles(kDocuments, ".tif") || total < 0) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    std::printf("data folder: %d files; sources: %d files, %.0f MB\n", kDocuments, bench.files, total / 1e6);
    QStringList paths;
    for (const QString &name : QDir(sources).entryList(QDir::Files, QDir::Name))
        paths << sources + u'/' + name;
    ReadFilesOnce(paths);

    // Nothing waits on a person or on the message window's two seconds.
    QStringList boxes, notices;
    // A box is answered with its default button at once, so the import never stops for it, but its
    // text is kept: a single box makes the whole benchmark count as failed.
    SetMsgBoxAnswerer([&boxes](const MsgBoxRequest &request) {
        boxes << request.text;
        return request.defaultButton;
    });
    SetMessageWindowHook([&notices](const QString &text) { notices << text; });
    // Runs with both handlers already in place, so a box or notice raised here counts in the final
    // check just like one from a round.
    if (bench.prepare)
        bench.prepare();

    // Alternately first, each measurement after a `sync`, so that neither always meets the
    // other's writes still going back to the disk. The copies go only after both: on ext4 new
    // files are created past the inodes freed in the last seconds, and neither should pay for
    // removing them.
    const Contender copy = [&paths](int) {
        ::sync();
        // The import has each file on disk before it commits their rows, syncing as many
        // at once as Qt's thread pool copies them; each copy is synced too, as many at
        // once, so that both pay for the same writes.
        return CopyAndSyncEachMs(paths, DataFolder(), QThreadPool::globalInstance()->maxThreadCount());
    };
    const Contender import = [&bench, &sources](int round) {
        ::sync();
        // Each round into another folder of the filing.
        return bench.importRound(sources, QStringLiteral("%1F").arg(round + 2, 6, 10, QLatin1Char('0')));
    };
    const auto figures =
        RunInTurn(bench.rounds, {copy, import}, [&paths](int) { RemoveCopiesFromDataFolder(paths); });
    if (figures.empty()) {
        std::fprintf(stderr, "cp or the import failed: %s\n", qPrintable(boxes.join(u'\n')));
        return 1;
    }
    // Each import is expected to give exactly one notice, so a missing or additional one fails the
    // check even when the document counts were right.
    const bool filed = boxes.isEmpty() && notices.size() == bench.rounds;
    // The indexes follow the order in which the contenders were handed to RunInTurn: the copy
    // first, then the import.
    const qint64 copyMs = Median(figures[0]), importMs = Median(figures[1]);
    std::printf("cp and sync of each file: %lld ms (median of %d: %s)\n", copyMs, bench.rounds,
                qPrintable(InRoundOrder(figures[0])));
    std::printf("%s of the files: %lld ms (median of %d: %s), %.2f ms a file\n", qPrintable(bench.what), importMs,
                bench.rounds, qPrintable(InRoundOrder(figures[1])), double(importMs) / bench.files);
    if (!filed)
        std::fprintf(stderr, "not every file was filed: %s\n", qPrintable(boxes.join(u'\n')));
    return EndWithRatios({WithinRatio(bench.what, double(importMs), QStringLiteral("cp and sync"), double(copyMs),
                                      bench.targetRatio)},
                         filed);
}
