#include "WebPageFiling.h"

#include "core/Database.h"
#include "core/Documents.h"
#include "core/Identifiers.h"
#include "core/NewDataFile.h"
#include "platform/Transaction.h"

QString FileWebPage(WebPageWriter &writer, bool asLink, const QString &folderId, const DocumentProperties &properties)
{
    const QString extension = asLink ? QStringLiteral(".url") : QStringLiteral(".htm");
    const std::unique_ptr<StagedFile> staged = StagedFile::Write(extension, [&](const QString &path) {
        return asLink ? writer.DownLoadFileAsLink(path) : writer.DownLoadFile(path);
    });
    if (!staged)
        return {};
    Transaction transaction(gcnDB);
    const QString documentId = GetNewDocumentID(extension);
    const QString fileName = documentId + extension;
    const std::unique_ptr<DataFileCopy> file = staged->CopyIn(fileName);
    InsertDocumentRow(documentId, folderId, properties, fileName, FileKind::WebPage, file->Size());
    transaction.Commit();
    file->Keep();
    return documentId;
}
