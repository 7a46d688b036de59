// The browser window against pages served on 127.0.0.1: addresses and caption, Back and
// Forward, link files, fetching a page into a file, and filing the page through Save As.
#include "support/BrowserWindow.h"
#include "support/Captions.h"
#include "support/DatabaseRows.h"
#include "support/LocalHttpServer.h"
#include "support/PasswordPrompt.h"
#include "support/TestEnvironment.h"
#include "support/WebEngineTestMain.h"

#include "core/TextBox.h"
#include "intake/frmInternet.h"
#include "intake/frmInternetSave.h"
#include "mainwindow/frmMain.h"
#include "platform/PictureButton.h"
#include "platform/TreeControl.h"
#include "viewer/OpenStoredFile.h"
#include "views/GridDataControl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
}


class InternetTest : public QObject {
    Q_OBJECT
private slots:
    void opening();
    void captionsShowWhole();
    void typedAddress_data();
    void typedAddress();
    void backAndForward();
    void linkFile_data();
    void linkFile();
    void downLoadFile();
    void downloadsThatWouldNeverEnd_data();
    void downloadsThatWouldNeverEnd();
    void saveAs_data();
    void saveAs();
    void anUnreachablePageFilesNothing();
    void cancellingTheSaveKeepsTheDialogAsTyped();
    void aLinkDocumentOpensItsAddress_data();
    void aLinkDocumentOpensItsAddress();
    void aLinkDocumentOpensOnlyWebAddresses_data();
    void aLinkDocumentOpensOnlyWebAddresses();
};

void InternetTest::captionsShowWhole()
{
    Browser b;
    QVERIFY(QTest::qWaitForWindowExposed(b.browser.get()));
    const QStringList cut = CutCaptions(b.browser.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

void InternetTest::opening()
{
    Browser b;
    // The designed caption until the first page has loaded.
    QCOMPARE(b.browser->windowTitle(), QString("Vobix Internet Browser"));
    QVERIFY(b.WaitFor(frmInternet::HomePage()));
    QCOMPARE(b.browser->windowTitle(), QString("about:blank- Vobix Internet Browser"));
    // F1 from a control of the window, also with Shift or Ctrl held.
    const QList<Qt::KeyboardModifiers> held{Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                            Qt::ControlModifier | Qt::ShiftModifier};
    for (const Qt::KeyboardModifiers modifiers : held) {
        QTest::keyClick(b.browser->cboInternet, Qt::Key_F1, modifiers);
        QCOMPARE(b.env.openedUrls.size(), held.indexOf(modifiers) + 1);
        QCOMPARE(HelpTopicOf(b.env.openedUrls.last()), QString("1026"));
    }
    // Escape is the page's, and leaves the browser open.
    QTest::keyClick(b.browser->cboInternet, Qt::Key_Escape);
    QVERIFY(b.browser->isVisible());
    b.browser.reset();

    // Tools > Internet opens a new browser over the main window and waits for it.
    QString shown;
    QRect place;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        shown = modal->objectName();
        place = modal->frameGeometry();
        modal->close();
    });
    b.main.mnuToolsInternet->trigger();
    QCOMPARE(shown, QString("frmInternet"));
    QCOMPARE(place, b.main.frameGeometry());
}

void InternetTest::typedAddress_data()
{
    QTest::addColumn<QString>("typed");  // "%1" stands for the server's port
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("full address, Go") << "http://127.0.0.1:%1/example.html" << false;
    QTest::newRow("without a scheme, Enter") << "127.0.0.1:%1/example.html" << true;
}

