#include "BenchSupport.h"

#include "DatabaseBuilder.h"
#include "core/Database.h"
#include "mainwindow/BrowseTree.h"
#include "platform/AppFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlcipher/sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cstdio>

namespace {
constexpr int kCabinets = 20;
constexpr int kDrawersPerCabinet = 10;
constexpr int kFoldersPerDrawer = 10;
constexpr int kDocumentsPerFolder = 50;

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
        sqlite3_column_text(statement, column);
        sqlite3_column_bytes(statement, column);
    }
}

// Steps a statement to its last row, taking every column out of each row.
void StepToEnd(Connection &connection, const QString &sql)
{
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
}

bool OpenEmptyDatabase(const QString &appFolder)
{
    SetAppFolder(appFolder);
    const QString database = DatabasePath();
    QDir().mkpath(QFileInfo(database).absolutePath());
    const QString error =
        BuildDatabaseFile(QStringLiteral(VOBIX_SCHEMA_PATH), database, QString::fromLatin1(kDatabasePassword));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    gcnDB.Open(database, QString::fromLatin1(kDatabasePassword));
    return true;
}

void FillLargeFiling()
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
                    // Dates over ten years and amounts up to 2,000, spread by numbers
                    // prime to the name count, so that no name keeps to one date or amount.
                    const QString date = kFirstDocumentDate.addDays((document * 7) % 3653).toString(Qt::ISODate);
                    const double amount = (document * 37) % 200000 / 100.0;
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
    return clock.nsecsElapsed() / 1e6;
}

qint64 BareStatementsMs(const QString &database, const QStringList &statements)
{
    QElapsedTimer clock;
    clock.start();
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
    gcnDB.Execute("UPDATE Drawer SET CabinetID=" + SqlValue(first, SqlKind::Text) +
                  " WHERE CabinetID=" + SqlValue(second, SqlKind::Text));
    return first;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

qint64 Median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<std::vector<qint64>> MeasureInFreshProcesses(const QString &appFolder, int runs, int figures)
{
    std::vector<std::vector<qint64>> results;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), appFolder});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "a measuring run failed: %s\n", child.readAllStandardError().constData());
            return {};
        }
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

bool BuildLargeFiling(const QString &appFolder)
{
    if (!OpenEmptyDatabase(appFolder))
        return false;
    FillLargeFiling();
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
    for (const auto &run : runs)
        values.push_back(run.at(index));
    return values;
}

int LargeFilingBenchMain(int argc, char *argv[], int runs, int figures,
                         const std::function<int(const QString &appFolder)> &measure,
                         const std::function<int(const Runs &runs)> &report)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--measure") == 0)
        return measure(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir folder;
    // The median of the runs keeps a busy machine from deciding.
    const Runs measured = MeasureOnLargeFiling(folder.path(), runs, figures);
    if (measured.empty())
        return 1;
    std::printf("median of %d runs, each in a fresh process\n", runs);
    return report(measured);
}
