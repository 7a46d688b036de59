#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

// A file system of its own in an image file, attached to a loop device and mounted, for the
// tests of what a power cut or a remount leaves on the disk. The loop device writes into
// the image through its page cache, so a copy of the image taken while the file system is
// still mounted, nothing synced, holds exactly what the "disk" held at that moment: what a
// power cut would leave. Needs root (losetup, mount); LoopMountsAllowed() tells whether this
// machine lets it.
//
// Every step that fails throws FileSystemStepFailed with the command and what it said. The
// destructor unmounts and detaches whatever is still mounted or attached, whatever happened;
// a process that still has files open on it must have ended before.
class LoopMountedFileSystem {
public:
    enum class Kind {
        Ext4,                // with its journal, data=ordered
        Ext4WithoutJournal,  // mkfs.ext4 -O ^has_journal
        Ext2,
        Xfs,
    };

    struct FileSystemStepFailed : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // What a test prints when it skips because LoopMountsAllowed() is false.
    static constexpr const char *kMountRefused = "the system does not let this test mount a file system";
    // Whether a small file system can be attached to a loop device and mounted here: false
    // where the machine does not let this process (no root, a container without the rights).
    static bool LoopMountsAllowed();

    static QString KindName(Kind kind);

    // A new, empty file system of `kind` in an image of a temporary folder, not mounted.
    static std::unique_ptr<LoopMountedFileSystem> Make(Kind kind);
    ~LoopMountedFileSystem();
    LoopMountedFileSystem(const LoopMountedFileSystem &) = delete;
    LoopMountedFileSystem &operator=(const LoopMountedFileSystem &) = delete;

    Kind FileSystemKind() const { return kind_; }
    const QString &MountPoint() const { return mountPoint_; }

    // Attaches the image to a free loop device and mounts it at MountPoint().
    void Mount();
    // Mounts it again through a loop device other than the one it was last mounted through,
    // as a disk that comes back under another name: the file system's device number changes.
    void MountThroughAnotherDevice();
    // Everything written so far on disk (syncfs): a fixture made durable before the work
    // whose durability a test checks.
    void SyncAll() const;
    // The image copied as it stands now (cp --sparse=always), while this file system stays
    // mounted and without any sync of it: the disk as a power cut at this moment leaves it.
    // The copy is not mounted.
    std::unique_ptr<LoopMountedFileSystem> CopyAsItStands() const;
    // As the next boot after a power cut: checks and repairs the file system (e2fsck -fy;
    // XFS replays its log as it mounts), then mounts it. What the check said is kept.
    void CheckAndMount();
    const QString &CheckReport() const { return checkReport_; }
    // Unmounts and detaches the loop device; the image stays, to be mounted again.
    void Unmount();

private:
    explicit LoopMountedFileSystem(Kind kind);
    // Mounts the file system of the attached loop device at MountPoint().
    void MountAttached();

    Kind kind_;
    QTemporaryDir dir_;
    QString image_;
    QString mountPoint_;
    QString loopDevice_;  // empty while detached
    QString lastLoopDevice_;
    bool mounted_ = false;
    QString checkReport_;
};
