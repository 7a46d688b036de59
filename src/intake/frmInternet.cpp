#include "frmInternet.h"

#include "core/HandlerGuard.h"
#include "frmInternetSave.h"
#include "core/DialogServices.h"
#include "core/ReportedError.h"
#include "platform/DbError.h"
#include "platform/Twips.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>

namespace {
constexpr int kHelpContextId = 1026;
constexpr int kF1 = 112;
const QString kCaption = QStringLiteral("Vobix Internet Browser");
// What a page's reply holds unread at most. Unbounded, the network thread takes all a fast
// server sends and the reply holds it back from this thread until it pauses: memory grows
// without end and the size limit, counted as the page is read, is never reached.
constexpr qint64 kReplyBufferBytes = qint64(1) << 20;
}

QUrl frmInternet::HomePage() { return QUrl(QStringLiteral("about:blank")); }

frmInternet::frmInternet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInternet"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    resize(TwipsToPixels(10980), TwipsToPixels(6105));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateToolbar();
    layout->addWidget(tbarInternet);

    // Each window has its own session: its history, cookies and cache end with it.
    profile_ = new QWebEngineProfile(this);
    wbInternet = new QWebEngineView(this);
    wbInternet->setObjectName(QStringLiteral("wbInternet"));
    wbInternet->setPage(new QWebEnginePage(profile_, wbInternet));
    // A page is fetched again with the session the browser has, its cookies included, as
    // the browser itself would fetch it. (The engine's own download reports nothing at all
    // for an address that cannot be reached, so the window could not tell that it failed.)
    network_ = new QNetworkAccessManager(this);
    auto *cookies = new QNetworkCookieJar(network_);
    network_->setCookieJar(cookies);
    connect(profile_->cookieStore(), &QWebEngineCookieStore::cookieAdded, cookies,
            Guarded([cookies](const QNetworkCookie &cookie) { cookies->insertCookie(cookie); }));
    connect(profile_->cookieStore(), &QWebEngineCookieStore::cookieRemoved, cookies,
            Guarded([cookies](const QNetworkCookie &cookie) { cookies->deleteCookie(cookie); }));
    auto *margin = new QHBoxLayout;
    margin->setContentsMargins(TwipsToPixels(60), 0, TwipsToPixels(45), 0);
    margin->addWidget(wbInternet);
    layout->addLayout(margin, 1);
    connect(wbInternet, &QWebEngineView::loadFinished, this, Guarded([this] { wbInternet_DocumentComplete(); }));
    // F1 reaches the window wherever the focus is, the page included, whatever Shift and
    // Ctrl are held with it, as in the dialogs.
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_F1), Qt::SHIFT | Qt::Key_F1, Qt::CTRL | Qt::Key_F1,
                                       Qt::CTRL | Qt::SHIFT | Qt::Key_F1}) {
        auto *help = new QShortcut(QKeySequence(keys), this);
        connect(help, &QShortcut::activated, this, Guarded([this] { Form_KeyUp(kF1); }));
    }

    Form_Load();
}

frmInternet::~frmInternet()
{
    // The page must go before the profile it lives in.
    delete wbInternet;
}

