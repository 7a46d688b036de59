/*
 * Writes the browser's page to a staged file first and files it as a document only if that
 * succeeded.
 */
#include "WebPageFiling.h"

#include "core/Database.h"
#include "core/Documents.h"
#include "core/datafolder/IncomingDataFile.h"

QString FileWebPage(WebPageWriter &writer, bool asLink, const QString &folderId, const DocumentProperties &properties)
{
    const QString extension = asLink ? QStringLiteral(".url") : QStringLiteral(".htm");
    const std::unique_ptr<StagedFile> staged = StagedFile::Write(extension, [&](const QString &path) {
        return asLink ? writer.DownLoadFileAsLink(path) : writer.DownLoadFile(path);
    });
    // No staged file means no document number is asked for and no row written.
    if (!staged)
        return {};
    return FileNewDocument(*staged->CopyIn(), extension, folderId, properties, FileKind::WebPage);
}
