#include "Mail.h"

#include "platform/Shell.h"

#include <QLocale>

#include <cmath>

namespace {
// Whole kilobytes as the summary shows them: rounded, and no digit at all below one half.
QString Kilobytes(qint64 bytes, bool grouped)
{
    const double kilobytes = std::round(bytes / 1024.0);
    if (kilobytes < 1)
        return QString();
    return grouped ? QLocale(QLocale::English).toString(qint64(kilobytes)) : QString::number(qint64(kilobytes));
}
}

MailSummary SummaryOfFiles(int count, qint64 totalBytes)
{
    const QString files = QStringLiteral("# Of Files: %1, Total File size: ").arg(count);
    return {files + Kilobytes(totalBytes, false) + QStringLiteral(" KB"),
            QStringLiteral(" \r\n") + files + Kilobytes(totalBytes, true) + QStringLiteral(" KB")};
}

bool HandMailToClient(const QString &subject, const QString &note, const QStringList &attachments)
{
    QStringList arguments{QStringLiteral("--subject"), subject, QStringLiteral("--body"), note};
    for (const QString &file : attachments)
        arguments << QStringLiteral("--attach") << file;
    return TheShell().StartProgram(QStringLiteral("xdg-email"), arguments);
}
