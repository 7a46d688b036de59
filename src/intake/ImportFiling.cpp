#include "ImportFiling.h"

#include "core/DataFiles.h"
#include "core/Database.h"
#include "core/Documents.h"
#include "core/Identifiers.h"
#include "core/Lookups.h"
#include "core/ReportedError.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/Transaction.h"

#include <QDate>
#include <QFileInfo>

namespace {
// The text after the last ".", or nothing when there is no ".".
QString Extension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}
}

int FileKindOf(const QString &name)
{
    const QString kind = (name.contains(u'.') ? Extension(name) : name).toUpper();
    for (const char *image : {"TIF", "TIFF", "BMP", "ICO", "GIF", "JPG"})
        if (kind == QLatin1String(image))
            return FileKind::Image;
    if (kind == u"DOC")
        return 2;
    if (kind == u"XLS")
        return 3;
    if (kind == u"HTM" || kind == u"HTML")
        return FileKind::WebPage;
    return 5;
}

QString StoredFileName(const QString &name, const QString &documentId)
{
    if (!name.contains(u'.'))
        return documentId;
    const QString extension = Extension(name);
    return extension.size() <= 4 ? documentId + u'.' + extension : documentId;
}

QString ImportRefusal(const QString &name, const QString &folderKey)
{
    if (!IsValidName(name))
        return QStringLiteral("Failed to import file '") + name +
               QStringLiteral("' since it has one of these characters ~ \\ / : * ? \" < > |");
    if (NameExists(name, folderKey))
        return QStringLiteral("Failed to import file '") + name + QStringLiteral("' since it causes a duplicate entry.");
    return QString();
}

QString ImportFile(const QString &sourcePath, const QString &name, const QString &folderId)
{
    Transaction transaction(gcnDB);
    const QString documentId = GetNewDocumentID();
    const QString fileName = StoredFileName(name, documentId);
    DataFileCopy file(sourcePath, fileName);
    DocumentProperties properties;
    properties.name = name;
    properties.created = QDate::currentDate();
    InsertDocumentRow(documentId, folderId, properties, fileName, FileKindOf(name), QFileInfo(file.Path()).size());
    transaction.Commit();
    file.Keep();
    return documentId;
}

ImportRun ImportFiles(const QString &folder, const QStringList &names, const QString &folderKey,
                      const std::function<void(const QString &documentId, const QString &name)> &filed)
{
    ImportRun run;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString folderId = folderKey.left(folderKey.size() - 1);
    for (const QString &name : names) {
        try {
            if (const QString refusal = ImportRefusal(name, folderKey); !refusal.isEmpty()) {
                MsgBox(refusal, MsgIcon::Information);
                ++run.refused;
                continue;
            }
            run.lastDocumentId = ImportFile(prefix + name, name, folderId);
            ++run.imported;
        } catch (const ReportedError &) {
            // No number: the user has been told once; the run ends as after any other failure.
            run.stopped = true;
            return run;
        } catch (const DbError &error) {
            ReportError(error.number, QStringLiteral("Failed to import the files."));
            run.stopped = true;
            return run;
        }
        if (filed)
            filed(run.lastDocumentId, name);
    }
    return run;
}

QString ImportSummary(const ImportRun &run)
{
    if (run.stopped || run.imported == 0)
        return QString();
    return run.refused == 0 ? QStringLiteral("Successfully imported selected files.")
                            : QStringLiteral("Successfully imported some of the selected files.");
}
