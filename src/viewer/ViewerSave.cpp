#include "ViewerSave.h"

#include "core/DataFileRemoval.h"
#include "core/DataFileReplacement.h"
#include "core/DataFiles.h"
#include "core/Database.h"
#include "core/Documents.h"
#include "core/IncomingDataFile.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/ImageControl.h"
#include "platform/ImageFiles.h"
#include "platform/MsgBox.h"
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

// The view's pages as `write` writes them: pages drawn on in the least depth that holds
// them, the others as they are stored. A changed page that memory could not hold (null, or
// without room for its smaller copy) writes nothing: the file keeps what it had.
using PagesWriter = int (*)(const QString &path, ImagePages &source, const std::map<int, QImage> &changed,
                            const QByteArray &format, const ImageSaveSettings &settings);
int WritePages(const QString &path, ImageControl &view, const QByteArray &format, PagesWriter write)
{
    if (!view.Pages())
        return ImageError::InvalidFormat;
    std::map<int, QImage> changed;
    for (const auto &[index, page] : view.ChangedPages()) {
        QImage stored = WithLeastDepth(page);
        if (stored.isNull())
            return ImageError::OutOfMemory;
        changed.emplace(index, std::move(stored));
    }
    return write(path, *view.Pages(), changed, format, SaveSettings());
}

// Sets `assignments` in the document or held item that names the file `name`. A file no row
// names any more (purged meanwhile) is no stored file to replace: throws DbError then.
void UpdateRowsNaming(const QString &name, const QString &assignments)
{
    int updated = 0;
    for (const char *table : {"Document", "OnHold"}) {
        gcnDB.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE FileName=%3")
                          .arg(QLatin1String(table), assignments, SqlValue(name, SqlKind::Text)));
        updated += gcnDB.RowsAffected();
    }
    if (updated == 0)
        throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("No document names %1.").arg(name));
}

// A stored file's new version written beside it, its size recorded in the rows that name the
// file, and only then in its place: a kill never leaves the file apart from its size.
void SaveDataFile(const QString &path, const QByteArray &format, ImageControl &view)
{
    const QString name = QFileInfo(path).fileName();
    DataFileReplacement saved(name);
    if (const int error = WritePages(saved.Path(), view, format, WriteCheckedImagePages))
        throw DbError(error, QStringLiteral("The pages could not be written."));
    QFile::setPermissions(saved.Path(), QFile::permissions(path));
    const qint64 size = saved.Synced();
    Transaction transaction(gcnDB, Transaction::Durability::Durable);
    saved.RecordedIn(transaction);
    UpdateRowsNaming(name, QStringLiteral("FileSize=%1").arg(size));
    transaction.Commit();
    saved.TakeName();
}

bool InDataFolder(const QString &path) { return QFileInfo(path).absoluteDir() == QDir(DataFolder()); }

// The TIFF staged whole and copied in under a hidden name, before the transaction begins.
std::unique_ptr<IncomingDataFile> IncomingTiff(ImageControl &view)
{
    int error = 0;
    const std::unique_ptr<StagedFile> staged = StagedFile::Write(QStringLiteral(".tif"), [&](const QString &staging) {
        error = WritePages(staging, view, "tiff", WriteCheckedImagePages);
        return error == 0;
    });
    if (!staged)
        throw DbError(error, QStringLiteral("The pages could not be written as TIFF."));
    return staged->CopyIn();
}
}

int SavePages(const QString &path, const QByteArray &format, ImageControl &view)
{
    if (!CanWriteFormat(format))
        return ImageError::InvalidFormat;
    try {
        if (!InDataFolder(path) || !IsDataFileName(QFileInfo(path).fileName()))
            return WritePages(path, view, format, WriteImagePages);
        SaveDataFile(path, format, view);
        return 0;
    } catch (const NotInPlaceYet &) {
        throw;
    } catch (const DbError &error) {
        return error.number;
    }
}

bool SavesAsTiff(const QString &path, const QByteArray &format)
{
    return !CanWriteFormat(format) && InDataFolder(path) && IsDataFileName(QFileInfo(path).fileName());
}

QString StorePagesAsTiff(const QString &path, ImageControl &view)
{
    const QString oldName = QFileInfo(path).fileName();
    const QString newName = oldName.section(u'.', 0, 0) + QStringLiteral(".tif");
    if (newName == oldName) {
        // Named as a TIFF already (the name never told the content): written over in place.
        SaveDataFile(path, "tiff", view);
        return path;
    }
    const std::unique_ptr<IncomingDataFile> tiff = IncomingTiff(view);
    DataFileRemoval oldFile;
    Transaction transaction(gcnDB, Transaction::Durability::Durable);
    tiff->GiveName(newName, transaction);
    UpdateRowsNaming(oldName, QStringLiteral("FileName=%1, FileType=%2, FileSize=%3")
                                  .arg(SqlValue(newName, SqlKind::Text))
                                  .arg(FileKind::Image)
                                  .arg(tiff->Size()));
    if (!oldFile.Mark(oldName))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 could not be replaced.").arg(oldName));
    // The new name on disk before the commit names it, also where no old file was marked.
    SyncDataFolderNames();
    oldFile.Commit(transaction);
    return StoredDataFilePath(newName);
}
