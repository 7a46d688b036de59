#include "LoopMountedFileSystem.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Long enough for a check of a large image on a loaded machine; a step that hangs fails.
constexpr int kStepMs = 180000;

struct StepResult {
    int exitCode = -1;
    QString said;
};

QString CommandLine(const QString &program, const QStringList &arguments)
{
    return (QStringList{program} + arguments).join(u' ');
}

// Runs the command to its end; throws when it cannot start, crashes or does not end in time.
StepResult RunStep(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(kStepMs)) {
        process.kill();
        process.waitForFinished();
        throw LoopMountedFileSystem::FileSystemStepFailed(
            (CommandLine(program, arguments) + QStringLiteral(" did not end: ") + process.errorString()).toStdString());
    }
    const QString said = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit)
        throw LoopMountedFileSystem::FileSystemStepFailed(
            (CommandLine(program, arguments) + QStringLiteral(" crashed: ") + said).toStdString());
    return {process.exitCode(), said};
}

// Runs the command; throws unless it ended with 0. What it printed.
QString Step(const QString &program, const QStringList &arguments)
{
    const StepResult result = RunStep(program, arguments);
    if (result.exitCode != 0)
        throw LoopMountedFileSystem::FileSystemStepFailed(
            (CommandLine(program, arguments) + QStringLiteral(" ended with %1: ").arg(result.exitCode) + result.said)
                .toStdString());
    return result.said;
}

// XFS refuses to make a file system smaller than 300 MB; the image is sparse, so its size
// costs only what is written.
qint64 ImageBytes(LoopMountedFileSystem::Kind kind)
{
    return (kind == LoopMountedFileSystem::Kind::Xfs ? 320 : 64) * qint64(1024 * 1024);
}

QStringList MakeCommand(LoopMountedFileSystem::Kind kind)
{
    using Kind = LoopMountedFileSystem::Kind;
    switch (kind) {
    case Kind::Ext4:
        return {QStringLiteral("mkfs.ext4"), QStringLiteral("-q"), QStringLiteral("-F")};
    case Kind::Ext4WithoutJournal:
        return {QStringLiteral("mkfs.ext4"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-O"),
                QStringLiteral("^has_journal")};
    case Kind::Ext2:
        return {QStringLiteral("mkfs.ext2"), QStringLiteral("-q"), QStringLiteral("-F")};
    case Kind::Xfs:
        break;
    }
    return {QStringLiteral("mkfs.xfs"), QStringLiteral("-q"), QStringLiteral("-f")};
}
}

bool LoopMountedFileSystem::LoopMountsAllowed()
{
    static const bool allowed = [] {
        const std::unique_ptr<LoopMountedFileSystem> probe = Make(Kind::Ext2);
        try {
            probe->Mount();
        } catch (const FileSystemStepFailed &) {
            return false;
        }
        return true;
    }();
    return allowed;
}

QString LoopMountedFileSystem::KindName(Kind kind)
{
    switch (kind) {
    case Kind::Ext4:
        return QStringLiteral("ext4");
    case Kind::Ext4WithoutJournal:
        return QStringLiteral("ext4-nojournal");
    case Kind::Ext2:
        return QStringLiteral("ext2");
    case Kind::Xfs:
        break;
    }
    return QStringLiteral("xfs");
}

LoopMountedFileSystem::LoopMountedFileSystem(Kind kind) : kind_(kind)
{
    if (!dir_.isValid())
        throw FileSystemStepFailed("no temporary folder for the image");
    image_ = dir_.filePath(QStringLiteral("disk.img"));
    mountPoint_ = dir_.filePath(QStringLiteral("mounted"));
    if (!QDir().mkpath(mountPoint_))
        throw FileSystemStepFailed("no mount point");
}

std::unique_ptr<LoopMountedFileSystem> LoopMountedFileSystem::Make(Kind kind)
{
    std::unique_ptr<LoopMountedFileSystem> made(new LoopMountedFileSystem(kind));
    QFile image(made->image_);
    if (!image.open(QIODevice::WriteOnly) || !image.resize(ImageBytes(kind)))
        throw FileSystemStepFailed("cannot make the image file");
    image.close();
    QStringList command = MakeCommand(kind);
    Step(command.takeFirst(), command << made->image_);
    return made;
}

LoopMountedFileSystem::~LoopMountedFileSystem()
{
    try {
        Unmount();
    } catch (const FileSystemStepFailed &) {
        // Still busy: detached lazily, the loop device goes once the last file on it closes.
        try {
            if (mounted_)
                RunStep(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint_});
            if (!loopDevice_.isEmpty())
                RunStep(QStringLiteral("losetup"), {QStringLiteral("-d"), loopDevice_});
        } catch (const FileSystemStepFailed &) {
            // Nothing more can be done here; the image goes with its folder.
        }
    }
}

void LoopMountedFileSystem::Mount()
{
    loopDevice_ = Step(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), image_});
    MountAttached();
}

void LoopMountedFileSystem::MountThroughAnotherDevice()
{
    loopDevice_ = Step(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), image_});
    if (loopDevice_ == lastLoopDevice_) {
        // The first free device is the one it left: a second attachment takes the next.
        const QString same = loopDevice_;
        loopDevice_ = Step(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), image_});
        Step(QStringLiteral("losetup"), {QStringLiteral("-d"), same});
    }
    MountAttached();
}

void LoopMountedFileSystem::MountAttached()
{
    // A copy of an XFS image has the original's id, which XFS refuses twice unless told.
    const QStringList options = kind_ == Kind::Xfs ? QStringList{QStringLiteral("-o"), QStringLiteral("nouuid")}
                                                   : QStringList{};
    Step(QStringLiteral("mount"), options + QStringList{loopDevice_, mountPoint_});
    mounted_ = true;
}

void LoopMountedFileSystem::SyncAll() const
{
    const int fd = ::open(QFile::encodeName(mountPoint_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw FileSystemStepFailed("cannot sync the file system");
}

std::unique_ptr<LoopMountedFileSystem> LoopMountedFileSystem::CopyAsItStands() const
{
    std::unique_ptr<LoopMountedFileSystem> copy(new LoopMountedFileSystem(kind_));
    Step(QStringLiteral("cp"), {QStringLiteral("--sparse=always"), image_, copy->image_});
    return copy;
}

void LoopMountedFileSystem::CheckAndMount()
{
    if (kind_ != Kind::Xfs) {
        // 1 and 2: errors found and mended; 4 and above: some left, or the check failed.
        const StepResult check = RunStep(QStringLiteral("e2fsck"), {QStringLiteral("-fy"), image_});
        checkReport_ = check.said;
        if (check.exitCode >= 4)
            throw FileSystemStepFailed(
                QStringLiteral("e2fsck ended with %1: %2").arg(check.exitCode).arg(check.said).toStdString());
    }
    Mount();
}

void LoopMountedFileSystem::Unmount()
{
    if (mounted_) {
        Step(QStringLiteral("umount"), {mountPoint_});
        mounted_ = false;
    }
    if (!loopDevice_.isEmpty()) {
        Step(QStringLiteral("losetup"), {QStringLiteral("-d"), loopDevice_});
        lastLoopDevice_ = std::exchange(loopDevice_, QString());
    }
}
