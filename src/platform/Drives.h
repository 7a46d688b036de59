#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The machine's drives as Linux has them: the mounted file systems, each at its mount point.

// Kinds of drive, numbered as the drive pictures are; Other has no picture.
enum class DriveType { Other = 0, Removable = 1, Fixed = 2, CdRom = 3, Network = 4 };

struct Drive {
    QString rootPath;  // the mount point, "/" or "/media/usb"
    QString share;     // a network drive's share ("//server/docs", "server:/export"), else empty
    DriveType type = DriveType::Fixed;
};

// A file system that holds no user files (proc, sysfs, cgroups, devices, the run-time
// folders), by its type and its mount point. The desktop's media mounts under /run/media
// are real ones.
bool IsPseudoFileSystem(const QByteArray &fileSystemType, const QString &rootPath);

// The kind of a mounted file system: NFS, CIFS and SSHFS are network drives; ISO 9660 and
// UDF CD-ROMs; what the desktop mounts under /media or /run/media is removable; the rest fixed.
DriveType DriveTypeOf(const QByteArray &fileSystemType, const QString &rootPath);

// A drive node's caption: the mount point, after the share for a network drive.
QString DriveCaption(const Drive &drive);

// One drive for each mounted file system that the user can read, pseudo file systems
// left out, in the order of their mount points ("/" first). A mount point that several
// file systems share counts once, as the one mounted last (the one the user sees).
QList<Drive> MountedDrives();