void InternetTest::typedAddress()
{
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    Browser b;
    QVERIFY(b.WaitFor(frmInternet::HomePage()));
    // Keys go where the keyboard focus is: the box, which hands them to its line edit.
    QComboBox *box = b.browser->cboInternet;
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, typed.arg(b.server.Port()));
    if (byEnter)
        QTest::keyClick(box, Qt::Key_Return);
    else
        QTest::mouseClick(b.browser->cmdInternet[0], Qt::LeftButton);
    QVERIFY(b.WaitFor(b.server.Url("/example.html")));
    QCOMPARE(b.browser->windowTitle(), QString("Example Domain- Vobix Internet Browser"));
    QCOMPARE(b.browser->cboInternet->currentText(), b.server.Url("/example.html").toString());
    // The address box keeps no list.
    QCOMPARE(b.browser->cboInternet->count(), 0);
}

void InternetTest::backAndForward()
{
    Browser b;
    QVERIFY(b.WaitFor(frmInternet::HomePage()));
    const QList<QAction *> navigate = b.browser->tbarInternetButtons[1]->menu()->actions();
    QCOMPARE(navigate.size(), 2);
    // Back on the first page: nothing happens, nothing is said.
    navigate[0]->trigger();
    QVERIFY(b.EngineAnswers());
    QCOMPARE(b.starts, 1);
    QCOMPARE(b.loads, 1);
    QCOMPARE(b.browser->wbInternet->url(), frmInternet::HomePage());
    QVERIFY(b.env.boxes.isEmpty());

    QVERIFY(b.Open("/example.html"));
    QVERIFY(b.Open("/rates.html"));
    QCOMPARE(b.browser->windowTitle(), QString("Rates 2026- Vobix Internet Browser"));
    navigate[0]->trigger();
    QVERIFY(b.WaitFor(b.server.Url("/example.html")));
    QCOMPARE(b.browser->windowTitle(), QString("Example Domain- Vobix Internet Browser"));
    QCOMPARE(b.browser->cboInternet->currentText(), b.server.Url("/example.html").toString());
    navigate[1]->trigger();
    QVERIFY(b.WaitFor(b.server.Url("/rates.html")));
    QCOMPARE(b.browser->cboInternet->currentText(), b.server.Url("/rates.html").toString());
    // Forward on the last page does nothing either.
    const int startsBefore = b.starts;
    navigate[1]->trigger();
    QVERIFY(b.EngineAnswers());
    QCOMPARE(b.starts, startsBefore);
    QCOMPARE(b.loads, b.waitedLoads);
    QVERIFY(b.env.boxes.isEmpty());
}

void InternetTest::linkFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("address");  // "%1" stands for the server's port
    QTest::newRow("a page") << "/example.html" << "http://127.0.0.1:%1/example.html";
    QTest::newRow("a blank and letters beyond ASCII in its path")
        << "/Gr\u00f6\u00dfe page.html" << "http://127.0.0.1:%1/Gr%C3%B6%C3%9Fe%20page.html";
}

void InternetTest::linkFile()
{
    QFETCH(QString, path);
    QFETCH(QString, address);
    Browser b;
    b.server.Serve(QUrl(b.server.Url(path)).path(), kExamplePage);
    QVERIFY(b.WaitFor(frmInternet::HomePage()));
    QVERIFY(b.Open(path));
    QTemporaryDir dir;
    const QString file = dir.filePath("link.url");
    // An older, longer file of that name keeps nothing of its own.
    QFile older(file);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write(QByteArray(500, 'x'));
    older.close();
    QVERIFY(b.browser->DownLoadFileAsLink(file));
    const QByteArray expected = "[InternetShortcut]\r\nURL=" + address.arg(b.server.Port()).toUtf8() + "\r\n";
    QCOMPARE(FileBytes(file), expected);
    // A place that cannot be written: False, no message.
    QVERIFY(!b.browser->DownLoadFileAsLink(dir.filePath("no such folder/link.url")));
    QVERIFY(b.env.boxes.isEmpty());
}

