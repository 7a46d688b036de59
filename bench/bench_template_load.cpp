// Loads the largest templates accepted, 1 MB of lines each, into the main window of an empty
// filing, against the same rows inserted by bare prepared statements in one transaction on
// another empty filing: what a load cannot go below. Two shapes: cabinets of many drawers of
// many folders, and a cabinet for every three lines (a drawer and a folder each), where
// everything that is paid per cabinet is paid 62,000 times. Each shape loads in a fresh
// process of its own, so that its peak memory is its own, and that process is made to meet
// the load as the program does: the command chosen from the menu with its file dialog, the
// allocator in the state the program has, and the program's render threads beside it.
#include "BenchSupport.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "mainwindow/frmMain.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <malloc.h>
#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {
constexpr qint64 kTemplateBytes = 1024 * 1024;
constexpr qint64 kTargetMs = 10000;

// One line of the template: its kind letter, the name, and the line of its parent.
struct TemplateLine {
    char kind;
    QString name;
    int parent;  // -1 for a cabinet
};

// The template's line at `line` given the lines before it.
using NextLine = std::function<TemplateLine(int line, int cabinet, int drawer)>;

struct Shape {
    const char *option;   // the child process's mode
    const char *what;     // as the figures name it
    QByteArray lineEnd;
    NextLine next;
};

const Shape kShapes[] = {
    {"--nested", "nested template", "\r\n",
     [](int line, int cabinet, int drawer) -> TemplateLine {
         constexpr int kDrawersPerCabinet = 20;
         constexpr int kFoldersPerDrawer = 100;
         const int inCabinet = line % (1 + kDrawersPerCabinet * (1 + kFoldersPerDrawer));
         if (inCabinet == 0)
             return {'C', QStringLiteral("Cabinet %1").arg(line), -1};
         if ((inCabinet - 1) % (1 + kFoldersPerDrawer) == 0)
             return {'D', QStringLiteral("Drawer %1").arg(inCabinet), cabinet};
         return {'F', QStringLiteral("Folder %1").arg(inCabinet), drawer};
     }},
    {"--cabinets", "cabinet template", "\n",
     [](int line, int cabinet, int drawer) -> TemplateLine {
         switch (line % 3) {
         case 0: return {'C', QStringLiteral("c%1").arg(line / 3), -1};
         case 1: return {'D', QStringLiteral("d"), cabinet};
         default: return {'F', QStringLiteral("f"), drawer};
         }
     }},
};

// As many lines of the shape as fill the largest template accepted.
std::vector<TemplateLine> LargestTemplate(const Shape &shape)
{
    std::vector<TemplateLine> lines;
    qint64 bytes = 0;
    int cabinet = -1, drawer = -1;
    for (int line = 0;; ++line) {
        TemplateLine made = shape.next(line, cabinet, drawer);
        bytes += 2 + made.name.toUtf8().size() + shape.lineEnd.size();
        if (bytes > kTemplateBytes)
            return lines;
        if (made.kind == 'C')
            cabinet = line;
        else if (made.kind == 'D')
            drawer = line;
        lines.push_back(std::move(made));
    }
}

bool WriteTemplate(const QString &path, const Shape &shape, const std::vector<TemplateLine> &lines)
{
    QByteArray content;
    for (const TemplateLine &line : lines)
        content += line.kind + QByteArrayLiteral(":") + line.name.toUtf8() + shape.lineEnd;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && content.size() <= kTemplateBytes;
}

