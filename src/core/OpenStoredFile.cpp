#include "OpenStoredFile.h"

#include "DialogServices.h"
#include "Lookups.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/Shell.h"
#include "viewer/frmDocView.h"

#include <QUrl>

void OpenStoredFile(const QString &file, bool fullPath, OpenedFrom from)
{
    if (file.isEmpty())
        return;
    const QString path = fullPath ? file : DataFolder() + file;
    bool inViewer = false;
    try {
        inViewer = IsOpenWithViewer(file.right(3));
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to process the user request."));
        return;
    }
    if (!inViewer) {
        TheShell().OpenUrl(QUrl::fromLocalFile(path));
        return;
    }
    frmDocView viewer(MainWindowWidget());
    if (viewer.LoadImage(file, fullPath))
        viewer.exec();
    else if (from == OpenedFrom::Thumbnail)
        MsgBox(QStringLiteral("Failed to display the image."), MsgIcon::Critical);
}
