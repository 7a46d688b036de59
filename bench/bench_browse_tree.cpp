// Loads the main window on a large filing (20 cabinets, 200 drawers, 2,000 folders and
// 100,000 documents) and reports how long the load takes against the bare statements of
// its nine tree fills, run to their last row on the same file, and the peak memory.
#include "DatabaseBuilder.h"
#include "core/Database.h"
#include "mainwindow/BrowseTree.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "platform/TreeControl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>
#include <sys/resource.h>

#include <algorithm>

#include <cstdio>
#include <vector>

namespace {
constexpr int kCabinets = 20;
constexpr int kDrawersPerCabinet = 10;
constexpr int kFoldersPerDrawer = 10;
constexpr int kDocumentsPerFolder = 50;
constexpr int kRuns = 5;

QString Id(int number, int width) { return QString::number(number).rightJustified(width, u'0'); }

void FillDatabase()
{
    gcnDB.BeginTrans();
    int drawer = 1, folder = 1, document = 0;
    for (int c = 0; c < kCabinets; ++c) {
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
                for (int n = 0; n < kDocumentsPerFolder; ++n) {
                    const QString documentId = Id(++document, 8);
                    gcnDB.Execute(QStringLiteral("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, "
                                                 "FileSize) VALUES ('%1', '%2', 'Document %1', '%1.tif', 1, 40000)")
                                      .arg(documentId, folderId));
                }
            }
        }
    }
    gcnDB.CommitTrans();
    std::printf("filing: %d cabinets, %d drawers, %d folders, %d documents\n", kCabinets, drawer - 1, folder - 1, document);
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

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
        sqlite3_column_text(statement, column);
        sqlite3_column_bytes(statement, column);
    }
}

// Opening the keyed file and running the fills' statements to their last row, taking out
// every column the fills read: what the load cannot go below.
qint64 BareStatementsMs(const QString &database)
{
    QElapsedTimer clock;
    clock.start();
    Connection connection;
    connection.Open(database, QString::fromLatin1(kDatabasePassword));
    ClearVectorState();  // as the fills do before their statements
    for (const QString &sql : BrowseTreeStatements()) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(connection.Handle(), sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            connection.ThrowLastError();
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < columns; ++column)
                ReadColumn(statement, column);
        }
        sqlite3_finalize(statement);
    }
    return clock.elapsed();
}

// One measurement as the program meets it once at start-up: a fresh process, the bare
// statements first, then the window built and loaded. Prints "bare built load peak".
int Measure(const QString &appFolder)
{
    SetAppFolder(appFolder);
    const QString database = DatabasePath();
    // A first, untimed run pays for setting up the SQLite and crypto libraries in the
    // process, which the load, coming after the bare statements, never pays: both are
    // then timed warm.
    BareStatementsMs(database);
    const qint64 bare = BareStatementsMs(database);
    const long before = PeakKilobytes();
    QElapsedTimer clock;
    clock.start();
    frmMain main;
    const qint64 built = clock.restart();
    main.MDIForm_Load();
    const qint64 load = clock.elapsed();
    std::printf("%lld %lld %lld %ld %ld %d\n", bare, built, load, before / 1024, PeakKilobytes() / 1024,
                main.ptrvwVobix[0]->NodeCount());
    return 0;
}

qint64 Median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--measure") == 0)
        return Measure(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir folder;
    SetAppFolder(folder.path());
    const QString database = DatabasePath();
    QDir().mkpath(QFileInfo(database).absolutePath());
    const QString error = BuildDatabaseFile(QStringLiteral(VOBIX_SCHEMA_PATH), database, QString::fromLatin1(kDatabasePassword));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    gcnDB.Open(database, QString::fromLatin1(kDatabasePassword));
    FillDatabase();
    gcnDB.Close();

    // Each run is a fresh process, as the program starts; the median of the runs keeps a
    // busy machine from deciding.
    std::vector<qint64> bare, built, load;
    QStringList memory;
    int nodes = 0;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), folder.path()});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "a measuring run failed: %s\n", child.readAllStandardError().constData());
            return 1;
        }
        const QStringList figures = QString::fromLocal8Bit(child.readAllStandardOutput()).split(u' ');
        if (figures.size() != 6) {
            std::fprintf(stderr, "a measuring run printed no figures\n");
            return 1;
        }
        bare.push_back(figures[0].toLongLong());
        built.push_back(figures[1].toLongLong());
        load.push_back(figures[2].toLongLong());
        memory = {figures[3], figures[4]};
        nodes = figures[5].toInt();
    }
    const qint64 bareMs = Median(bare);
    const qint64 loadMs = Median(load);
    const qint64 totalMs = Median(built) + loadMs;
    const double ratio = double(loadMs) / double(std::max<qint64>(bareMs, 1));
    std::printf("median of %d runs, each in a fresh process\n", kRuns);
    std::printf("bare statements of the nine fills, with opening the file: %lld ms\n", bareMs);
    std::printf("main window load: %lld ms, %.2f times the bare statements (target: at most 2)\n", loadMs, ratio);
    std::printf("window built and loaded: %lld ms (target: under 1000 ms)\n", totalMs);
    std::printf("tree nodes: %d\n", nodes);
    std::printf("peak memory: %s MiB (%s MiB before the window)\n", qPrintable(memory[1]), qPrintable(memory[0]));
    return ratio <= 2.0 && totalMs < 1000 ? 0 : 1;
}