void frmInternet::CreateToolbar()
{
    tbarInternet = new QToolBar(this);
    tbarInternet->setObjectName(QStringLiteral("tbarInternet"));
    tbarInternet->setFixedHeight(TwipsToPixels(420));
    tbarInternet->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddDropDown(1, QStringLiteral("Navigate"), {QStringLiteral("Back"), QStringLiteral("Forward")});

    // Placeholders 2 and 3 hold the address box and the Go button, side by side at their
    // designed sizes; a caption wider in this font than designed keeps its whole text.
    auto *bar = new QWidget(tbarInternet);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(TwipsToPixels(60), 0, TwipsToPixels(60), 0);
    row->setSpacing(TwipsToPixels(45));
    auto *label = new QLineEdit(QStringLiteral("Web Address:"), bar);
    label->setObjectName(QStringLiteral("txtInternet0"));
    label->setFrame(false);
    label->setReadOnly(true);
    label->setFocusPolicy(Qt::NoFocus);
    label->setFixedSize(std::max(TwipsToPixels(1065), label->fontMetrics().horizontalAdvance(label->text()) + 6),
                        TwipsToPixels(285));
    row->addWidget(label);
    txtInternet[0] = label;

    cboInternet = new QComboBox(bar);
    cboInternet->setObjectName(QStringLiteral("cboInternet"));
    cboInternet->setEditable(true);
    // The list is never filled: Enter must not add the typed address to it.
    cboInternet->setInsertPolicy(QComboBox::NoInsert);
    cboInternet->setFixedSize(TwipsToPixels(5025), TwipsToPixels(315));
    row->addWidget(cboInternet);
    // The box, not its line edit, has the keyboard focus and hands the keys on.
    cboInternet->installEventFilter(this);
    connect(cboInternet, &QComboBox::activated, this, Guarded([this] { cboInternet_Click(); }));

    auto *go = new QPushButton(QStringLiteral("Go"), bar);
    go->setObjectName(QStringLiteral("cmdInternet0"));
    go->setAutoDefault(false);
    go->setFixedSize(std::max(TwipsToPixels(375), go->fontMetrics().horizontalAdvance(go->text()) + 12),
                     TwipsToPixels(315));
    row->addWidget(go);
    connect(go, &QPushButton::clicked, this, Guarded([this] { cmdInternet_Click(0); }));
    cmdInternet[0] = go;
    bar->setFixedSize(bar->sizeHint().width(), TwipsToPixels(420));
    tbarInternet->addWidget(bar);

    tbarInternet->addSeparator();
    AddDropDown(5, QStringLiteral("Save As"), {QStringLiteral("Link"), QStringLiteral("HTML Page")});
}

QToolButton *frmInternet::AddDropDown(int index, const QString &caption, const QStringList &entries)
{
    auto *button = new QToolButton(tbarInternet);
    button->setObjectName(QStringLiteral("tbarInternetButton%1").arg(index));
    button->setText(caption);
    // The button itself does nothing; only its menu's entries act.
    button->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(button);
    for (int entry = 1; entry <= entries.size(); ++entry) {
        QAction *action = menu->addAction(entries[entry - 1]);
        connect(action, &QAction::triggered, this, Guarded([this, index, entry] { tbarInternet_ButtonMenuClick(index, entry); }));
    }
    button->setMenu(menu);
    tbarInternet->addWidget(button);
    tbarInternetButtons[std::size_t(index)] = button;
    return button;
}

void frmInternet::Form_Load()
{
    // The window covers the main window exactly.
    if (const QWidget *main = MainWindowWidget()) {
        move(main->pos());
        setFixedSize(main->size());
    } else {
        setFixedSize(size());
    }
    QPalette palette = txtInternet[0]->palette();
    palette.setColor(QPalette::Base, cmdInternet[0]->palette().color(QPalette::Button));
    txtInternet[0]->setPalette(palette);
    wbInternet->load(HomePage());
}

void frmInternet::Form_KeyUp(int keyCode)
{
    if (keyCode == kF1)
        ShowHelp(kHelpContextId);
}

void frmInternet::keyPressEvent(QKeyEvent *event)
try {
    // Escape belongs to the page (a dialog of its own, a full-screen video), never closes
    // the browser.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
} catch (...) {
    EndHandlerFailure();
}

bool frmInternet::eventFilter(QObject *watched, QEvent *event)
try {
    if (watched == cboInternet && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cboInternet_KeyPress(13);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    EndHandlerFailure();
    return true;
}

void frmInternet::cboInternet_Click()
{
    // What the user typed, completed the way a browser's address bar does ("example.com"
    // is http://example.com, a path is a local file).
    const QUrl address = QUrl::fromUserInput(cboInternet->currentText());
    if (address.isValid())
        wbInternet->load(address);
}

void frmInternet::cboInternet_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        cboInternet_Click();
}