void InternetTest::downLoadFile()
{
    Browser b;
    b.server.Serve("/session.html", kExamplePage, "Set-Cookie: session=r7x2; Path=/\r\n");
    QVERIFY(b.WaitFor(frmInternet::HomePage()));
    QTemporaryDir dir;
    const QString file = dir.filePath("page.htm");
    // Nothing to fetch at the home page.
    QVERIFY(!b.browser->DownLoadFile(file));
    QVERIFY(!QFile::exists(file));

    // The page is fetched again and stored byte for byte, over an older file.
    QVERIFY(b.Open("/rates.html"));
    QCOMPARE(b.server.Requests("/rates.html"), 1);
    QVERIFY(b.browser->DownLoadFile(file));
    QCOMPARE(b.server.Requests("/rates.html"), 2);
    QCOMPARE(FileBytes(file), kRatesPage);
    QVERIFY(b.Open("/example.html"));
    QVERIFY(b.browser->DownLoadFile(file));
    QCOMPARE(FileBytes(file), kExamplePage);

    // Fetched with the browser's session, as the browser would.
    QVERIFY(b.Open("/session.html"));
    QVERIFY(b.browser->DownLoadFile(file));
    QVERIFY2(b.server.LastRequest("/session.html").contains("session=r7x2"),
             b.server.LastRequest("/session.html").constData());

    // A page the server does not have, and an address nothing answers at: False, and the
    // file stays as it was.
    QVERIFY(b.Open("/missing.html"));
    QVERIFY(!b.browser->DownLoadFile(file));
    const QUrl closed(QString("http://127.0.0.1:%1/rates.html").arg(LocalHttpServer::ClosedPort()));
    b.browser->cboInternet->setEditText(closed.toString());
    b.browser->cmdInternet_Click(0);
    QVERIFY(b.WaitFor(closed));
    QVERIFY(!b.browser->DownLoadFile(file));
    QCOMPARE(FileBytes(file), kExamplePage);
    QVERIFY(!b.browser->DownLoadFile(dir.filePath("new.htm")));
    QVERIFY(!QFile::exists(dir.filePath("new.htm")));
    QVERIFY(b.env.boxes.isEmpty());
}

namespace {
// The text of the progress window, taken as it shows.
struct ProgressShown : QObject {
    QString label;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *working = qobject_cast<QProgressDialog *>(watched))
                label = working->labelText();
        return false;
    }
};
}

void InternetTest::downloadsThatWouldNeverEnd_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<bool>("userCancels");
    QTest::newRow("a server that never stops sending") << QByteArray(64 * 1024, 'x') << 0 << false;
    QTest::newRow("a server that sends a byte now and then") << QByteArray("x") << 100 << false;
    QTest::newRow("the user cancels") << QByteArray("x") << 100 << true;
}

void InternetTest::downloadsThatWouldNeverEnd()
{
    QFETCH(QByteArray, chunk);
    QFETCH(int, intervalMs);
    QFETCH(bool, userCancels);
    Browser b;
    b.server.Serve("/long.html", kExamplePage);
    QVERIFY(b.Open("/long.html"));
    // From now on the page never ends.
    b.server.Trickle("/long.html", chunk, intervalMs);
    b.browser->downloadLimits.bytes = 4 << 20;
    b.browser->downloadLimits.totalMs = userCancels ? 60000 : 1500;
    // The window that says the page is coming, seen as it shows: a page cut off at its size
    // limit may close it again within milliseconds.
    ProgressShown shown;
    qApp->installEventFilter(&shown);
    // The user may press its Cancel.
    const auto watch = WhenModalShown([userCancels](QWidget *modal) {
        auto *working = qobject_cast<QProgressDialog *>(modal);
        if (!working)
            return;
        if (auto *cancel = working->findChild<QPushButton *>(); cancel && userCancels)
            QTimer::singleShot(300, cancel, &QPushButton::click);
    });
    QTemporaryDir dir;
    const QString file = dir.filePath("page.htm");
    QElapsedTimer clock;
    clock.start();
    // Nothing is read from a reply that was given up. The test's server, in this process
    // too, has sockets of its own: only the browser's reply is watched.
    QTest::failOnWarning(QRegularExpression(R"(\(QNetworkReply\w*\): device not open)"));

    QVERIFY(!b.browser->DownLoadFile(file));

    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(shown.label, QString("Saving the web page..."));
    QVERIFY(!QFile::exists(file));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(b.env.boxes.isEmpty());
}