// The rows the load writes, each by one prepared insert of its table, in one transaction.
qint64 BareInsertsMs(const std::vector<TemplateLine> &lines)
{
    const char *const sql[] = {
        "INSERT INTO Cabinet (filetype,CabinetID,Name,Description,Desc50,CreatedDate,CabinetLocked) "
        "VALUES (21,?,?,NULL,NULL,?,0)",
        "INSERT INTO Drawer (filetype,CabinetID,DrawerID,Name,Description,Desc50,CreatedDate,DrawerLocked) "
        "VALUES (22,?,?,?,NULL,NULL,?,0)",
        "INSERT INTO Folder (filetype,DrawerID,FolderID,Name,Description,Desc50,CreatedDate,FolderLocked) "
        "VALUES (23,?,?,?,NULL,NULL,?,0)"};
    QElapsedTimer clock;
    clock.start();
    sqlite3 *db = gcnDB.Handle();
    sqlite3_stmt *inserts[3] = {};
    for (int table = 0; table < 3; ++table)
        if (sqlite3_prepare_v2(db, sql[table], -1, &inserts[table], nullptr) != SQLITE_OK)
            return -1;
    const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toUtf8();
    // The system rows hold the first ID of each table.
    int nextId[3] = {3, 2, 2};
    std::vector<QByteArray> ids(lines.size());
    bool worked = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (std::size_t at = 0; worked && at < lines.size(); ++at) {
        const TemplateLine &line = lines[at];
        const int table = line.kind == 'C' ? 0 : line.kind == 'D' ? 1 : 2;
        sqlite3_stmt *insert = inserts[table];
        ids[at] = QByteArray::number(nextId[table]++).rightJustified(6, '0');
        const QByteArray name = line.name.toUtf8();
        int column = 1;
        if (line.parent >= 0)
            sqlite3_bind_text(insert, column++, ids[std::size_t(line.parent)].constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, column++, ids[at].constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, column++, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, column, today.constData(), -1, SQLITE_STATIC);
        worked = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    worked = sqlite3_exec(db, worked ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && worked;
    for (sqlite3_stmt *insert : inserts)
        sqlite3_finalize(insert);
    return worked ? clock.elapsed() : -1;
}

int UserContainers()
{
    return FirstValue(QStringLiteral("SELECT (SELECT count(*) FROM Cabinet) + (SELECT count(*) FROM Drawer) + "
                                     "(SELECT count(*) FROM Folder) - 4"))
        .toInt();
}

// glibc serves a block of this size or more by a mapping of its own, until a freed mapping
// raises the bound to its size. The program reaches the load with the bound well under a
// megabyte (292 KiB was read from its allocator with the main window shown); this process
// builds the template and the bare inserts' rows first, whose buffers of megabytes would
// raise it past the sizes a load may take and give back, and hide what each costs there.
constexpr int kProgramMmapThreshold = 128 * 1024;

// Stands in for the threads the program's window system starts: under X, the renderer runs
// a worker on every processor, which then waits. A processor that has run a thread of the
// process may be interrupted to flush its TLB for each mapping the process gives back (the
// program's profile showed those interrupts); under the offscreen platform none of them start.
class RenderThreads {
public:
    RenderThreads()
    {
        const unsigned count = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned worker = 0; worker < count; ++worker)
            workers_.emplace_back([this, worker] {
                // Each on a processor of its own, as the renderer's workers come to be.
                cpu_set_t processor;
                CPU_ZERO(&processor);
                CPU_SET(worker, &processor);
                pthread_setaffinity_np(pthread_self(), sizeof processor, &processor);
                std::unique_lock lock(mutex_);
                ++started_;
                changed_.notify_all();
                changed_.wait(lock, [this] { return ending_; });
            });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return started_ == workers_.size(); });
    }
    ~RenderThreads()
    {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        for (std::thread &worker : workers_)
            worker.join();
    }
    RenderThreads(const RenderThreads &) = delete;
    RenderThreads &operator=(const RenderThreads &) = delete;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t started_ = 0;
    bool ending_ = false;
    std::vector<std::thread> workers_;
};

// The figures one child process prints on its one line, in this order.
enum Figure { Lines, Bytes, BareMs, LoadMs, PeakBeforeKiB, PeakKiB, FigureCount };

