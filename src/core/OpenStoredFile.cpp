/*
 * Opens a stored file either in the modal viewer or through the desktop shell. The path is settled
 * first, then IsOpenWithViewer picks the route; a DbError thrown by that choice is reported here
 * and ends the request. The viewer takes the name as it was passed in, together with fullPath,
 * while the shell takes the resolved path.
 */
#include "OpenStoredFile.h"

#include "DialogServices.h"
#include "Lookups.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/Shell.h"
#include "viewer/frmDocView.h"

#include <QFileInfo>
#include <QToolBar>
#include <QUrl>

namespace {

QString ExistingFile(const QString &path)
{
    // A folder fails this test just as a missing path does.
    if (QFileInfo(path).isFile())
        return path;
    MsgBox(QStringLiteral("The document's file is missing from the data folder."), MsgIcon::Information);
    return QString();
}

}  // namespace

// An empty name gives an empty path silently; an absent file gives one too, but after the message.
QString ExistingDataFile(const QString &file)
{
    return file.isEmpty() ? QString() : ExistingFile(DataFolder() + file);
}

void OpenStoredFile(const QString &file, bool fullPath, OpenedFrom from, bool viewerToolbar)
{
    if (file.isEmpty())
        return;
    // A command names a stored document, whose absence the user must hear of; a thumbnail
    // shows what it could read and reports its own failure below.
    const QString path = from == OpenedFrom::Command ? ExistingFile(fullPath ? file : DataFolder() + file)
                                                     : (fullPath ? file : DataFolder() + file);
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
        TheShell().OpenUrl(QUrl::fromLocalFile(path));
        return;
    }
    frmDocView viewer(MainWindowWidget());
    if (viewer.LoadImage(file, fullPath)) {
        viewer.tbarView->setVisible(viewerToolbar);
        viewer.exec();
    }
    else if (from == OpenedFrom::Thumbnail)
        MsgBox(QStringLiteral("Failed to display the image."), MsgIcon::Critical);
}
