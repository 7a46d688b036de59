#pragma once

#include "support/LockHolder.h"
#include "support/SmallDisk.h"
#include "support/TestEnvironment.h"

#include "DatabaseBuilder.h"
#include "admin/RestoreFolders.h"
#include "core/Database.h"
#include "platform/Connection.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

// What a folder holds: every plain file (hidden ones too) by name with its bytes, and each
// sub-folder by name followed by "/". SQLite's shared-memory index is left out: it is no
// data, and a reader may write to it.
inline QMap<QString, QByteArray> FolderContents(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    const QDir dir(folder);
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (info.isDir()) {
            contents.insert(info.fileName() + u'/', QByteArray());
            continue;
        }
        if (info.fileName().endsWith(u"-shm"))
            continue;
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            contents.insert(info.fileName(), file.readAll());
        else
            contents.insert(info.fileName(), "<unreadable>");
    }
    return contents;
}

// Bytes that deflate cannot shrink, as in the scans and the encrypted database.
inline QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    for (qsizetype i = size / 4 * 4; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// The data folder's awkward files beside the sample filing: blanks and UTF-8 in names, an
// empty file, a file of several megabytes and a read-only one.
inline void WriteAwkwardDataFiles(const TestEnvironment &env)
{
    env.WriteDataFile(QStringLiteral("000010 with blanks.pdf"), "a document whose name has blanks");
    env.WriteDataFile(QStringLiteral("Übersicht – Café №5.txt"), "UTF-8 in the name");
    env.WriteDataFile(QStringLiteral("000011.htm"), QByteArray());
    env.WriteDataFile(QStringLiteral("000012.tif"), RandomBytes(5 * 1024 * 1024 + 3, 12));
    env.WriteDataFile(QStringLiteral("000013.jpg"), RandomBytes(4000, 13));
    QFile::setPermissions(env.DataFile(QStringLiteral("000013.jpg")), QFile::ReadOwner | QFile::ReadGroup);
}

// The entries of an archive by name, with their bytes; empty when it cannot be read.
inline QMap<QString, QByteArray> ArchiveContents(const QString &path)
{
    QMap<QString, QByteArray> contents;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return contents;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        const bool read = file && zip_fread(file, bytes.data(), stat.size) == zip_int64_t(stat.size);
        if (file)
            zip_fclose(file);
        contents.insert(QFile::decodeName(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW)),
                        read ? bytes : QByteArray("<unreadable>"));
    }
    zip_discard(archive);
    return contents;
}

struct ArchiveEntry {
    QByteArray name;
    QByteArray content;
    mode_t mode = S_IFREG | 0644;
};

// Writes an archive with libzip, entries stored as they are so a test can find their bytes,
// or compressed by `method` (ZIP_CM_DEFLATE, as the program writes them).
inline bool MakeArchive(const QString &path, const QList<ArchiveEntry> &entries, zip_int32_t method = ZIP_CM_STORE)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const ArchiveEntry &entry : entries) {
        zip_source_t *source = zip_source_buffer(archive, entry.content.constData(), zip_uint64_t(entry.content.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_RAW);
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), method, 0) != 0 ||
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(entry.mode) << 16) != 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// A keyed database file built from the schema, changed by `sql` when given.
inline QByteArray DatabaseBytes(const QString &key, const QString &sql = QString())
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("VOBIX.db"));
    if (!BuildDatabaseFile(QStringLiteral(VOBIX_SCHEMA_PATH), path, key).isEmpty())
        return {};
    if (!sql.isEmpty()) {
        Connection connection;
        connection.Open(path, key);
        connection.Execute(sql);
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A disk with room for the data folder's files and a megabyte more, mounted for the test;
// nothing when the system does not let the test mount one.
inline std::unique_ptr<SmallDisk> DiskWithRoomForData()
{
    qint64 dataBytes = 0;
    for (const QFileInfo &file : QDir(DataFolderPath()).entryInfoList(QDir::Files | QDir::Hidden))
        dataBytes += file.size();
    auto disk = std::make_unique<SmallDisk>(dataBytes + 1024 * 1024);
    return disk->Mounted() ? std::move(disk) : nullptr;
}

// The data folder moved onto `disk`, its database closed meanwhile, and the data folder made
// a link to it: the data's new place, or an empty path when the move failed.
inline QString MoveDataOnto(const SmallDisk &disk)
{
    gcnDB.Close();
    const QString place = disk.Path() + QStringLiteral("/data");
    std::error_code failed;
    std::filesystem::copy(DataFolderPath().toStdString(), place.toStdString(), std::filesystem::copy_options::recursive,
                          failed);
    if (failed || std::filesystem::remove_all(DataFolderPath().toStdString(), failed) == 0)
        return {};
    std::filesystem::create_symlink(place.toStdString(), DataFolderPath().toStdString(), failed);
    if (failed)
        return {};
    ConnectDatabase(gcnDB);
    return place;
}