void InternetTest::saveAs_data()
{
    QTest::addColumn<int>("entry");  // of the Save As menu
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("locked");
    QTest::newRow("Link") << 1 << "Save As Link" << ".url" << false;
    QTest::newRow("HTML Page") << 2 << "Save As HTML Page" << ".htm" << false;
    QTest::newRow("HTML Page, locked") << 2 << "Save As HTML Page" << ".htm" << true;
}

void InternetTest::saveAs()
{
    QFETCH(int, entry);
    QFETCH(QString, title);
    QFETCH(QString, extension);
    QFETCH(bool, locked);
    Browser b;
    QVERIFY(b.WaitFor(frmInternet::HomePage()));
    QVERIFY(b.Open("/rates.html"));
    const QList<QAction *> saveAs = b.browser->tbarInternetButtons[5]->menu()->actions();
    QCOMPARE(saveAs.size(), 2);
    QString shownTitle;
    bool webMode = false;
    bool asLink = false;
    int prompts = 0;
    const auto watch = WhenEachModalShown([&](QWidget *modal) {
        if (qobject_cast<frmSecurity *>(modal)) {
            ++prompts;
            return Answer(modal, QString());
        }
        auto *dialog = qobject_cast<frmInternetSave *>(modal);
        if (!dialog)
            return;
        shownTitle = dialog->lblImport[2]->text();
        webMode = !dialog->bFromScanDocs;
        asLink = dialog->bSaveAsLink;
        dialog->ptrvwImport[0]->SelectNode("000002F");
        dialog->txtImport[0]->setText("Rates 2026");
        dialog->chkImport[1]->setChecked(locked);
        // Pressed once this returns, so that the watch sees a dialog the save would open.
        QTimer::singleShot(0, dialog, [dialog] { QTest::mouseClick(dialog->cmdImport[0], Qt::LeftButton); });
    });
    // The main window lists Electricity, where the page is filed.
    QCOMPARE(b.main.ptrvwVobix[0]->SelectedKey(), QString("000002F"));
    QCOMPARE(b.main.adatDocs->RecordCount(), 3);
    saveAs[entry - 1]->trigger();
    QCOMPARE(shownTitle, title);
    QCOMPARE(prompts, 0);
    QVERIFY(webMode);
    QCOMPARE(asLink, entry == 1);
    QVERIFY(b.env.boxes.isEmpty());
    QCOMPARE(b.env.notices, QStringList{"Successfully saved the html page."});

    const QString id = "00000006";
    const QString fileName = id + extension;
    QCOMPARE(Row("SELECT FileName, FileType, FileSize, FolderID, Name FROM Document WHERE DocumentID='" + id + "'"),
             QVariantList({fileName, 4, QFileInfo(b.env.DataFile(fileName)).size(), "000002", "Rates 2026"}));
    const QUrl page = b.server.Url("/rates.html");
    QCOMPARE(FileBytes(b.env.DataFile(fileName)),
             entry == 1 ? "[InternetShortcut]\r\nURL=" + page.toEncoded() + "\r\n" : kRatesPage);
    QVERIFY(b.main.ptrvwVobix[0]->Find(id + "O"));
    // The main window lists the new document it selects; a locked one is neither selected
    // nor listed, and asks for no password.
    if (locked) {
        QCOMPARE(b.main.ptrvwVobix[0]->SelectedKey(), QString("000002F"));
        QCOMPARE(b.main.adatDocs->RecordCount(), 3);
    } else {
        QCOMPARE(b.main.ptrvwVobix[0]->SelectedKey(), id + "O");
        QCOMPARE(b.main.adatDocs->RecordCount(), 1);
        QCOMPARE(b.main.adatDocs->Value(0, "Name").toString(), QString("Rates 2026"));
        QCOMPARE(b.main.lblVobix[8]->text(), QString("1 of 1"));
    }

    // The new document opens: the link at its address, the page as a file of the desktop's.
    b.env.openedUrls.clear();
    OpenStoredFile(fileName, false, OpenedFrom::Command);
    QCOMPARE(b.env.openedUrls, QList<QUrl>{entry == 1 ? page : QUrl::fromLocalFile(b.env.DataFile(fileName))});
}

