#include "ViewerSave.h"

#include "core/Database.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/ImageFiles.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr int kJpegQuality = 90;
}

int SavePages(const QString &path, const QByteArray &format, const std::vector<QImage> &pages)
{
    if (!CanWriteFormat(format))
        return ImageError::InvalidFormat;
    std::vector<QImage> stored;
    stored.reserve(pages.size());
    for (const QImage &page : pages)
        stored.push_back(WithLeastDepth(page));
    return WriteImageFile(path, stored, format, {TiffCompression::Group3, kJpegQuality});
}

void RecordFileSize(const QString &path)
{
    const QFileInfo file(path);
    if (file.absoluteDir() != QDir(DataFolder()))
        return;
    const QString size = QString::number(file.size());
    const QString name = SqlValue(file.fileName(), SqlKind::Text);
    try {
        gcnDB.Execute(QStringLiteral("UPDATE Document SET FileSize=") + size + QStringLiteral(" WHERE FileName=") + name);
        gcnDB.Execute(QStringLiteral("UPDATE OnHold SET FileSize=") + size + QStringLiteral(" WHERE FileName=") + name);
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to record the file's new size."));
    }
}
