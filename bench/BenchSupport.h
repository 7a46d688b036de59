#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Connection;
class frmImport;

// What the benchmarks share: an empty keyed database in a fresh application folder, the
// large filing most of them measure on, and the figures they print.

// Builds the shipped empty database under `appFolder` and opens gcnDB on it; false, with
// the reason printed, when it could not.
bool OpenEmptyDatabase(const QString &appFolder);

// The date of the first document of the large filing; the others follow over ten years.
inline const QDate kFirstDocumentDate(2015, 1, 1);

// The documents of the large filing unless a benchmark asks for another size.
inline constexpr int kLargeFilingDocuments = 100000;

// Fills the open database with 20 cabinets, 200 drawers, 2,000 folders and `documents`
// documents spread evenly over the folders, and prints a line saying so. The documents'
// names repeat from a list of 25 ("Invoice", "Receipt", ...); their dates spread over ten
// years from kFirstDocumentDate and their amounts from 0 to 2,000.
void FillLargeFiling(int documents = kLargeFilingDocuments);

// Milliseconds to step one statement on an open connection to its last row, taking out
// every column.
double StatementMs(Connection &connection, const QString &sql);

// Milliseconds to open the keyed file and step `statements` to their last row, taking out
// every column as the fills do: what a fill cannot go below.
qint64 BareStatementsMs(const QString &database, const QStringList &statements);

// Creates an empty file in the data folder for each of the document numbers 1 to `count`,
// named the number and `extension` (".tif"): the data folder of a filing that size.
bool WriteEmptyDataFiles(int count, const char *extension);

// An import benchmark: on the large filing, with every document's file in the data folder,
// `rounds` times a `cp` of the source files into the data folder and an import of them,
// alternately first, the medians compared.
struct ImportAgainstCopy {
    QString what;  // "import", "Kelpra's import"
    int files = 1000;  // "--files N" asks for another number
    int rounds = 16;  // even, so that each goes first as often; many, since the load moves a round twofold
    double targetRatio = 1.5;
    // Writes `files` source files into the folder; the bytes written, -1 on failure.
    std::function<qint64(const QString &folder, int files)> writeSources;
    // Runs before the rounds, once the filing and the sources are there.
    std::function<void()> prepare;
    // Imports every source file into another folder each round, `target` ("000002F" ...);
    // the milliseconds of the import alone, -1 when not every file was filed.
    std::function<qint64(const QString &sources, const QString &target)> importRound;
};
// Selects every file the import window lists and the target folder, and clicks Import:
// the milliseconds of the click, -1 unless it filed `files` new documents.
qint64 TimeImportClick(frmImport &window, const QString &target, int files);
// Prints the figures; 0 when every file was filed each round, with no box and one notice a
// round, within the target ratio. Runs in the benchmark's QApplication.
int RunImportAgainstCopy(const ImportAgainstCopy &bench);
// Gives the first user cabinet of the open large filing the second one's drawers, so it
// holds 10,000 documents, and returns its CabinetID.
QString CabinetOfTenThousand();

// Milliseconds for `cp` of `paths` to `target` (a folder, or a new file's name for one path)
// and `sync -f` of it: those bytes written to the disk by the plainest means; -1 when either
// failed.
qint64 CopyAndSyncMs(const QStringList &paths, const QString &target);
// Milliseconds for `cp` of `paths` into `folder`, then `sync` of each copy and of the
// folder, `syncsAtOnce` of them at a time: each file's bytes and name on the disk, as a
// filing puts the files it writes, without waiting for what other programs write on the
// same file system; -1 when any failed.
qint64 CopyAndSyncEachMs(const QStringList &paths, const QString &folder, int syncsAtOnce);

// The value of the option `name` ("--documents N"); `fallback` when it is not given, 0 when
// it is no count.
int CountAsked(int argc, char *argv[], const char *name, int fallback);

long PeakKilobytes();
qint64 Median(std::vector<qint64> values);

// Runs each of `contenders` once a round, `rounds` times, each round starting one further
// along (A B, B A, ... for two), so that none always meets the disk and the caches as the
// same other one left them. `afterRound`, when given, runs after each round, untimed. Each
// contender's milliseconds, by round; empty as soon as one returned a negative figure
// (failed).
using Contender = std::function<qint64(int round)>;
std::vector<std::vector<qint64>> RunInTurn(int rounds, const std::vector<Contender> &contenders,
                                           const std::function<void(int round)> &afterRound = {});

// "180 214 ...": a contender's figures in round order, which show how far the machine's
// load moved them.
QString InRoundOrder(const std::vector<qint64> &figures);

// One figure of a benchmark beside its baseline: the ratio and whether its target was met.
struct RatioResult {
    QString figure;    // "import"
    double ratio = 0;  // the figure over its baseline
    QString baseline;  // "cp"
    QString target;    // "at most 1.50"
    bool met = false;
};
// A figure that must stay within `maxRatio` times its baseline.
RatioResult WithinRatio(const QString &figure, double measured, const QString &baseline, double baselineValue,
                        double maxRatio);
// A figure that must stay under `limit` (in `unit`: "ms", "us"), its ratio given to the
// baseline measured beside it; without one (`baselineValue` 0) to the limit itself.
RatioResult UnderLimit(const QString &figure, double value, double limit, const char *unit,
                       const QString &baseline = {}, double baselineValue = 0);
// A figure held both within `maxRatio` times its baseline and under `limit`: one result
// that names both targets.
RatioResult WithinRatioAndUnder(const QString &figure, double value, const QString &baseline, double baselineValue,
                                double maxRatio, double limit, const char *unit);
// Prints the line every benchmark ends with, so that a run of them all reads at a glance:
// "result: met|MISSED|FAILED: <figure> <ratio> x <baseline> (<target>); ...". `worked`
// false (an operation failed) is a miss too. The exit status: 0 when every target was met.
int EndWithRatios(const std::vector<RatioResult> &results, bool worked = true);

// Runs this program again with "<mode> <appFolder>" (mode "--measure" unless told) `runs`
// times, each a fresh process as the program starts, and returns the figures each printed
// on its one line; empty when a run failed or printed other than `figures` numbers.
std::vector<std::vector<qint64>> MeasureInFreshProcesses(const QString &appFolder, int runs, int figures,
                                                         const QString &mode = QStringLiteral("--measure"));

// The large filing built in `appFolder` and the connection closed again; false, with the
// reason printed, when it could not be.
bool BuildLargeFiling(const QString &appFolder, int documents = kLargeFilingDocuments);

// The large filing built in `appFolder`, then measured as MeasureInFreshProcesses does;
// empty, with the reason printed, when either failed.
std::vector<std::vector<qint64>> MeasureOnLargeFiling(const QString &appFolder, int runs, int figures);

using Runs = std::vector<std::vector<qint64>>;

// Every run's figure at `index`, in run order.
std::vector<qint64> Column(const Runs &runs, int index);

// The main() of a benchmark on the large filing: with "--measure <appFolder>" it is one
// fresh process and runs `measure`; otherwise it builds the filing, runs itself `runs` times
// (each printing `figures` numbers) and returns what `report` makes of the figures.
int LargeFilingBenchMain(int argc, char *argv[], int runs, int figures,
                         const std::function<int(const QString &appFolder)> &measure,
                         const std::function<int(const Runs &runs)> &report);
