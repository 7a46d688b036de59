#pragma once

#include "platform/DbError.h"
#include "platform/ImageFiles.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

struct DocumentProperties;

// Where scanned images go in the data folder, without a window.

// The extension a scan is stored under: ".tif" for the pages of a multi-page scan, else by
// the file-type list (0 ".bmp", 1 ".jpg", 2 ".tif"); empty when the list has no selection.
QString ScanFileExtension(int fileTypePosition, bool multiPageImage);

// The work files of a multi-page scan in the data folder: the first collects its pages,
// the second is only cleared with it. No row ever names them.
inline const QString kScanWorkFiles[2] = {QStringLiteral("zmulti1.tif"), QStringLiteral("zmulti2.tif")};

// Removes the work files: before a multi-page scan, and at start, where a killed scan
// left them.
void RemoveScanWorkFiles();

// The one naming rule of held files: "z", the sequence number in decimal, the extension.
QString HeldFileName(int seqNum, const QString &extension);

// The scanned image could not be written into the data folder.
struct ScanWriteError : DbError {
    using DbError::DbError;
};

struct HeldImage {
    int seqNum = 0;
    QString fileName;
};

// Keeps scanned pages in the holding area: the new sequence number, the held file (created
// new; a number whose file is already there is passed over) and the OnHold row, in one
// transaction. On any failure nothing is left behind: no row, no file of its own. Throws
// DbError, or ReportedError when the sequence number failed (already reported).
HeldImage FileHeldImage(const std::vector<QImage> &pages, const QString &extension, const ImageSaveSettings &settings);

// Files scanned pages as a new document of the folder: the new number, the document file
// (the number and the extension, created new) and its Document row with every property, in
// one transaction. On any failure nothing is left behind. Returns the DocumentID. Throws
// ScanWriteError, DbError for the row, or ReportedError when the number failed (already
// reported).
QString FileScannedDocument(const std::vector<QImage> &pages, const QString &extension, const ImageSaveSettings &settings,
                            const QString &folderId, const DocumentProperties &properties);

// The item that the first page of a multi-page scan became: a document or a held item.
struct FiledScan {
    QString documentId;  // empty for a held item
    int seqNum = 0;      // 0 for a document
    QString fileName;
};

// Adds a later page of the scan at the end of its file, and its row's FileSize follows. The
// file with the page added is written whole beside it as a DataFileReplacement and synced;
// one short durable transaction puts it in the file's place and gives the row its size. A
// failure (a full disk, a refused row, a file that cannot be replaced) leaves the file and
// its row as they were; a kill leaves what the data folder's repair puts right. Throws
// ScanWriteError, or DbError for the row and for a file that another program changed since
// the page began.
void AppendPageToScan(const FiledScan &scan, const QImage &page, const ImageSaveSettings &settings);
