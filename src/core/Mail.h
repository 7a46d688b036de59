#pragma once

#include <QString>
#include <QStringList>

// The summary of a mail's attachments, shared by every mail the program sends.
struct MailSummary {
    QString subject;
    QString note;
};
MailSummary SummaryOfFiles(int count, qint64 totalBytes);
// The one-line summary of a list of files: "# Of Files: n, Total File size: k KB", the
// kilobytes rounded and grouped in thousands, no digit at all below one half.
QString SummaryLine(qint64 count, qint64 totalBytes);

// Hands one message to the user's mail client (xdg-email), the recipient left to the user,
// and returns at once. When no mail client takes it, the user is told so then, however late.
void HandMailToClient(const QString &subject, const QString &note, const QStringList &attachments);

// The name a reader knows a stored file by: the name of the document or held item whose
// file it is, or the file's own name when no row names it.
QString StoredFileTitle(const QString &dataFileName);

// A copy of `file` to attach, named `title` with the file's extension as CopyNameFor gives
// them (any character a mail client's command line reads as syntax, such as quotes, commas
// and '=', made "_"), in the user's cache folder (a mail client may hold an attachment long
// after the hand-over, and the data folder's own file must stay the program's). Each
// mailing gets a folder of its own; those older than a day go at the next mailing. Empty
// when no copy could be made.
QString MailAttachmentCopy(const QString &file, const QString &title);

// The same for one message of several files, each given with its title: one folder for the
// mailing, a title met twice taking "Title (2)". Throws DbError when a copy fails; the
// copies made so far are removed again.
QStringList MailAttachmentCopies(const QList<QPair<QString, QString>> &filesAndTitles);
