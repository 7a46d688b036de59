/*
 * Writes, reads and removes the one desktop entry file whose Exec line starts kelpra on a folder.
 * Path and command are worked out afresh on each call, so no state is kept between calls. The
 * command passes through two layers of escaping, first for the quoted argument and then for the
 * stored value. Reading back undoes neither, so a value found can be compared directly with what
 * FolderMenuCommand builds.
 */
#include "FolderMenuEntry.h"

#include "platform/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
const QString kExecKey = QStringLiteral("Exec=");

QString ApplicationsFolder()
{
    // The XDG base directory rules ignore a relative XDG_DATA_HOME.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.isEmpty() && QDir::isAbsolutePath(dataHome))
        return dataHome + QStringLiteral("/applications");
    return QDir::homePath() + QStringLiteral("/.local/share/applications");
}

// One argument of an Exec line: quoted, with the characters that quoting leaves special
// escaped, and a literal percent sign doubled so it is no field code.
QString QuotedExecArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return u'"' + quoted.replace(u'%', QStringLiteral("%%")) + u'"';
}

// A string value of a desktop entry keeps backslashes and line breaks as escapes.
QString EscapedValue(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else
            escaped += c;
    }
    return escaped;
}
}

QString FolderMenuEntryPath() { return ApplicationsFolder() + QStringLiteral("/vobix-kelpra.desktop"); }

QString FolderMenuCommand()
{
    // Quoting comes first and the value escape last: a folder /a$b becomes "/a\$b/kelpra" and is
    // stored as "/a\\$b/kelpra". The %f is joined after quoting, so its percent sign is not
    // doubled and stays a field code.
    return EscapedValue(QuotedExecArgument(AppFolder() + QStringLiteral("/kelpra")) + QStringLiteral(" %f"));
}

std::optional<QString> FindFolderMenuEntry()
{
    QFile file(FolderMenuEntryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // The first line that begins with the key wins, whatever group it stands in; TryExec= does
        // not match.
        if (line.startsWith(kExecKey))
            return line.mid(kExecKey.size());
    }
    return std::nullopt;
}

bool WriteFolderMenuEntry()
{
    if (!QDir().mkpath(ApplicationsFolder()))
        return false;
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Vobix\n") +
                          kExecKey + FolderMenuCommand() +
                          QStringLiteral("\n"
                                         "MimeType=inode/directory;\n"
                                         "NoDisplay=true\n");
    QSaveFile file(FolderMenuEntryPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry.toUtf8());
    // Until commit the old entry stays in place. A failed write makes commit return false, so
    // write is not checked on its own.
    return file.commit();
}

bool RemoveFolderMenuEntry()
{
    const QString path = FolderMenuEntryPath();
    return !QFile::exists(path) || QFile::remove(path);
}
