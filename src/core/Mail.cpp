#include "Mail.h"

#include "Database.h"
#include "datafolder/FileCopy.h"
#include "Text.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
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
    return grouped ? GroupedDigits(qint64(kilobytes)) : QString::number(qint64(kilobytes));
}

QString Summary(qint64 count, qint64 totalBytes, bool grouped)
{
    return QStringLiteral("# Of Files: %1, Total File size: ").arg(count) + Kilobytes(totalBytes, grouped) +
           QStringLiteral(" KB");
}

QString MailFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vobix/mail");
}

// A mail client's command line is built from the attachments' paths: xdg-email hands
// Thunderbird one -compose string of key='value' fields joined by commas, and others a
// mailto address. A title may bring none of that syntax, nor a control character.
QString WithoutMailSyntax(QString name)
{
    static const QString syntax = QStringLiteral("'\"`\\,=;&|$<>?#%");
    for (QChar &c : name) {
        const QChar::Category category = c.category();
        if (syntax.contains(c) || category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            c = u'_';
    }
    return name;
}

void RemoveOldMailings(const QString &folder)
{
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo &mailing : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (mailing.lastModified() < dayAgo)
            QDir(mailing.filePath()).removeRecursively();
}
}

MailSummary SummaryOfFiles(int count, qint64 totalBytes)
{
    return {Summary(count, totalBytes, false), QStringLiteral(" \r\n") + SummaryLine(count, totalBytes)};
}

QString SummaryLine(qint64 count, qint64 totalBytes) { return Summary(count, totalBytes, true); }

void HandMailToClient(const QString &subject, const QString &note, const QStringList &attachments)
{
    QStringList arguments{QStringLiteral("--subject"), subject, QStringLiteral("--body"), note};
    for (const QString &file : attachments)
        arguments << QStringLiteral("--attach") << file;
    TheShell().StartProgram(QStringLiteral("xdg-email"), arguments, [] {
        MsgBox(QStringLiteral("No mail program is set up on this computer."), MsgIcon::Exclamation);
    });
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
    try {
        return MailAttachmentCopies({{file, title}}).value(0);
    } catch (const DbError &) {
        return {};
    }
}

QStringList MailAttachmentCopies(const QList<QPair<QString, QString>> &filesAndTitles)
{
    const QString folder = MailFolder();
    RemoveOldMailings(folder);
    if (!QDir().mkpath(folder))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 could not be made.").arg(folder));
    QTemporaryDir mailing(folder + QStringLiteral("/XXXXXX"));
    if (!mailing.isValid())
        throw DbError(ErrorNumber::FileIo, mailing.errorString());
    QStringList copies;
    QHash<QString, qint64> triedNames;
    for (const auto &[file, title] : filesAndTitles) {
        const CopyName name = CopyNameFor(title, file);
        copies << CopyUnderFreeName(file, mailing.path(), WithoutMailSyntax(name.stem),
                                    WithoutMailSyntax(name.extension), &triedNames);
    }
    // The client reads the copies after the hand-over; the next mailings clear them.
    mailing.setAutoRemove(false);
    return copies;
}
