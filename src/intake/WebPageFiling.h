#pragma once

#include <QString>

struct DocumentProperties;

// The browser window's two ways of writing the page it shows into a file.
class WebPageWriter {
public:
    virtual ~WebPageWriter() = default;
    // The page at the browser's address, fetched again into `file`.
    virtual bool DownLoadFile(const QString &file) = 0;
    // A link file for the browser's address.
    virtual bool DownLoadFileAsLink(const QString &file) = 0;
    // Whether the last write failed because the user gave it up: no failure to report.
    virtual bool GivenUpByUser() const { return false; }
};

// Files the browser's page as a new document of the folder: a link file (".url") or the
// page itself (".htm"), named by the new number and created new, with its Document row
// holding every property (file kind 4), in one transaction. Returns the DocumentID, or an
// empty text when the writer failed; then, as on any failure, nothing is left behind, a
// partly written file included. Throws DbError, or ReportedError when the number failed.
QString FileWebPage(WebPageWriter &writer, bool asLink, const QString &folderId, const DocumentProperties &properties);
