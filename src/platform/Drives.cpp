/*
 * Presents the mounted file systems as a list of drives. MountedDrives walks Qt's volumes, drops
 * what IsPseudoFileSystem rejects, classifies the rest with DriveTypeOf and keeps them in a map
 * sorted by mount point. DriveCaption turns one of the results into its label.
 */
#include "Drives.h"

#include "FileNameBytes.h"

#include <QMap>
#include <QStorageInfo>

#include <unistd.h>

namespace {
bool Under(const QString &rootPath, const QString &folder)
{
    // The added slash compares whole folder names: "/run/user" is under "/run", "/runtime" is not.
    return rootPath == folder || rootPath.startsWith(folder + u'/');
}

bool OneOf(const QByteArray &type, std::initializer_list<const char *> types)
{
    for (const char *one : types)
        if (type == one)
            return true;
    return false;
}
}

bool IsPseudoFileSystem(const QByteArray &fileSystemType, const QString &rootPath)
{
    if (OneOf(fileSystemType, {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "debugfs",
                               "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "pstore", "bpf", "binfmt_misc",
                               "autofs", "efivarfs", "nsfs", "rpc_pipefs", "selinuxfs"}))
        return true;
    // Must come before the loop, where "/run" would also match "/run/media/usb" and hide the
    // drive.
    if (Under(rootPath, QStringLiteral("/run/media")))
        return false;
    for (const char *folder : {"/dev", "/proc", "/sys", "/run", "/var/run", "/var/lock"})
        if (Under(rootPath, QString::fromLatin1(folder)))
            return true;
    return false;
}

DriveType DriveTypeOf(const QByteArray &fileSystemType, const QString &rootPath)
{
    // The file system type goes before the mount point: an NFS share at "/media/nas" is Network,
    // not Removable.
    if (OneOf(fileSystemType, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs"}))
        return DriveType::Network;
    if (OneOf(fileSystemType, {"iso9660", "udf"}))
        return DriveType::CdRom;
    if (Under(rootPath, QStringLiteral("/media")) || Under(rootPath, QStringLiteral("/run/media")))
        return DriveType::Removable;
    return DriveType::Fixed;
}

QString DriveCaption(const Drive &drive)
{
    return drive.type == DriveType::Network && !drive.share.isEmpty() ? drive.share + u' ' + drive.rootPath
                                                                       : drive.rootPath;
}

QList<Drive> MountedDrives()
{
    QMap<QString, Drive> byMountPoint;  // ordered by mount point: "/" sorts first
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        const QByteArray type = volume.fileSystemType();
        if (root.isEmpty() || IsPseudoFileSystem(type, root)) {
            // A pseudo file system listed later covers an earlier mount at the same point, so the
            // stored entry goes too.
            byMountPoint.remove(root);
            continue;
        }
        Drive drive;
        drive.rootPath = root;
        drive.type = DriveTypeOf(type, root);
        if (drive.type == DriveType::Network)
            drive.share = QString::fromLocal8Bit(volume.device());
        // insert() overwrites, so the last volume listed for a mount point wins.
        byMountPoint.insert(root, drive);
    }
    QList<Drive> drives;
    // A folder needs read permission to be listed and execute permission to be entered, hence
    // both.
    for (const Drive &drive : byMountPoint)
        if (::access(FileNameBytes(drive.rootPath).constData(), R_OK | X_OK) == 0)
            drives << drive;
    return drives;
}
