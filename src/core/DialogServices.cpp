#include "DialogServices.h"

#include "frmMsg.h"
#include "platform/AppFolder.h"
#include "platform/BoxPlacement.h"
#include "platform/MsgBox.h"
#include "platform/Shell.h"
#include "platform/Twips.h"
#include "platform/WindowOwner.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {
QPointer<QWidget> gMainWindow;
QPointer<QWidget> gToolbar;
QPointer<QWidget> gOwnerWindow;

std::function<std::unique_ptr<frmMsg>()> &MessageWindowFactory()
{
    static std::function<std::unique_ptr<frmMsg>()> factory;
    return factory;
}

std::function<void(const QString &)> &MessageHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}
}

void RegisterMainWindow(QWidget *mainWindow, QWidget *toolbar)
{
    gMainWindow = mainWindow;
    gToolbar = toolbar;
    SetBoxPlacement(&CenterForm);
}

QWidget *MainWindowWidget() { return gMainWindow; }

void RegisterOwnerWindow(QWidget *ownerWindow)
{
    gOwnerWindow = ownerWindow;
    SetBoxPlacement(&CenterForm);
}

void SetMessageWindowFactory(std::function<std::unique_ptr<frmMsg>()> factory)
{
    MessageWindowFactory() = std::move(factory);
}

void ShowMessage(const QString &text)
{
    if (MessageHook()) {
        MessageHook()(text);
        return;
    }
    // Owned by the active window, so the window it stands on stays in front: the main
    // window does not come up over the viewer while the viewer's notice shows.
    std::unique_ptr<frmMsg> window =
        MessageWindowFactory() ? MessageWindowFactory()() : std::make_unique<frmMsg>(OwnerOfNewWindow());
    window->lblMsg->setText(text);
    window->exec();
}

void SetMessageWindowHook(std::function<void(const QString &)> hook) { MessageHook() = std::move(hook); }

QString HelpFilePath() { return AppFolder() + QStringLiteral("/vobix.html"); }

QString HelpTopicPath(int helpContextId) { return AppFolder() + QStringLiteral("/vobix-%1.html").arg(helpContextId); }

void ShowHelp(int helpContextId)
{
    // The desktop's opener drops the #fragment of a file address, so each topic has a page
    // of its own that leads to its section; an id without a topic opens the help's start.
    const QString topic = HelpTopicPath(helpContextId);
    OpenHelpPage(QFileInfo(topic).isFile() ? topic : HelpFilePath());
}

void OpenHelpPage(const QString &page)
{
    TheShell().OpenUrl(QUrl::fromLocalFile(page), [page] {
        MsgBox(QStringLiteral("The help page %1 could not be opened: the desktop has no web browser for it.")
                   .arg(QDir::toNativeSeparators(page)),
               MsgIcon::Exclamation);
    });
}

WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }

void CentreInRect(QWidget *window, const QRect &area)
{
    const QSize own = window->frameGeometry().size();
    window->move(area.left() + RoundHalfEven((area.width() - own.width()) / 2.0),
                 area.top() + RoundHalfEven((area.height() - own.height()) / 2.0));
}

void CenterForm(QWidget *form)
{
    if (!gMainWindow && gOwnerWindow) {
        CentreInRect(form, gOwnerWindow->frameGeometry());
        return;
    }
    if (!gMainWindow)
        return;
    const QSize main = gMainWindow->frameGeometry().size();
    const QSize own = form->frameGeometry().size();
    const double toolbarHeight = gToolbar ? gToolbar->height() : 0;
    // Placed by the main window's size alone: it stands maximised at the screen's corner.
    const int left = RoundHalfEven((main.width() - own.width()) / 2.0);
    const int top = RoundHalfEven((toolbarHeight + main.height() - own.height()) / 2.0);
    form->move(left, top);
}

void LetPendingMessagesRun() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void CentreOnMainWindow(QWidget *window)
{
    const QWidget *main = MainWindowWidget();
    if (!main)
        return;
    const QRect area = main->geometry();
    window->move(area.left() + (area.width() - window->width()) / 2, area.top() + (area.height() - window->height()) / 2);
}
