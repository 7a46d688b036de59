#include "ViewerSave.h"

#include "core/Database.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/ImageControl.h"
#include "platform/ImageFiles.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr int kJpegQuality = 90;
}

int SavePages(const QString &path, const QByteArray &format, ImageControl &view)
{
    if (!CanWriteFormat(format) || !view.Pages())
        return ImageError::InvalidFormat;
    std::map<int, QImage> changed;
    for (const auto &[index, page] : view.ChangedPages())
        changed.emplace(index, WithLeastDepth(page));
    return WriteImagePages(path, *view.Pages(), changed, format, {TiffCompression::Group3, kJpegQuality});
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
