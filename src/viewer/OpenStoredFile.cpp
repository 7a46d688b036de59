#include "OpenStoredFile.h"

#include "core/datafolder/DataFiles.h"
#include "core/DialogServices.h"
#include "core/Lookups.h"
#include "frmDocView.h"
#include "platform/DbError.h"
#include "platform/FilesByBytes.h"
#include "platform/MsgBox.h"
#include "platform/Shell.h"

#include <QFile>
#include <QToolBar>
#include <QUrl>

namespace {

QString ExistingFile(const QString &path)
{
    if (IsPlainFile(path))
        return path;
    MsgBox(QStringLiteral("The document's file is missing from the data folder."), MsgIcon::Information);
    return QString();
}

bool IsLinkFile(const QString &path) { return path.endsWith(QStringLiteral(".url"), Qt::CaseInsensitive); }

// The address of a link file's first "URL=" line; empty when that line holds no absolute
// address or is not read whole.
QUrl LinkAddress(const QString &path)
{
    QFile file(path);
    // A link file is two short lines; a longer file is not read whole.
    constexpr qint64 kMostRead = 64 * 1024;
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.read(kMostRead).split('\n');
    // A line cut off by the read could name another address than the file holds.
    if (!file.atEnd())
        lines.removeLast();
    for (const QByteArray &line : lines) {
        const QByteArray entry = line.trimmed();
        if (entry.left(4).toUpper() != "URL=")
            continue;
        // Blanks around the address are the writer's layout, not part of it.
        const QUrl address(QString::fromUtf8(entry.mid(4).trimmed()), QUrl::StrictMode);
        return address.isValid() && !address.isRelative() ? address : QUrl();
    }
    return {};
}

// Only these go to the desktop: any other scheme starts whatever handler the desktop has
// for it (a local file, a network share, a custom protocol), which a link file must not.
bool IsWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme();
    return (scheme == u"http" || scheme == u"https") && !address.host().isEmpty();
}

void HandOver(const QUrl &url, const QString &named)
{
    TheShell().OpenUrl(url, [named] {
        MsgBox(QStringLiteral("No program on this computer could open %1.").arg(named), MsgIcon::Exclamation);
    });
}

// A link file opens only the web address it holds. The file itself never goes to the
// desktop, whose handler for it would follow whatever address it holds.
void OpenLinkAddress(const QString &path)
{
    const QUrl address = LinkAddress(path);
    if (IsWebAddress(address))
        HandOver(address, address.toDisplayString());
    else
        MsgBox(QStringLiteral("Only web addresses (http, https) can be opened."), MsgIcon::Exclamation);
}

// The desktop's program for the file, or for a link file its address in the browser.
void OpenOutsideTheViewer(const QString &path)
{
    if (IsLinkFile(path))
        OpenLinkAddress(path);
    else
        HandOver(QUrl::fromLocalFile(path), path);
}

}  // namespace

QString ExistingDataFile(const QString &file)
{
    return file.isEmpty() ? QString() : ExistingFile(StoredDataFilePath(file));
}

void OpenStoredFile(const QString &file, bool fullPath, OpenedFrom from, bool viewerToolbar)
{
    if (file.isEmpty())
        return;
    // A command names a stored document, whose absence the user must hear of; a thumbnail
    // shows what it could read and reports its own failure below.
    // A stored name that is no data file's is as missing as a file that has gone.
    const QString full = fullPath ? file : StoredDataFilePath(file);
    const QString path = from == OpenedFrom::Command || full.isEmpty() ? ExistingFile(full) : full;
    if (path.isEmpty())
        return;
    bool inViewer = false;
    try {
        inViewer = IsOpenWithViewer(file);
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to process the user request."));
        return;
    }
    if (!inViewer) {
        // The desktop has no program for a link file itself: its address opens in the browser.
        OpenOutsideTheViewer(path);
        return;
    }
    frmDocView viewer(MainWindowWidget());
    if (viewer.LoadImage(path, true)) {
        viewer.tbarView->setVisible(viewerToolbar);
        viewer.exec();
    }
    else if (from == OpenedFrom::Thumbnail)
        MsgBox(QStringLiteral("Failed to display the image."), MsgIcon::Critical);
}
