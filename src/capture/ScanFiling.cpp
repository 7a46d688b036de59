#include "ScanFiling.h"

#include "core/DataFiles.h"
#include "core/Database.h"
#include "core/Documents.h"
#include "core/FileCopy.h"
#include "core/Identifiers.h"
#include "core/NewDataFile.h"
#include "core/ReportedError.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/DurableFile.h"
#include "platform/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

QString ScanFileExtension(int fileTypePosition, bool multiPageImage)
{
    if (multiPageImage)
        return QStringLiteral(".tif");
    switch (fileTypePosition) {
    case 0: return QStringLiteral(".bmp");
    case 1: return QStringLiteral(".jpg");
    case 2: return QStringLiteral(".tif");
    default: return {};
    }
}

void RemoveScanWorkFiles()
{
    for (const QString &workFile : kScanWorkFiles)
        DeleteDataFile(workFile);
}

QString HeldFileName(int seqNum, const QString &extension) { return u'z' + QString::number(seqNum) + extension; }

namespace {
// Writes the pages, in the format `extension` names, into a staged file before any number is
// taken. Throws ScanWriteError.
std::unique_ptr<StagedFile> StageScanFile(const std::vector<QImage> &pages, const QString &extension,
                                          const ImageSaveSettings &settings)
{
    int error = 0;
    std::unique_ptr<StagedFile> staged;
    try {
        staged = StagedFile::Write(extension, [&](const QString &path) {
            error = WriteImageFile(path, pages, FormatOfExtension(extension), settings);
            return error == 0;
        });
    } catch (const DbError &stagingFailed) {
        throw ScanWriteError(stagingFailed.number, stagingFailed.description);
    }
    if (!staged)
        throw ScanWriteError(error, QStringLiteral("The scanned image could not be written."));
    return staged;
}

std::unique_ptr<IncomingDataFile> CopyScanIn(const StagedFile &staged)
{
    try {
        return staged.CopyIn();
    } catch (const DbError &copyFailed) {
        throw ScanWriteError(copyFailed.number, copyFailed.description);
    }
}
}

HeldImage FileHeldImage(const std::vector<QImage> &pages, const QString &extension, const ImageSaveSettings &settings)
{
    const std::unique_ptr<IncomingDataFile> file = CopyScanIn(*StageScanFile(pages, extension, settings));
    HeldImage held;
    // The bytes on disk before the transaction; inside it only the new name is left to sync.
    SyncDataFolder();
    try {
        Transaction transaction(gcnDB);
        held.seqNum = NextSeqNum();
        for (;; ++held.seqNum) {
            held.fileName = HeldFileName(held.seqNum, extension);
            try {
                file->GiveName(held.fileName);
                break;
            } catch (const DbError &error) {
                // A stray file under the number is kept as it is; the next number is free.
                if (error.number != ErrorNumber::FileExists)
                    throw ScanWriteError(error.number, error.description);
            }
        }
        gcnDB.Execute(QStringLiteral("Insert Into OnHold (SeqNum,Name,FileName,FileType,FileSize) values (") +
                      QString::number(held.seqNum) + u',' +
                      SqlValue(QStringLiteral("Unknown%1").arg(held.seqNum), SqlKind::Text) + u',' +
                      SqlValue(file->FileName(), SqlKind::Text) + u',' + QString::number(FileKind::Image) + u',' +
                      SqlValue(file->Size(), SqlKind::Number) + u')');
        SyncDataFolder();
        transaction.Commit();
    } catch (const NoNewNumber &failure) {
        ReportNoNewSeqNum(failure);
        throw ReportedError("no new sequence number");
    }
    file->Keep();
    return held;
}

QString FileScannedDocument(const std::vector<QImage> &pages, const QString &extension, const ImageSaveSettings &settings,
                            const QString &folderId, const DocumentProperties &properties)
{
    return FileNewDocument(*CopyScanIn(*StageScanFile(pages, extension, settings)), extension, folderId, properties,
                           FileKind::Image);
}

namespace {
const QString kPagePrefix = kTransientPrefix + QStringLiteral("page-");

// Renames a file of the data folder over another.
bool RenameOver(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    // The rename is in place already; the sync only keeps a power cut from undoing it.
    SyncToDisk(DataFolder(), true);
    return true;
}

// The scan's file with its next page, under its page file name until it replaces the file;
// removed again unless it did, or unless the repair is to finish it.
class PageFile {
public:
    explicit PageFile(const QString &fileName)
        : file_(DataFolder() + fileName), path_(DataFolder() + PageFileName(fileName)) {}
    ~PageFile()
    {
        if (!kept_)
            QFile::remove(path_);
    }
    PageFile(const PageFile &) = delete;
    PageFile &operator=(const PageFile &) = delete;

