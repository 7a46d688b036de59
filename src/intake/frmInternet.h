#pragma once

#include "WebPageFiling.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QToolBar;
class QToolButton;
class QWebEngineProfile;
class QWebEngineView;

// The built-in web browser ("Vobix Internet Browser"): the user browses to a page and files
// it into a folder through its Save As menu, as the page itself or as a link file.
class frmInternet : public QDialog, public WebPageWriter {
    Q_OBJECT
public:
    explicit frmInternet(QWidget *parent = nullptr);
    ~frmInternet() override;

    // The page every opening starts on; it needs no network.
    static QUrl HomePage();

    QToolBar *tbarInternet = nullptr;
    // The toolbar's drop-down buttons by index: 1 "Navigate", 5 "Save As".
    std::array<QToolButton *, 6> tbarInternetButtons{};
    // 0 "Web Address:".
    std::array<QLineEdit *, 1> txtInternet{};
    // The address box: what the user types and, after each load, the page's address.
    QComboBox *cboInternet = nullptr;
    // 0 "Go".
    std::array<QPushButton *, 1> cmdInternet{};
    QWebEngineView *wbInternet = nullptr;

    // How long a page may take and how large it may be: a server that trickles or never
    // stops must not hold the window or fill the disk. A silent server gives up sooner.
    struct DownloadLimits {
        int silenceMs = 60000;
        int totalMs = 5 * 60000;
        // Far above any page a user files, far below what fills a disk.
        qint64 bytes = qint64(256) << 20;
    };
    DownloadLimits downloadLimits;

    // The page at the browser's address fetched again into `sFile`; true only when the
    // whole page arrived. While it comes, a window says so and its Cancel gives up; so do
    // the limits. On failure `sFile` is left as it was.
    bool DownLoadFile(const QString &sFile) override;
    bool GivenUpByUser() const override { return givenUpByUser_; }
    // The most bytes of the page the last save held at once: read and not yet written to
    // its file. A save in pieces holds one piece; a save that kept the page would hold it all.
    qint64 MostBytesHeld() const { return mostBytesHeld_; }
    // The link file of the browser's address: "[InternetShortcut]" and "URL=" & address,
    // each ended by CR LF; an existing file is rewritten whole.
    bool DownLoadFileAsLink(const QString &sFile) override;

    void Form_Load();
    // Key code 112 (F1): the window's help topic.
    void Form_KeyUp(int keyCode);
    void cboInternet_Click();
    void cboInternet_KeyPress(int keyAscii);
    void cmdInternet_Click(int index);
    // Button 1 "Navigate": 1 Back, 2 Forward; button 5 "Save As": 1 Link, 2 HTML Page.
    void tbarInternet_ButtonMenuClick(int button, int entry);
    void wbInternet_DocumentComplete();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CreateToolbar();
    QToolButton *AddDropDown(int index, const QString &caption, const QStringList &entries);
    void SaveAs(bool asLink);

    QWebEngineProfile *profile_ = nullptr;
    QNetworkAccessManager *network_ = nullptr;
    bool givenUpByUser_ = false;
    qint64 mostBytesHeld_ = 0;
};
