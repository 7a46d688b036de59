#include "WebPageFiling.h"

#include "core/Database.h"
#include "core/Documents.h"
#include "core/Identifiers.h"
#include "core/NewDataFile.h"
#include "platform/Transaction.h"

#include <QFileInfo>

QString FileWebPage(WebPageWriter &writer, bool asLink, const QString &folderId, const DocumentProperties &properties)
{
    Transaction transaction(gcnDB);
    const QString documentId = GetNewDocumentID();
    const QString fileName = documentId + (asLink ? QStringLiteral(".url") : QStringLiteral(".htm"));
    const std::unique_ptr<DataFileCopy> file = WriteNewDataFile(fileName, [&](const QString &staged) {
        return asLink ? writer.DownLoadFileAsLink(staged) : writer.DownLoadFile(staged);
    });
    if (!file)
        return {};
    InsertDocumentRow(documentId, folderId, properties, fileName, FileKind::WebPage, QFileInfo(file->Path()).size());
    transaction.Commit();
    file->Keep();
    return documentId;
}
