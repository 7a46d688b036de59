#pragma once

// The browser window over the sample filing, against pages of a server on 127.0.0.1.
#include "support/LocalHttpServer.h"
#include "support/TestEnvironment.h"

#include "core/TextBox.h"
#include "intake/frmInternet.h"
#include "intake/frmInternetSave.h"
#include "mainwindow/frmMain.h"
#include "platform/PictureButton.h"
#include "platform/TreeControl.h"

#include <QComboBox>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>
#include <stdexcept>

inline constexpr int kLoadMs = 20000;

inline const QByteArray kExamplePage = "<!doctype html><html><head><title>Example Domain</title></head>"
                                       "<body><p>This domain is for use in examples.</p></body></html>";
// Bytes a careless copy would change: line ends of both kinds, UTF-8, a NUL-free binary tail.
inline const QByteArray kRatesPage = "<html><head><title>Rates 2026</title><meta charset=\"utf-8\"></head>\r\n"
                                     "<body>Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac 12,50\n\r\n\xff\xfe</body></html>";

// A browser over the sample filing's main window, with pages of the test server.
struct Browser {
    Browser()
    {
        env.LoadSampleFiling();
        main.MDIForm_Load();
        main.show();
        if (!QTest::qWaitForWindowExposed(&main))
            throw std::runtime_error("the main window is not shown");
        server.Serve("/example.html", kExamplePage);
        server.Serve("/rates.html", kRatesPage);
        browser = std::make_unique<frmInternet>(&main);
        QObject::connect(browser->wbInternet, &QWebEngineView::loadStarted, [this] { ++starts; });
        QObject::connect(browser->wbInternet, &QWebEngineView::loadFinished, [this] { ++loads; });
        browser->show();
    }
    // Waits for the next page load to end, at `url`.
    bool WaitFor(const QUrl &url)
    {
        const int before = waitedLoads;
        const bool loaded = QTest::qWaitFor([&] { return loads > before; }, kLoadMs);
        waitedLoads = loads;
        return loaded && browser->wbInternet->url() == url;
    }
    // Waits for the page to answer a script asked for now: whatever the window asked of the
    // engine before it has been taken up by then.
    bool EngineAnswers()
    {
        const auto answered = std::make_shared<bool>(false);
        browser->wbInternet->page()->runJavaScript("1", [answered](const QVariant &) { *answered = true; });
        return QTest::qWaitFor([&] { return *answered; }, kLoadMs);
    }
    bool Open(const QString &path)
    {
        browser->cboInternet->setEditText(server.Url(path).toString());
        browser->cmdInternet_Click(0);
        return WaitFor(server.Url(path));
    }

    TestEnvironment env{false};
    frmMain main;
    LocalHttpServer server;
    std::unique_ptr<frmInternet> browser;
    int starts = 0;
    int loads = 0;
    int waitedLoads = 0;
};

// Fills the save dialog for the page and presses Save.
void SaveIntoBills(frmInternetSave *dialog)
{
    dialog->ptrvwImport[0]->SelectNode("000002F");
    dialog->txtImport[0]->setText("Rates 2026");
    dialog->txtImport[1]->setText("Tariffs as published");
    dialog->txtImport[4]->setText("R-77");
    QTest::mouseClick(dialog->cmdImport[0], Qt::LeftButton);
}
