#pragma once

#include <QString>
#include <QStringList>

// The summary of a mail's attachments, shared by every mail the program sends.
struct MailSummary {
    QString subject;
    QString note;
};
MailSummary SummaryOfFiles(int count, qint64 totalBytes);

// Hands one message to the user's mail client (xdg-email), the recipient left to the user.
// False when no mail client could take it.
bool HandMailToClient(const QString &subject, const QString &note, const QStringList &attachments);
