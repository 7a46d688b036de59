#include "ScanFiling.h"

#include "core/Database.h"
#include "core/datafolder/DataFileReplacement.h"
#include "core/datafolder/DataFiles.h"
#include "core/Documents.h"
#include "core/datafolder/FileCopy.h"
#include "core/Identifiers.h"
#include "core/datafolder/IncomingDataFile.h"
#include "core/ReportedError.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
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
// A failed image write as the scan's failure: the system's reason where it gave one (a full
// disk), else `otherwise`.
ScanWriteError ScanWriteFailure(const ImageWriteResult &written, const QString &otherwise)
{
    return ScanWriteError(written.error, written.reason.isEmpty() ? otherwise : written.reason);
}

// Writes the pages, in the format `extension` names, into a staged file before any number is
// taken. Throws ScanWriteError.
std::unique_ptr<StagedFile> StageScanFile(const std::vector<QImage> &pages, const QString &extension,
                                          const ImageSaveSettings &settings)
{
    ImageWriteResult written;
    std::unique_ptr<StagedFile> staged;
    try {
        staged = StagedFile::Write(extension, [&](const QString &path) {
            written = WriteImageFile(path, pages, FormatOfExtension(extension), settings);
            return written.ok();
        });
    } catch (const DbError &stagingFailed) {
        throw ScanWriteError(stagingFailed.number, stagingFailed.description);
    }
    if (!staged)
        throw ScanWriteFailure(written, QStringLiteral("The scanned image could not be written."));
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
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        held.seqNum = NextSeqNum();
        for (;; ++held.seqNum) {
            held.fileName = HeldFileName(held.seqNum, extension);
            try {
                file->GiveName(held.fileName, transaction);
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
        transaction.Commit();
    } catch (const NoNewNumber &failure) {
        ReportNoNewSeqNum(failure);
        throw ReportedError("no new sequence number");
    }
    return held;
}

QString FileScannedDocument(const std::vector<QImage> &pages, const QString &extension, const ImageSaveSettings &settings,
                            const QString &folderId, const DocumentProperties &properties)
{
    return FileNewDocument(*CopyScanIn(*StageScanFile(pages, extension, settings)), extension, folderId, properties,
                           FileKind::Image);
}

namespace {
// The file steps of a scan's page, their failures told as the scan's.
template <typename Step>
auto AsScanWrite(const Step &step)
{
    try {
        return step();
    } catch (const ScanWriteError &) {
        throw;
    } catch (const DbError &failure) {
        throw ScanWriteError(failure.number, failure.description);
    }
}

void SetFileSize(Connection &connection, const FiledScan &scan, qint64 bytes)
{
    const QString size = SqlValue(bytes, SqlKind::Number);
    if (scan.documentId.isEmpty()) {
        connection.Execute(QStringLiteral("Update OnHold Set FileSize=") + size +
                           QStringLiteral(" where SeqNum=") + QString::number(scan.seqNum));
    } else {
        // A document the other program put in the recycle bin meanwhile: its copy there too.
        const QString where = QStringLiteral(" where DocumentID=") + SqlValue(scan.documentId, SqlKind::Text);
        connection.Execute(QStringLiteral("Update DelDoc Set FileSize=") + size + where);
        connection.Execute(QStringLiteral("Update Document Set FileSize=") + size + where);
    }
    // A file whose row has gone does not grow any more.
    if (connection.RowsAffected() != 1)
        throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("The scan's row is gone."));
}
}

void AppendPageToScan(const FiledScan &scan, const QImage &page, const ImageSaveSettings &settings)
{
    // A file gone since its first page is not made anew for the rest.
    if (!QFileInfo::exists(DataFolder() + scan.fileName))
        throw ScanWriteError(ErrorNumber::FileNotFound, QStringLiteral("The scan's file is gone."));
    const auto withPage = AsScanWrite([&] {
        // The earlier pages are copied as they are, in the kernel where the file system
        // can, not decoded and encoded again.
        return std::make_unique<DataFileReplacement>(DataFileVersion(scan.fileName), [&](const QString &path) {
            CopyToNewFile(DataFolder() + scan.fileName, path);
        });
    });
    const qint64 size = AsScanWrite([&] {
        if (const ImageWriteResult appended = AppendTiffPage(withPage->Path(), page, settings); !appended.ok())
            throw ScanWriteFailure(appended, QStringLiteral("The scanned page could not be added."));
        return withPage->Synced();
    });
    Transaction transaction(gcnDB, Transaction::Durability::Durable);
    withPage->PutInPlace(transaction);
    SetFileSize(transaction.Database(), scan, size);
    transaction.Commit();
}
