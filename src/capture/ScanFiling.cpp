#include "ScanFiling.h"

#include "core/DataFiles.h"
#include "core/Database.h"
#include "core/Documents.h"
#include "core/Identifiers.h"
#include "core/NewDataFile.h"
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

std::unique_ptr<DataFileCopy> WriteScanFile(const std::vector<QImage> &pages, const QString &name,
                                            const ImageSaveSettings &settings)
{
    int error = 0;
    std::unique_ptr<DataFileCopy> file;
    try {
        file = WriteNewDataFile(name, [&](const QString &staged) {
            error = WriteImageFile(staged, pages, FormatOfExtension(name), settings);
            return error == 0;
        });
    } catch (const DbError &copyFailed) {
        throw ScanWriteError(copyFailed.number, copyFailed.description);
    }
    if (!file)
        throw ScanWriteError(error, QStringLiteral("The scanned image could not be written."));
    return file;
}

HeldImage FileHeldImage(const std::vector<QImage> &pages, const QString &extension, const ImageSaveSettings &settings)
{
    Transaction transaction(gcnDB);
    HeldImage held;
    held.seqNum = GetNewSeqNum();
    std::unique_ptr<DataFileCopy> file;
    for (;; ++held.seqNum) {
        held.fileName = HeldFileName(held.seqNum, extension);
        try {
            file = WriteScanFile(pages, held.fileName, settings);
            break;
        } catch (const DbError &error) {
            // A stray file under the number is kept as it is; the next number is free.
            if (error.number != ErrorNumber::FileExists)
                throw;
        }
    }
    const qint64 size = QFileInfo(file->Path()).size();
    gcnDB.Execute(QStringLiteral("Insert Into OnHold (SeqNum,Name,FileName,FileType,FileSize) values (") +
                  QString::number(held.seqNum) + u',' + SqlValue(QStringLiteral("Unknown%1").arg(held.seqNum), SqlKind::Text) +
                  u',' + SqlValue(held.fileName, SqlKind::Text) + u',' + QString::number(FileKind::Image) + u',' +
                  SqlValue(size, SqlKind::Number) + u')');
    transaction.Commit();
    file->Keep();
    return held;
}

QString FileScannedDocument(const std::vector<QImage> &pages, const QString &extension, const ImageSaveSettings &settings,
                            const QString &folderId, const DocumentProperties &properties)
{
    Transaction transaction(gcnDB);
    const QString documentId = GetNewDocumentID();
    const QString fileName = documentId + extension;
    const std::unique_ptr<DataFileCopy> file = WriteScanFile(pages, fileName, settings);
    InsertDocumentRow(documentId, folderId, properties, fileName, FileKind::Image, QFileInfo(file->Path()).size());
    transaction.Commit();
    file->Keep();
    return documentId;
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
