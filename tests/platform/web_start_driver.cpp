// Starts the web engine as the programs do and loads an empty page into a browser view, so
// that a test can read what the start printed to the standard error. Exits 0 once the page
// has loaded, 1 when it failed to.
#include "core/Application.h"
#include "platform/WebEngineStart.h"

#include <QUrl>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    PrepareWebEngine();
    Application app(argc, argv);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [](bool loaded) { Application::exit(loaded ? 0 : 1); });
    view.load(QUrl(QStringLiteral("about:blank")));
    return Application::exec();
}
