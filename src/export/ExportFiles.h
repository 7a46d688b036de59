#pragma once

#include <QDate>
#include <QString>

// What the export does with the listed documents' files: copies on disk, or a mail.

// The statement that reads the list for a copy or a mail: one for the whole list, each row
// joined to its live document by the ID at the end of its SelectedID (the digits after the
// last "~"); no document where it is no longer live.
QString ListedFilesStatement();

// The dated folder a structured export goes into: "Vobix-" and the date as mmddyyyy.
QString DatedExportFolder(const QString &diskPath, const QDate &today);

// Copies the file of every listed document, in the list's order, into `diskPath`, or with
// `saveStructure` into the dated folder below it and the row's cabinet, drawer and folder
// names; each copy is named the document's name and its stored file's extension, which a
// name ending with it already does not take twice (CopyNameFor). Every path part is made
// safe and every copy lands inside `diskPath`; a name taken already is never replaced: the
// copy goes under the first free "Name (n)" instead. Throws DbError at
// the first failure (a listed document no longer live, a missing file, a failed copy); the
// copies made before it stay.
void CopyExportListToDisk(const QString &diskPath, bool saveStructure, const QDate &today);

// Hands every listed document's file to the mail client as an attachment of one message,
// each a copy named the document's name and its stored file's extension; the subject and
// the body are the list's summary; a client that does not take it is told as
// HandMailToClient tells it. Throws DbError when a listed document is no longer live or a
// copy fails.
void MailExportListFiles(qint64 fileCount, qint64 fileSize);