void frmInternet::cmdInternet_Click(int index)
{
    if (index == 0)
        cboInternet_Click();
}

void frmInternet::tbarInternet_ButtonMenuClick(int button, int entry)
{
    if (button == 1 && entry == 1)
        wbInternet->back();
    else if (button == 1 && entry == 2)
        wbInternet->forward();
    else if (button == 5 && (entry == 1 || entry == 2))
        SaveAs(entry == 1);
}

void frmInternet::SaveAs(bool asLink)
{
    try {
        frmInternetSave dialog(this);
        dialog.lblImport[2]->setText(asLink ? QStringLiteral("Save As Link") : QStringLiteral("Save As HTML Page"));
        dialog.bFromScanDocs = false;
        dialog.bSaveAsLink = asLink;
        dialog.Writer = this;
        dialog.exec();
    } catch (const DbError &) {
        // The menu's failures pass without a message; the dialog reports its own.
    } catch (const ReportedError &) {
    }
}

void frmInternet::wbInternet_DocumentComplete()
{
    setWindowTitle(wbInternet->title() + QStringLiteral("- ") + kCaption);
    cboInternet->setEditText(wbInternet->url().toString());
}

bool frmInternet::DownLoadFileAsLink(const QString &sFile)
{
    const QUrl address = wbInternet->url();
    if (address.isEmpty())
        return false;
    // The encoded form: plain ASCII, never a line break inside the address.
    const QByteArray content = "[InternetShortcut]\r\nURL=" + address.toEncoded() + "\r\n";
    QFile file(sFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write(content) != content.size())
        return false;
    return file.flush() && file.error() == QFileDevice::NoError;
}

bool frmInternet::DownLoadFile(const QString &sFile)
{
    givenUpByUser_ = false;
    mostBytesHeld_ = 0;
    const QUrl address = wbInternet->url();
    // Written beside `sFile` and put in its place only once the whole page has arrived.
    QSaveFile file(sFile);
    if (address.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, profile_->httpUserAgent());
    request.setTransferTimeout(downloadLimits.silenceMs);
    QNetworkReply *reply = network_->get(request);
    reply->setReadBufferSize(kReplyBufferBytes);
    bool written = true;
    bool withinLimits = true;
    qint64 bytes = 0;
    auto store = [&] {
        const QByteArray part = reply->readAll();
        bytes += part.size();
        mostBytesHeld_ = std::max(mostBytesHeld_, bytes - file.pos());
        if (bytes > downloadLimits.bytes) {
            withinLimits = false;
            reply->abort();
            return;
        }
        // Nothing more can make the save whole: the rest of the page is not fetched.
        if (file.write(part) != part.size()) {
            written = false;
            reply->abort();
        }
    };
    // The connections end with this call.
    const QObject scope;
    connect(reply, &QNetworkReply::readyRead, &scope, Guarded(store));
    QTimer tooLong;
    tooLong.setSingleShot(true);
    connect(&tooLong, &QTimer::timeout, &scope, Guarded([&] {
        withinLimits = false;
        reply->abort();
    }));
    tooLong.start(downloadLimits.totalMs);
    // The page may take a while: a window says so, and its Cancel gives up. It is modal, so
    // no other command starts meanwhile, while its own button takes clicks.
    QProgressDialog working(QStringLiteral("Saving the web page..."), QStringLiteral("Cancel"), 0, 0, this);
    working.setWindowTitle(kCaption);
    working.setWindowModality(Qt::ApplicationModal);
    working.setMinimumDuration(0);
    connect(&working, &QProgressDialog::canceled, &scope, Guarded([&] {
        givenUpByUser_ = true;
        reply->abort();
    }));
    QEventLoop wait;
    connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    if (!reply->isFinished()) {
        working.show();
        wait.exec();
    }
    working.reset();
    // A cancelled or failed reply has nothing left to read.
    const bool received = reply->error() == QNetworkReply::NoError;
    if (received && withinLimits)
        store();
    const bool complete = received && written && withinLimits;
    reply->deleteLater();
    return complete && file.commit();
}
