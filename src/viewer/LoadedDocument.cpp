#include "LoadedDocument.h"

#include "core/datafolder/DataFileRemoval.h"
#include "core/datafolder/DataFiles.h"
#include "core/Database.h"
#include "core/Documents.h"
#include "core/datafolder/IncomingDataFile.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/ImageFiles.h"
#include "platform/Transaction.h"
#include "scanning/ScanSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr int kJpegQuality = 90;

// Bilevel pages go in the compression the system settings give them, so that a scan's
// pages that were not drawn on are copied as they are stored. Throws DbError.
ImageSaveSettings SaveSettings() { return {CurrentTiffCompression(), kJpegQuality}; }

// The pages to write and the changes to them.
struct Pages {
    ImagePages *source;
    const std::map<int, QImage> &changed;
};

// The pages as `write` writes them: pages drawn on in the least depth that holds them, the
// others as they are stored. A changed page that memory could not hold (null, or without
// room for its smaller copy) writes nothing: the file keeps what it had. Throws DbError, with
// the system's reason where the system refused the write (a full disk).
using PagesWriter = ImageWriteResult (*)(const QString &path, ImagePages &source, const std::map<int, QImage> &changed,
                                         const QByteArray &format, const ImageSaveSettings &settings);
void WritePages(const QString &path, const Pages &pages, const QByteArray &format, PagesWriter write)
{
    if (!pages.source)
        throw DbError(ImageError::InvalidFormat, QString());
    std::map<int, QImage> changed;
    for (const auto &[index, page] : pages.changed) {
        QImage stored = WithLeastDepth(page);
        if (stored.isNull())
            throw DbError(ImageError::OutOfMemory, QString());
        changed.emplace(index, std::move(stored));
    }
    const ImageSaveSettings settings = SaveSettings();
    if (const ImageWriteResult written = write(path, *pages.source, changed, format, settings); !written.ok())
        throw DbError(written.error, written.reason);
}

// Sets `assignments` in the document (its recycle bin copy too) or held item that names the
// file `name`. A file no row names any more (purged meanwhile) is no stored file to replace:
// throws DbError then.
void UpdateRowsNaming(Connection &connection, const QString &name, const QString &assignments)
{
    int updated = 0;
    for (const char *table : {"Document", "OnHold", "DelDoc"}) {
        connection.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE FileName=%3")
                               .arg(QLatin1String(table), assignments, SqlValue(name, SqlKind::Text)));
        updated += connection.RowsAffected();
    }
    if (updated == 0)
        throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("No document names %1.").arg(name));
}

// The pages' new version of the file `found` found, in its place with the size its rows
// record, in one durable transaction. Returns the version now in place. Throws DbError.
DataFileVersion SaveDataFile(const DataFileVersion &found, const QByteArray &format, const Pages &pages)
{
    const QString path = DataFolder() + found.FileName();
    DataFileReplacement saved(found);
    WritePages(saved.Path(), pages, format, WriteCheckedImagePages);
    QFile::setPermissions(saved.Path(), QFile::permissions(path));
    const qint64 size = saved.Synced();
    Transaction transaction(gcnDB, Transaction::Durability::Durable);
    saved.PutInPlace(transaction);
    UpdateRowsNaming(transaction.Database(), found.FileName(), QStringLiteral("FileSize=%1").arg(size));
    transaction.Commit();
    return saved.InPlace();
}

// The TIFF staged whole and copied in under a hidden name, before the transaction begins.
std::unique_ptr<IncomingDataFile> IncomingTiff(const Pages &pages)
{
    const std::unique_ptr<StagedFile> staged = StagedFile::Write(QStringLiteral(".tif"), [&](const QString &staging) {
        WritePages(staging, pages, "tiff", WriteCheckedImagePages);
        return true;
    });
    return staged->CopyIn();
}

// A GIF's pages as a TIFF under the ".tif" name of its number. Returns the new file's
// version; a file named so already is written over in place. Throws DbError.
DataFileVersion StorePagesAsTiff(const DataFileVersion &found, const Pages &pages)
{
    const QString oldName = found.FileName();
    const QString newName = oldName.section(u'.', 0, 0) + QStringLiteral(".tif");
    if (newName == oldName)
        // Named as a TIFF already (the name never told the content): written over in place.
        return SaveDataFile(found, "tiff", pages);
    const std::unique_ptr<IncomingDataFile> tiff = IncomingTiff(pages);
    Transaction transaction(gcnDB, Transaction::Durability::Durable);
    found.CheckUnchanged(transaction);
    DataFileRemoval oldFile(transaction);
    tiff->GiveName(newName, transaction);
    UpdateRowsNaming(transaction.Database(), oldName,
                     QStringLiteral("FileName=%1, FileType=%2, FileSize=%3")
                         .arg(SqlValue(newName, SqlKind::Text))
                         .arg(FileKind::Image)
                         .arg(tiff->Size()));
    if (!oldFile.Mark(oldName))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 could not be replaced.").arg(oldName));
    // Taken while no other program can write: the version this document now is.
    DataFileVersion stored(newName);
    oldFile.Commit();
    return stored;
}

bool InDataFolder(const QString &path)
{
    return QFileInfo(path).absoluteDir() == QDir(DataFolder()) && IsDataFileName(QFileInfo(path).fileName());
}
}

LoadedDocument::LoadedDocument(const QString &path) : path_(path)
{
    if (InDataFolder(path))
        version_.emplace(QFileInfo(path).fileName());
}

LoadedDocument::Opened LoadedDocument::Open(const QString &path, const PageReader &read)
{
    Opened opened{LoadedDocument(path), nullptr, 0};
    opened.pages = read ? read(path, opened.error) : ImagePages::Open(path, opened.error);
    if (opened.pages)
        opened.document.format_ = opened.pages->Format();
    return opened;
}

SaveResult LoadedDocument::Save(ImagePages *source, const std::map<int, QImage> &changed)
{
    const Pages pages{source, changed};
    try {
        if (!version_) {
            if (!CanWriteFormat(format_))
                return {ImageError::InvalidFormat, QString()};
            WritePages(path_, pages, format_, WriteImagePages);
            return {};
        }
        if (CanWriteFormat(format_)) {
            version_ = SaveDataFile(*version_, format_, pages);
        } else {
            version_ = StorePagesAsTiff(*version_, pages);
            path_ = DataFolder() + version_->FileName();
            format_ = "tiff";
        }
        return {};
    } catch (const DbError &error) {
        return {error.number, error.description};
    }
}