void InternetTest::anUnreachablePageFilesNothing()
{
    Browser b;
    QVERIFY(b.WaitFor(frmInternet::HomePage()));
    const QUrl closed(QString("http://127.0.0.1:%1/rates.html").arg(LocalHttpServer::ClosedPort()));
    b.browser->cboInternet->setEditText(closed.toString());
    b.browser->cmdInternet_Click(0);
    QVERIFY(b.WaitFor(closed));
    const QStringList files = QDir(b.env.DataFile("")).entryList(QDir::Files);
    const int documents = Row("SELECT count(*) FROM Document").value(0).toInt();
    bool closedAfterwards = false;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<frmInternetSave *>(modal);
        if (!dialog)
            return modal->close();
        dialog->ptrvwImport[0]->SelectNode("000002F");
        dialog->txtImport[0]->setText("Rates 2026");
        dialog->cmdImport_Click(0);
        closedAfterwards = !dialog->isVisible();
        return true;
    });
    b.browser->tbarInternet_ButtonMenuClick(5, 2);
    QCOMPARE(b.env.BoxTexts(), QStringList{"Failed to save the web page."});
    QCOMPARE(b.env.boxes[0].icon, MsgIcon::Critical);
    QVERIFY(closedAfterwards);
    QVERIFY(b.env.notices.isEmpty());
    QCOMPARE(Row("SELECT count(*) FROM Document").value(0).toInt(), documents);
    QCOMPARE(QDir(b.env.DataFile("")).entryList(QDir::Files), files);
    QVERIFY(!b.main.ptrvwVobix[0]->Find("00000006O"));
}

void InternetTest::cancellingTheSaveKeepsTheDialogAsTyped()
{
    Browser b;
    b.server.Serve("/slow.html", kExamplePage);
    QVERIFY(b.Open("/slow.html"));
    // From now on the page sends its header and then keeps the window waiting.
    b.server.Trickle("/slow.html", "x", 600000);
    const QStringList files = QDir(b.env.DataFile("")).entryList(QDir::Files | QDir::Hidden);
    const int documents = Row("SELECT count(*) FROM Document").value(0).toInt();
    bool cancelled = false;
    bool shownAfterwards = false;
    QStringList fieldsAfterwards;
    QString folderAfterwards;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<frmInternetSave *>(modal);
        if (!dialog)
            return;
        const auto pressCancel = WhenModalShown([&](QWidget *working) {
            if (!qobject_cast<QProgressDialog *>(working))
                return;
            cancelled = true;
            QTest::mouseClick(working->findChild<QPushButton *>(), Qt::LeftButton);
        });
        SaveIntoBills(dialog);
        shownAfterwards = dialog->isVisible();
        for (const TextBox *box : dialog->txtImport)
            fieldsAfterwards << box->text();
        folderAfterwards = dialog->ptrvwImport[0]->SelectedKey();
        dialog->reject();
    });

    b.browser->tbarInternet_ButtonMenuClick(5, 2);

    QVERIFY(cancelled);
    QVERIFY(shownAfterwards);
    QCOMPARE(fieldsAfterwards, QStringList({"Rates 2026", "Tariffs as published", "", "", "R-77", ""}));
    QCOMPARE(folderAfterwards, QString("000002F"));
    QVERIFY(b.env.boxes.isEmpty());
    QVERIFY(b.env.notices.isEmpty());
    QCOMPARE(Row("SELECT count(*) FROM Document").value(0).toInt(), documents);
    QCOMPARE(QDir(b.env.DataFile("")).entryList(QDir::Files | QDir::Hidden), files);
}

