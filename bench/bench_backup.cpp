// Backs up and restores a data folder of about 1 GB of mixed files (the large filing's
// database, incompressible scans, compressible text and many small files), once each, beside
// the zip tools on the same folder in the same run: the backup against `zip -r -1 -q`, the
// restore against `unzip -q` of the same archive. Exits non-zero when either misses its
// target (backup within 1.1 times, restore within 1.5 times).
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

    const qint64 zipMs = RunTool("zip", {"-r", "-1", "-q", "baseline.zip", "data"}, folder.path());
    QElapsedTimer clock;
    clock.start();
    QString path = DefaultBackupPath();
    const BackupOutcome outcome = BackupDatabase(path);
    const qint64 backupMs = clock.elapsed();
    QFile::remove(folder.filePath("baseline.zip"));
    if (zipMs < 0 || outcome != BackupOutcome::Succeeded) {
        std::fprintf(stderr, "backup failed: %s\n", qPrintable(shown.join(u'|')));
        return 1;
    }

    const qint64 unzipMs = RunTool("unzip", {"-q", path, "-d", "unzipped"}, folder.path());
    QDir(folder.filePath("unzipped")).removeRecursively();
    shown.clear();
    clock.restart();
    try {
        RestoreDatabase(path);
    } catch (const Ended &) {
    }
    const qint64 restoreMs = clock.elapsed();
    if (unzipMs < 0 || shown != QStringList{"Successfully retrieved the databased. Software will be closed now."}) {
        std::fprintf(stderr, "restore failed: %s\n", qPrintable(shown.join(u'|')));
        return 1;
    }

    const double backupRatio = double(backupMs) / double(std::max<qint64>(zipMs, 1));
    const double restoreRatio = double(restoreMs) / double(std::max<qint64>(unzipMs, 1));
    std::printf("archive: %.0f MiB\n", QFileInfo(path).size() / 1048576.0);
    std::printf("backup: %lld ms, zip -r -1 -q: %lld ms, ratio %.2f (target 1.10)\n", backupMs, zipMs, backupRatio);
    std::printf("restore: %lld ms, unzip -q: %lld ms, ratio %.2f (target 1.50)\n", restoreMs, unzipMs, restoreRatio);
    gcnDB.Close();
    return backupRatio <= 1.10 && restoreRatio <= 1.50 ? 0 : 1;
}