// One shape measured in this process: prints its figures on one line; 0 when every row and
// node was added without a box.
int MeasureShape(const Shape &shape)
{
    QTemporaryDir bareFolder, loadFolder;
    const std::vector<TemplateLine> lines = LargestTemplate(shape);
    const QString templatePath = loadFolder.filePath(QStringLiteral("largest.tpl"));
    if (!WriteTemplate(templatePath, shape, lines) || !OpenEmptyDatabase(bareFolder.path()))
        return 1;
    const qint64 bareMs = BareInsertsMs(lines);
    bool worked = bareMs >= 0 && UserContainers() == int(lines.size());
    gcnDB.Close();

    if (!OpenEmptyDatabase(loadFolder.path()))
        return 1;
    gcnDB.Close();
    SetMsgBoxAnswerer([&worked](const MsgBoxRequest &request) {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        worked = false;
        return MsgResult::Ok;
    });
    SetMessageWindowHook([](const QString &) {});
    frmMain main;
    main.MDIForm_Load();
    main.show();
    QApplication::processEvents();
    TreeControl &tree = *main.ptrvwVobix[0];
    const int nodesBefore = tree.NodeCount();
    const RenderThreads renderThreads;
    // Timed from the file dialog's acceptance until the loaded tree has been painted.
    QElapsedTimer clock;
    long peakBefore = 0;
    const auto chooser = WhenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            worked = false;
            modal->close();
            return;
        }
        dialog->selectFile(templatePath);
        peakBefore = PeakKilobytes();
        clock.start();
        QMetaObject::invokeMethod(dialog, "accept");
    });
    main.mnuToolsLoadTemplate->trigger();
    QApplication::processEvents();
    const qint64 loadMs = clock.isValid() ? clock.elapsed() : -1;
    const int created = UserContainers();
    const int nodesAdded = tree.NodeCount() - nodesBefore;
    if (created != int(lines.size()) || nodesAdded != created) {
        std::fprintf(stderr, "%d rows and %d nodes added for %zu lines\n", created, nodesAdded, lines.size());
        return 1;
    }
    if (!worked || loadMs < 0)
        return 1;
    std::printf("%zu %lld %lld %lld %ld %ld\n", lines.size(), QFile(templatePath).size(), bareMs, loadMs, peakBefore,
                PeakKilobytes());
    return 0;
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool measuring = argc == 3;
    if (measuring)
        mallopt(M_MMAP_THRESHOLD, kProgramMmapThreshold);
    QApplication app(argc, argv);
    if (measuring)
        for (const Shape &shape : kShapes)
            if (qstrcmp(argv[1], shape.option) == 0)
                return MeasureShape(shape);

    QTemporaryDir folder;
    bool worked = true;
    std::vector<RatioResult> results;
    for (const Shape &shape : kShapes) {
        const Runs runs = MeasureInFreshProcesses(folder.path(), 1, FigureCount, QString::fromLatin1(shape.option));
        if (runs.empty()) {
            std::printf("%s: FAILED\n", shape.what);
            worked = false;
            continue;
        }
        const std::vector<qint64> &figures = runs.front();
        std::printf("%s: %lld lines, %lld bytes; bare inserts %lld ms; load %lld ms, %.1f us a line; peak memory "
                    "%lld MiB, %lld MiB before the load\n",
                    shape.what, figures[Lines], figures[Bytes], figures[BareMs], figures[LoadMs],
                    1000.0 * double(figures[LoadMs]) / double(figures[Lines]), figures[PeakKiB] / 1024,
                    figures[PeakBeforeKiB] / 1024);
        results.push_back(UnderLimit(QString::fromLatin1(shape.what) + QStringLiteral(" load"), double(figures[LoadMs]),
                                     double(kTargetMs), "ms", QStringLiteral("the bare inserts"),
                                     double(figures[BareMs])));
    }
    return EndWithRatios(results, worked);
}
