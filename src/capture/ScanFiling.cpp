#include "ScanFiling.h"

#include "core/DataFiles.h"
#include "core/Database.h"
#include "core/Identifiers.h"
#include "platform/DbError.h"
#include "platform/Transaction.h"

#include <QFileInfo>
#include <QTemporaryDir>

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
    // Written whole outside the data folder first, so a crash leaves nothing half-made in
    // it; then copied in by the one copy that never replaces a file.
    QTemporaryDir staging;
    if (!staging.isValid())
        throw DbError(ErrorNumber::FileIo, staging.errorString());
    const QString staged = staging.filePath(name);
    const int error = WriteImageFile(staged, pages, FormatOfExtension(name), settings);
    if (error != 0)
        throw DbError(error, QStringLiteral("The scanned image could not be written."));
    return std::make_unique<DataFileCopy>(staged, name);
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
                  u',' + SqlValue(held.fileName, SqlKind::Text) + QStringLiteral(",1,") + SqlValue(size, SqlKind::Number) + u')');
    transaction.Commit();
    file->Keep();
    return held;
}