void InternetTest::aLinkDocumentOpensItsAddress_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("opened");  // empty: refused, nothing handed to the desktop
    QTest::newRow("a link file") << QByteArray("[InternetShortcut]\r\nURL=https://example.com/a?b=1\r\n")
                                 << "https://example.com/a?b=1";
    QTest::newRow("other entries, line feeds only, key in small letters")
        << QByteArray("[DEFAULT]\nBASEURL=http://other.example/\n[InternetShortcut]\nurl=http://example.com/\n")
        << "http://example.com/";
    QTest::newRow("blanks around the address")
        << QByteArray("[InternetShortcut]\r\nURL=  https://example.com/  \r\n") << "https://example.com/";
    QTest::newRow("a tab after the key") << QByteArray("[InternetShortcut]\nURL=\thttp://example.com/\n")
                                         << "http://example.com/";
    QTest::newRow("no address") << QByteArray("[InternetShortcut]\r\n") << "";
    QTest::newRow("not an address") << QByteArray("[InternetShortcut]\r\nURL=see the invoice\r\n") << "";
    QTest::newRow("a bad first address before a good one")
        << QByteArray("[InternetShortcut]\r\nURL=http://exa mple.com/\r\nURL=https://example.com/\r\n") << "";
    QTest::newRow("a local file's address") << QByteArray("[InternetShortcut]\r\nURL=file:///etc/passwd\r\n") << "";
    QTest::newRow("an address after a megabyte of padding")
        << "[InternetShortcut]\r\n; " + QByteArray(1 << 20, 'x') + "\r\nURL=https://example.com/\r\n" << "";
    // Cut anywhere, it still reads as an address: but not the one the file holds.
    QTest::newRow("an address a megabyte long")
        << "[InternetShortcut]\r\nURL=https://example.com/" + QByteArray(1 << 20, 'x') + "\r\n" << "";
}

void InternetTest::aLinkDocumentOpensItsAddress()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, opened);
    TestEnvironment env;
    env.WriteDataFile("00000009.url", content);
    OpenStoredFile("00000009.url", false, OpenedFrom::Command);
    QVERIFY(env.startedPrograms.isEmpty());
    if (!opened.isEmpty()) {
        QCOMPARE(env.openedUrls, QList<QUrl>{QUrl(opened)});
        QVERIFY(env.boxes.isEmpty());
        return;
    }
    // Neither an address nor the link file itself reaches the desktop.
    QVERIFY(env.openedUrls.isEmpty());
    QCOMPARE(env.BoxTexts(), QStringList{"Only web addresses (http, https) can be opened."});
}

void InternetTest::aLinkDocumentOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("http") << "http://example.com/rates" << true;
    QTest::newRow("https, port and query") << "https://example.com:8443/a?b=1" << true;
    QTest::newRow("scheme in capitals") << "HTTPS://example.com/" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("network share") << "smb://server/share/x.exe" << false;
    QTest::newRow("ftp") << "ftp://example.com/x" << false;
    QTest::newRow("mail") << "mailto:x@y.example" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("custom handler") << "steam://run/1" << false;
    QTest::newRow("http without a host") << "http:/etc/passwd" << false;
}

void InternetTest::aLinkDocumentOpensOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    TestEnvironment env;
    env.WriteDataFile("00000009.url", "[InternetShortcut]\r\nURL=" + address.toUtf8() + "\r\n");
    OpenStoredFile("00000009.url", false, OpenedFrom::Command);
    if (opens) {
        QCOMPARE(env.openedUrls, QList<QUrl>{QUrl(address)});
        QVERIFY(env.boxes.isEmpty());
    } else {
        // Neither the address nor the link file itself reaches the desktop.
        QVERIFY(env.openedUrls.isEmpty());
        QVERIFY(env.startedPrograms.isEmpty());
        QCOMPARE(env.BoxTexts(), QStringList{"Only web addresses (http, https) can be opened."});
    }
}

VOBIX_WEBENGINE_TEST_MAIN(InternetTest)
#include "tst_internet.moc"
