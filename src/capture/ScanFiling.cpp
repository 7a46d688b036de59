#include "ScanFiling.h"

#include "core/DataFiles.h"
#include "core/Database.h"
#include "core/Documents.h"
#include "core/Identifiers.h"
#include "core/NewDataFile.h"
#include "core/ReportedError.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/Transaction.h"

#include <QFileInfo>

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

void AppendPageToScan(const FiledScan &scan, const QImage &page, const ImageSaveSettings &settings)
{
    const QString path = DataFolder() + scan.fileName;
    // A file gone since its first page is not made anew for the rest.
    if (!QFileInfo::exists(path))
        throw ScanWriteError(ErrorNumber::FileNotFound, QStringLiteral("The scan's file is gone."));
    if (const int error = AppendTiffPage(path, page, settings))
        throw ScanWriteError(error, QStringLiteral("The scanned page could not be added."));
}

void RecordFinalFileSize(const FiledScan &scan)
{
    const QString size = SqlValue(QFileInfo(DataFolder() + scan.fileName).size(), SqlKind::Number);
    if (scan.documentId.isEmpty())
        gcnDB.Execute(QStringLiteral("Update OnHold Set FileSize=") + size +
                      QStringLiteral(" where SeqNum=") + QString::number(scan.seqNum));
    else
        gcnDB.Execute(QStringLiteral("Update Document Set FileSize=") + size +
                      QStringLiteral(" where DocumentID=") + SqlValue(scan.documentId, SqlKind::Text));
}
