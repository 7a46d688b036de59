// Times NextDocumentID on a filing of 100,000 documents whose data folder holds their
// 100,000 files and one stray file past the highest number, against the bare
// "select max(DocumentID)" statement that the call cannot go below: the call reads that one
// row and stats the new file's name, whatever the size of the folder.
#include "BenchSupport.h"
#include "core/datafolder/IncomingDataFile.h"
#include "core/Database.h"
#include "core/Identifiers.h"
#include "platform/AppFolder.h"
#include "platform/Transaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <cstdio>

namespace {
constexpr int kDocuments = 100000;
constexpr int kBareRuns = 1000;
constexpr int kCalls = 200;
constexpr int kImported = 200;
constexpr int kForeignFiles = 20;
// Every call, the first and after another program's file included, must stay under this
// on average.
constexpr double kTargetUs = 1000;

QString Id(int number) { return QString::number(number).rightJustified(8, u'0'); }

// Microseconds of one run of `action`.
template <typename Action> double TimeUs(Action action)
{
    QElapsedTimer clock;
    clock.start();
    action();
    return double(clock.nsecsElapsed()) / 1000.0;
}

void FillDatabase()
{
    gcnDB.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize) "
                                 "SELECT printf('%08d', i), '000001', 'Document ' || i, printf('%08d.tif', i), 1, 40000 "
                                 "FROM n")
                      .arg(kDocuments));
}

bool FillDataFolder()
{
    // The documents' files, and a file left by an import that failed before its row was written.
    QFile stray(DataFolder() + Id(kDocuments + 1) + QStringLiteral(".pdf"));
    if (!WriteEmptyDataFiles(kDocuments, ".tif") || !stray.open(QIODevice::NewOnly))
        return false;
    stray.close();
    return true;
}

double BareStatementUs()
{
    double total = 0;
    for (int run = 0; run < kBareRuns; ++run)
        total += TimeUs([] {
            sqlite3_stmt *statement = nullptr;
            if (sqlite3_prepare_v2(gcnDB.Handle(), "Select max(DocumentID) from Document", -1, &statement, nullptr) != SQLITE_OK)
                gcnDB.ThrowLastError();
            while (sqlite3_step(statement) == SQLITE_ROW) {
            }
            sqlite3_finalize(statement);
        });
    return total / kBareRuns;
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!OpenEmptyDatabase(folder.path()))
        return 1;
    FillDatabase();
    if (!FillDataFolder()) {
        std::fprintf(stderr, "cannot fill the data folder\n");
        return 1;
    }
    std::printf("filing: %d documents; data folder: their files and one stray past them\n", kDocuments);

    const double bare = BareStatementUs();
    const QString expected = Id(kDocuments + 2);
    QString id;
    const double first = TimeUs([&] { id = NextDocumentID(QStringLiteral(".pdf")); });
    double unchanged = 0;
    for (int call = 0; call < kCalls; ++call)
        unchanged += TimeUs([&] { id = NextDocumentID(QStringLiteral(".pdf")); });
    unchanged /= kCalls;
    const bool skipped = id == expected;

    // An import: each document takes the next number, its file is copied in and its row written.
    const QString source = folder.filePath(QStringLiteral("source.pdf"));
    QFile sourceFile(source);
    if (!sourceFile.open(QIODevice::WriteOnly) || sourceFile.write("%PDF-1.4\n") < 0)
        return 1;
    sourceFile.close();
    double imported = 0;
    for (int document = 0; document < kImported; ++document) {
        const auto copy = IncomingDataFile::CopyOf(source);
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        imported += TimeUs([&] { id = NextDocumentID(QStringLiteral(".pdf")); });
        copy->GiveName(id + QStringLiteral(".pdf"), transaction);
        gcnDB.Execute(QStringLiteral("INSERT INTO Document (DocumentID, FolderID, Name, FileName) VALUES "
                                     "('%1', '000001', 'Imported', '%1.pdf')")
                          .arg(id));
        transaction.Commit();
    }
    imported /= kImported;
    const bool numbered = skipped && id == Id(kDocuments + 1 + kImported);

    // Another program adds a file before each call.
    double afterForeign = 0;
    for (int file = 0; file < kForeignFiles; ++file) {
        QFile foreign(DataFolder() + QStringLiteral("other%1.txt").arg(file));
        if (!foreign.open(QIODevice::WriteOnly))
            return 1;
        foreign.close();
        afterForeign += TimeUs([&] { id = NextDocumentID(QStringLiteral(".pdf")); });
    }
    afterForeign /= kForeignFiles;

    std::printf("bare select max(DocumentID): %.1f us (mean of %d)\n", bare, kBareRuns);
    std::printf("first call: %.1f us\n", first);
    std::printf("unchanged folder: %.1f us a call (mean of %d), %.1f times the bare statement\n", unchanged, kCalls,
                unchanged / bare);
    std::printf("import: %.1f us a call (mean of %d documents), %.1f times the bare statement\n", imported, kImported,
                imported / bare);
    std::printf("after another program's file: %.1f us a call (mean of %d)\n", afterForeign, kForeignFiles);
    if (!numbered)
        std::fprintf(stderr, "wrong numbers: the stray file was not skipped or a number was lost\n");
    const QString statement = QStringLiteral("the bare statement");
    return EndWithRatios({UnderLimit("first call", first, kTargetUs, "us", statement, bare),
                          UnderLimit("unchanged", unchanged, kTargetUs, "us", statement, bare),
                          UnderLimit("import", imported, kTargetUs, "us", statement, bare),
                          UnderLimit("after another program's file", afterForeign, kTargetUs, "us", statement, bare)},
                         numbered);
}
