#include "Mail.h"

#include "Database.h"
#include "platform/DbError.h"
#include "platform/Shell.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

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

QString MailFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vobix/mail");
}

void RemoveOldMailings(const QString &folder)
{
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo &mailing : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (mailing.lastModified() < dayAgo)
            QDir(mailing.filePath()).removeRecursively();
}

// A title as a file name: no folder separators or control characters, never empty.
QString AsFileName(QString title, const QString &fallback)
{
    for (QChar &c : title)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    title = title.trimmed();
    return title.isEmpty() || title == u"." || title == u".." ? fallback : title;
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

QString StoredFileTitle(const QString &dataFileName)
{
    try {
        const QString literal = SqlValue(dataFileName, SqlKind::Text);
        QString title = FirstValue(QStringLiteral("select Name from Document where FileName=") + literal);
        if (title.isEmpty())
            title = FirstValue(QStringLiteral("select Name from OnHold where FileName=") + literal);
        return title.isEmpty() ? dataFileName : title;
    } catch (const DbError &) {
        // The mail goes out all the same, under the file's own name.
        return dataFileName;
    }
}

QString MailAttachmentCopy(const QString &file, const QString &title)
{
    const QString folder = MailFolder();
    RemoveOldMailings(folder);
    if (!QDir().mkpath(folder))
        return {};
    QTemporaryDir mailing(folder + QStringLiteral("/XXXXXX"));
    if (!mailing.isValid())
        return {};
    const QFileInfo source(file);
    const QString suffix = source.suffix().isEmpty() ? QString() : u'.' + source.suffix();
    const QString copy = mailing.filePath(AsFileName(title, source.completeBaseName()) + suffix);
    if (!QFile::copy(file, copy))
        return {};
    mailing.setAutoRemove(false);
    return copy;
}