    // Writes the file with `page` added and syncs it; the file itself is not touched. The
    // earlier pages are copied as they are, in the kernel where the file system can, not
    // decoded and encoded again. Returns its size.
    qint64 Write(const QImage &page, const ImageSaveSettings &settings)
    {
        // One that a kill left while its repair could not run yet: this one takes its place.
        QFile::remove(path_);
        try {
            CopyToNewFile(file_, path_);
        } catch (const DbError &copyFailed) {
            throw ScanWriteError(copyFailed.number, copyFailed.description);
        }
        if (const int error = AppendTiffPage(path_, page, settings))
            throw ScanWriteError(error, QStringLiteral("The scanned page could not be added."));
        if (!SyncToDisk(path_))
            throw ScanWriteError(ErrorNumber::FileIo, QStringLiteral("The scanned page could not be written."));
        return QFileInfo(path_).size();
    }

    // Once its row is committed. A rename that fails leaves it to the next start's repair,
    // as a kill here would.
    void ReplaceScanFile()
    {
        kept_ = true;
        if (!RenameOver(path_, file_))
            throw ScanWriteError(ErrorNumber::FileIo, QStringLiteral("The scanned page could not be added."));
    }

private:
    QString file_;
    QString path_;
    bool kept_ = false;
};

void SetFileSize(const FiledScan &scan, qint64 bytes)
{
    const QString size = SqlValue(bytes, SqlKind::Number);
    if (scan.documentId.isEmpty())
        gcnDB.Execute(QStringLiteral("Update OnHold Set FileSize=") + size +
                      QStringLiteral(" where SeqNum=") + QString::number(scan.seqNum));
    else
        gcnDB.Execute(QStringLiteral("Update Document Set FileSize=") + size +
                      QStringLiteral(" where DocumentID=") + SqlValue(scan.documentId, SqlKind::Text));
    // A file whose row has gone does not grow any more.
    if (gcnDB.RowsAffected() != 1)
        throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("The scan's row is gone."));
}

// Whether a row names `fileName` with the size `bytes`; names are compared byte for byte,
// as the file system does.
bool RowNamesSize(Connection &connection, const QString &fileName, qint64 bytes)
{
    return !connection
                .RunPrepared(QStringLiteral("SELECT 1 FROM Document WHERE FileName=? COLLATE BINARY AND FileSize=? "
                                            "UNION ALL SELECT 1 FROM OnHold WHERE FileName=? COLLATE BINARY AND FileSize=?"),
                             {fileName, bytes, fileName, bytes})
                .isNull();
}
}

QString PageFileName(const QString &fileName) { return kPagePrefix + fileName; }

void AppendPageToScan(const FiledScan &scan, const QImage &page, const ImageSaveSettings &settings)
{
    // A file gone since its first page is not made anew for the rest.
    if (!QFileInfo::exists(DataFolder() + scan.fileName))
        throw ScanWriteError(ErrorNumber::FileNotFound, QStringLiteral("The scan's file is gone."));
    PageFile pageFile(scan.fileName);
    const qint64 size = pageFile.Write(page, settings);
    Transaction transaction(gcnDB);
    SetFileSize(scan, size);
    transaction.Commit();
    pageFile.ReplaceScanFile();
}

void RepairInterruptedPages(Connection &connection)
{
    const QString folder = DataFolder();
    const QStringList pageFiles =
        QDir(folder).entryList({kPagePrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &pageName : pageFiles) {
        const QString fileName = pageName.mid(kPagePrefix.size());
        const qint64 size = QFileInfo(folder + pageName).size();
        // A page file as long as the file itself is one whose page had not begun: the file
        // needs nothing from it.
        const bool committed = IsDataFileName(fileName) && QFileInfo(folder + fileName).size() != size &&
                               RowNamesSize(connection, fileName, size);
        // A rename that fails leaves the page file for the next start.
        if (committed)
            RenameOver(folder + pageName, folder + fileName);
        else
            QFile::remove(folder + pageName);
    }
}
