// Backs up and restores a data folder of about 1 GB of mixed files (the large filing's
// database, incompressible scans, compressible text and many small files), beside the zip
// tools on the same folder in the same run: the backup against the faster of `zip -r -1 -q`
// and Python's zipfile at level 1, the restore against `unzip -q` of the same archive, each
// the median of runs taken in turn. Exits non-zero when either misses its target (backup
// within 1.1 times, restore within 1.5 times).
#include "BenchSupport.h"
#include "admin/Backup.h"
#include "admin/Restore.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "platform/AppFolder.h"
#include "platform/MsgBox.h"
#include "platform/Termination.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {
constexpr qint64 kTargetBytes = qint64(1) << 30;

struct Ended {};

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Scans and photos (random bytes: deflate gains nothing), now and then a compressible text
// document, and a tail of small files, until the folder holds about 1 GB.
bool FillDataFolder(qint64 *total, int *count)
{
    QRandomGenerator random(20);
    *total = QFileInfo(DatabasePath()).size();
    *count = 1;
    QByteArray text;
    while (text.size() < 600 * 1024)
        text += "Invoice 2024-" + QByteArray::number(text.size()) + ": electricity, gas and water, paid in full.\n";
    for (int number = 1; *total < kTargetBytes; ++number) {
        QByteArray bytes;
        QString extension;
        if (number % 5 == 0) {
            bytes = text.left(10 * 1024 + random.bounded(500 * 1024));
            extension = QStringLiteral(".htm");
        } else if (number % 3 == 0) {
            bytes.resize(1024 + random.bounded(20 * 1024));
            extension = QStringLiteral(".doc");
        } else {
            bytes.resize(200 * 1024 + random.bounded(6 * 1024 * 1024));
            extension = QStringLiteral(".jpg");
        }
        if (extension != u".htm")
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        if (!WriteFile(DataFolder() + QStringLiteral("%1").arg(number, 8, 10, QChar(u'0')) + extension, bytes))
            return false;
        *total += bytes.size();
        ++*count;
    }
    return true;
}

// Milliseconds that a tool took, or -1 when it failed.
qint64 RunTool(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return -1;
    }
    return clock.elapsed();
}

// Python's zipfile at deflate level 1, the other common tool for the same archive.
const char kPythonZip[] = R"(import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as archive:
    for root, folders, files in os.walk(sys.argv[2]):
        for name in files:
            archive.write(os.path.join(root, name))
)";

// A tool that writes `archive` in `folder`, which goes once timed, so that the next
// contender finds the disk as this one did.
Contender ArchivingTool(const QString &program, const QStringList &arguments, const QString &folder,
                        const QString &archive)
{
    return [=](int) {
        const qint64 ms = RunTool(program, arguments, folder);
        QFile::remove(QDir(folder).filePath(archive));
        return ms;
    };
}
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!BuildLargeFiling(folder.path()))
        return 1;
    SetAppFolder(folder.path());
    qint64 total = 0;
    int count = 0;
    if (!FillDataFolder(&total, &count)) {
        std::fprintf(stderr, "cannot write the data folder\n");
        return 1;
    }
    std::printf("data folder: %d files, %.0f MiB\n", count, total / 1048576.0);
    QStringList shown;
    SetMsgBoxAnswerer([&shown](const MsgBoxRequest &request) {
        shown << request.text;
        return MsgResult::Ok;
    });
    SetMessageWindowHook([&shown](const QString &text) { shown << text; });
    SetEndProgramHandler([](EndStatus) { throw Ended(); });
    OpenDatabase();

    // Each in turn, three rounds, so that none always runs first or after the same one; the
    // baseline is the faster tool at the same deflate level.
    const QString root = folder.path();
    const QString archive = DefaultBackupPath();
    const QString kept = folder.filePath("restore-from.vxb");
    const Contender zip = ArchivingTool("zip", {"-r", "-1", "-q", "zip.zip", "data"}, root, "zip.zip");
    const Contender python = ArchivingTool("python3", {"-c", kPythonZip, "python.zip", "data"}, root, "python.zip");
    const Contender backup = [&](int) -> qint64 {
        QElapsedTimer clock;
        clock.start();
        QString path = archive;
        const BackupOutcome outcome = BackupDatabase(path);
        const qint64 ms = clock.elapsed();
        // Kept aside for the restores, out of the next backup's way as the tools' go.
        QFile::remove(kept);
        if (outcome != BackupOutcome::Succeeded || !QFile::rename(path, kept)) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(shown.join(u'|')));
            return -1;
        }
        return ms;
    };
    const auto backups = RunInTurn(3, {zip, python, backup});
    if (backups.empty())
        return 1;

    const Contender unzip = [&](int) {
        const qint64 ms = RunTool("unzip", {"-q", kept, "-d", "unzipped"}, root);
        QDir(folder.filePath("unzipped")).removeRecursively();
        return ms;
    };
    const Contender restore = [&](int) -> qint64 {
        shown.clear();
        QElapsedTimer clock;
        clock.start();
        try {
            RestoreDatabase(kept);
        } catch (const Ended &) {
        }
        const qint64 ms = clock.elapsed();
        if (shown != QStringList{"Successfully retrieved the databased. Software will be closed now."}) {
            std::fprintf(stderr, "restore failed: %s\n", qPrintable(shown.join(u'|')));
            return -1;
        }
        return ms;
    };
    const auto restores = RunInTurn(4, {unzip, restore});
    if (restores.empty())
        return 1;

    const qint64 zipMs = Median(backups[0]), pythonMs = Median(backups[1]), backupMs = Median(backups[2]);
    const qint64 unzipMs = Median(restores[0]), restoreMs = Median(restores[1]);
    const bool zipFaster = zipMs <= pythonMs;
    std::printf("archive: %.0f MiB\n", QFileInfo(kept).size() / 1048576.0);
    std::printf("medians of 3, each in turn: backup %lld ms (%s), zip -r -1 -q %lld ms (%s), python zipfile level 1 "
                "%lld ms (%s)\n",
                backupMs, qPrintable(InRoundOrder(backups[2])), zipMs, qPrintable(InRoundOrder(backups[0])), pythonMs,
                qPrintable(InRoundOrder(backups[1])));
    std::printf("medians of 4, alternately first: restore %lld ms (%s), unzip -q %lld ms (%s)\n", restoreMs,
                qPrintable(InRoundOrder(restores[1])), unzipMs, qPrintable(InRoundOrder(restores[0])));
    gcnDB.Close();
    return EndWithRatios({WithinRatio("backup", double(backupMs), zipFaster ? "zip -1" : "python zipfile level 1",
                                      double(std::min(zipMs, pythonMs)), 1.10),
                          WithinRatio("restore", double(restoreMs), "unzip", double(unzipMs), 1.50)});
}
