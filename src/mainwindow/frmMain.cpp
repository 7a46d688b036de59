/*
 * Builds the main window, lays it out, switches it between a browse view and a search view, and
 * winds the program down when it closes. The constructor only creates and connects controls;
 * MDIForm_Load then opens the database and fills them, so it has to run once after construction.
 * Both views share the same area of picTabs and are swapped by visibility alone. Mouse events on
 * plain labels reach their handlers through eventFilter, while each resize recomputes the whole
 * layout from the tab picture outwards.
 */
#include "frmMain.h"

#include "core/BackupReminder.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "core/Globals.h"
#include "core/HandlerGuard.h"
#include "core/Lookups.h"
#include "core/NodeKeys.h"
#include "platform/Colours.h"
#include "platform/Connection.h"
#include "platform/DbError.h"
#include "platform/FittedText.h"
#include "platform/ImageControl.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"
#include "views/DataGrid.h"
#include "views/MainArtwork.h"

#include <QCloseEvent>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Places and sizes of controls in twips, as the layout rules give them.
double L(const QWidget *w) { return PixelsToTwips(w->x()); }
double T(const QWidget *w) { return PixelsToTwips(w->y()); }
double W(const QWidget *w) { return PixelsToTwips(w->width()); }
double H(const QWidget *w) { return PixelsToTwips(w->height()); }
double B(const QWidget *w) { return T(w) + H(w); }
// Each setter changes one measure and leaves the other in its exact pixels. Widgets store whole
// pixels, so a value read back can differ slightly from the twips that were set.
void SetL(QWidget *w, double twips) { w->move(TwipsToPixels(twips), w->y()); }
void SetT(QWidget *w, double twips) { w->move(w->x(), TwipsToPixels(twips)); }
// The layout formulas subtract fixed margins and can go below zero in a small space; the size then
// stops at 0.
void SetW(QWidget *w, double twips) { w->resize(std::max(0, TwipsToPixels(twips)), w->height()); }
void SetH(QWidget *w, double twips) { w->resize(w->width(), std::max(0, TwipsToPixels(twips))); }


QLabel *NewLabel(QWidget *parent, const QString &name, const QString &text = QString())
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// A release ends a click only for the left button and inside the control it was pressed on.
bool IsClickRelease(const QObject *control, const QMouseEvent *release)
{
    // Qt sends the release to the widget that took the press, even when the pointer has left it,
    // so the rectangle test is what drops a press that was dragged away. An object that is no
    // widget gives null and counts as no click.
    const auto *widget = qobject_cast<const QWidget *>(control);
    return widget && release->button() == Qt::LeftButton && widget->rect().contains(release->position().toPoint());
}

}

// The toolbar buttons' places, in twips.
// How long the exit's own writes wait for another program's write transaction.
constexpr std::chrono::seconds kExitWriteWait{1};
// The buttons are 720 twips wide and their lefts lie 720 to 780 apart, so neighbours touch at the
// closest but never overlap.
constexpr int kToolbarLefts[12] = {30, 810, 1530, 2280, 3030, 3780, 4530, 5280, 6030, 6780, 7530, 8280};

// Null when no window is registered or the registered one is of another class, so callers have to
// test the result.
frmMain *MainForm() { return qobject_cast<frmMain *>(MainWindowWidget()); }

// The constructor has already registered the window when MDIForm_Load runs, so MainForm() finds it
// during the load. The window must come from new, because it deletes itself on close.
frmMain *LoadMainForm()
{
    auto *main = new frmMain;
    main->MDIForm_Load();
    return main;
}

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vobix"));
    // The smallest size at which both views stay usable.
    setMinimumSize(TwipsToPixels(12000), TwipsToPixels(9000));
    resize(TwipsToPixels(11880), TwipsToPixels(7755));

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    SetBackgroundColour(client, palette().color(QPalette::Dark));
    setCentralWidget(client);
    // The order matters from here on: the views take their pictures from the lists filled here,
    // the search view copies the browse grid's geometry, and the connect steps need the controls
    // to exist.
    LoadPictures();
    CreateToolbar(client);
    CreateViews(client);
    CreateSearchView();
    CreateContextMenu();
    CreateMenuBar();
    ConnectContextMenu();
    ConnectTreeEvents();
    ConnectSearchView();

    RegisterMainWindow(this, picToolBar);
}

frmMain::~frmMain()
{
    // Another window may have been registered in the meantime; its registration must survive this
    // one's end.
    if (MainWindowWidget() == this)
        RegisterMainWindow(nullptr, nullptr);
}

void frmMain::LoadPictures()
{
    Pictures = DrawnTreePictures();

    const QSize tab = TwipsRect(0, 0, 2925, 750).size();
    // Index 0 is the picture for the browse view and index 1 the one for the search view, as
    // Image2_Click picks them.
    imgLstTabs = {MainArtwork::TabPicture(false, tab), MainArtwork::TabPicture(true, tab)};
    const QSize arrow = TwipsRect(0, 0, 300, 315).size();
    // The plain "previous" arrow is at index 0 and the plain "next" arrow at index 2; each is
    // followed by its second variant. CreateViews relies on this order.
    imgLstNav = {MainArtwork::NavArrow(true, false, arrow), MainArtwork::NavArrow(true, true, arrow),
                 MainArtwork::NavArrow(false, false, arrow), MainArtwork::NavArrow(false, true, arrow)};
}

void frmMain::CreateToolbar(QWidget *client)
{
    picToolBar = new QWidget(client);
    picToolBar->setObjectName(QStringLiteral("picToolBar"));
    picToolBar->setGeometry(TwipsRect(0, 0, 11880, 780));
    SetBackgroundColour(picToolBar, QColor(192, 192, 192));

    cbarVobix = new QWidget(picToolBar);
    cbarVobix->setObjectName(QStringLiteral("cbarVobix"));
    cbarVobix->setGeometry(TwipsRect(0, 0, 13605, 780));
    for (int index = 0; index < 12; ++index) {
        auto *button = new QToolButton(cbarVobix);
        button->setObjectName(QStringLiteral("cmdTBarBtns%1").arg(index));
        button->setGeometry(TwipsRect(kToolbarLefts[index], index == 2 ? 60 : 30, 720, 720));
        button->setToolTip(ToolbarText(index));
        button->setIcon(MainArtwork::ToolbarIcon(index));
        button->setIconSize(QSize(32, 32));
        button->setAutoRaise(true);
        cmdTBarBtns[index] = button;
    }
    picVobixLogo = NewLabel(cbarVobix, QStringLiteral("picVobixLogo"));
    picVobixLogo->setGeometry(TwipsRect(10440, 0, 2775, 720));
    picVobixLogo->setPixmap(MainArtwork::Logo(picVobixLogo->size()));
}

void frmMain::CreateViews(QWidget *client)
{
    picTabs = new QWidget(client);
    picTabs->setObjectName(QStringLiteral("picTabs"));
    picTabs->setGeometry(TwipsRect(0, 780, 11880, 6480));

    // The piece is sized before its picture is drawn, since the picture is made for that size.
    // Scaled contents then let MDIForm_Resize stretch an edge without drawing it again.
    auto framePiece = [this](const char *name, int width, int height, MainArtwork::FramePart part) {
        QLabel *piece = NewLabel(picTabs, QString::fromLatin1(name));
        piece->resize(TwipsToPixels(width), TwipsToPixels(height));
        piece->setScaledContents(true);
        piece->setPixmap(MainArtwork::FramePiece(part, piece->size()));
        return piece;
    };
    using Part = MainArtwork::FramePart;
    Image3 = framePiece("Image3", 1710, 255, Part::TopEdge);
    Image4 = framePiece("Image4", 300, 360, Part::TopRightCorner);
    Image5 = framePiece("Image5", 315, 345, Part::BottomLeftCorner);
    Image6 = framePiece("Image6", 240, 255, Part::BottomRightCorner);
    Image7 = framePiece("Image7", 270, 270, Part::LeftEdge);
    Image8 = framePiece("Image8", 210, 375, Part::BottomEdge);
    Image10 = framePiece("Image10", 225, 270, Part::RightEdge);

    Image11 = NewLabel(picTabs, QStringLiteral("Image11"));
    Image11->setGeometry(TwipsRect(60, 600, 3735, 3300));
    Image11->setScaledContents(true);
    Image11->setPixmap(MainArtwork::TreeBackground(QSize(250, 220)));

    Image2 = NewLabel(picTabs, QStringLiteral("Image2"));
    Image2->setGeometry(TwipsRect(-30, 120, 2925, 750));
    Image2->setPixmap(imgLstTabs[0]);
    // Without tracking, moves would arrive only while a button is held. A label has no click
    // signal either, so both moves and clicks are picked up in eventFilter.
    Image2->setMouseTracking(true);
    Image2->installEventFilter(this);

    picTabInfo = NewLabel(picTabs, QStringLiteral("picTabInfo"));
    picTabInfo->setGeometry(TwipsRect(5100, 150, 6000, 495));
    picTabInfo->setPixmap(MainArtwork::InfoStrip(picTabInfo->size()));

    QFont labelFont(QStringLiteral("MS Sans Serif"));
    labelFont.setPointSizeF(9.75);
    // Labels 8 and 9 belong to the browse view, 4 and 5 to the search view. The second pair gets
    // no place here; MDIForm_Load lays it exactly over the first.
    for (int index : {4, 5, 8, 9}) {
        lblVobix[index] = NewLabel(picTabInfo, QStringLiteral("lblVobix%1").arg(index));
        lblVobix[index]->setAlignment(Qt::AlignCenter);
        lblVobix[index]->setFont(labelFont);
        lblVobix[index]->setMouseTracking(true);
        lblVobix[index]->installEventFilter(this);
    }
    lblVobix[8]->setGeometry(TwipsRect(3660, 180, 1350, 240));
    lblVobix[8]->setToolTip(QStringLiteral("object(s)"));
    lblVobix[9]->setGeometry(TwipsRect(120, 180, 3435, 240));

    const std::pair<int, const char *> arrows[] = {{6, "Previous selected item"}, {7, "Next selected item"}};
    for (const auto &[index, tip] : arrows) {
        picVobix[index] = NewLabel(picTabInfo, QStringLiteral("picVobix%1").arg(index));
        picVobix[index]->setGeometry(TwipsRect(index == 6 ? 5190 : 5580, 120, 300, 315));
        picVobix[index]->setToolTip(QString::fromLatin1(tip));
        picVobix[index]->setScaledContents(true);
        picVobix[index]->installEventFilter(this);
    }
    picVobix[6]->setPixmap(imgLstNav[0]);
    picVobix[7]->setPixmap(imgLstNav[2]);

    ptrvwVobix[0] = new TreeControl(picTabs);
    ptrvwVobix[0]->setObjectName(QStringLiteral("ptrvwVobix0"));
    ptrvwVobix[0]->setGeometry(TwipsRect(120, 690, 3645, 3000));
    connect(ptrvwVobix[0], &QTreeWidget::itemClicked, this, Guarded([this](QTreeWidgetItem *node) {
        // A mouse click is a visit: a non-zero position records it in the history.
        ptrvwVobix_NodeClick(0, node, 1, 1);
    }));

    adatDocs = new GridDataControl(this);
    adatDocs->setObjectName(QStringLiteral("adatDocs"));
    // The grid's data control asks for a row's picture through this callback, and passes itself
    // along because adatSearch uses the same GridPicture function.
    adatDocs->SetPictureSource([this](int row) { return GridPicture(adatDocs, row); });
    tdbgrdVobix = new DataGrid(adatDocs, picTabs);
    tdbgrdVobix->setObjectName(QStringLiteral("tdbgrdVobix"));
    tdbgrdVobix->setGeometry(TwipsRect(3795, 690, 7955, 3000));
    connect(tdbgrdVobix, &DataGrid::RowChange, this, Guarded(this, &frmMain::tdbgrdVobix_RowChange));

    imgCtrlMain = new ImageControl(picTabs);
    imgCtrlMain->setObjectName(QStringLiteral("imgCtrlMain"));
    imgCtrlMain->resize(TwipsToPixels(1425), TwipsToPixels(1425));
    imgCtrlMain->setToolTip(QStringLiteral("Thumbnail image"));
    SetBackgroundColour(imgCtrlMain, Qt::white);
    imgCtrlMain->hide();

    // Hidden picture sources of the grids' type column.
    const MainArtwork::Item containers[] = {MainArtwork::Item::Cabinet, MainArtwork::Item::Drawer,
                                            MainArtwork::Item::Folder};
    for (int index = 1; index <= 3; ++index) {
        picVobix[index] = NewLabel(this, QStringLiteral("picVobix%1").arg(index));
        // The pictures are numbered from 1 but the array from 0: picVobix[1] takes containers[0],
        // the cabinet.
        picVobix[index]->setPixmap(MainArtwork::GridPicture(containers[index - 1], QSize(32, 32)));
        picVobix[index]->hide();
    }
}

void frmMain::CreateSearchView()
{
    SSTab1 = new QTabWidget(picTabs);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(TwipsRect(120, 780, 3645, 2400));
    for (int index = 0; index < 8; ++index) {
        // The fields and lists are created without a parent; adding them to a page's layout below
        // hands them to that page, which then owns them. One left out of the layouts would have no
        // owner.
        txtVobix[index] = new QLineEdit;
        txtVobix[index]->setObjectName(QStringLiteral("txtVobix%1").arg(index));
    }
    for (int index = 0; index < 3; ++index) {
        cboVobix[index] = new QComboBox;
        cboVobix[index]->setObjectName(QStringLiteral("cboVobix%1").arg(index));
    }
    cboVobix[1]->setEnabled(false);
    cboVobix[2]->setEnabled(false);

    auto grid = [](QWidget *page) {
        auto *layout = new QGridLayout(page);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->setVerticalSpacing(4);
        return layout;
    };
    auto *keywords = new QWidget;
    QGridLayout *keywordsLayout = grid(keywords);
    lblVobix[0] = NewLabel(keywords, QStringLiteral("lblVobix0"), QStringLiteral("Type in the &word(s) to search for:"));
    // The buddy makes the mnemonic in "&word(s)" move the focus to the keyword field.
    lblVobix[0]->setBuddy(txtVobix[0]);
    keywordsLayout->addWidget(lblVobix[0], 0, 0);
    keywordsLayout->addWidget(txtVobix[0], 1, 0);
    keywordsLayout->setRowStretch(2, 1);

    auto *subset = new QWidget;
    QGridLayout *subsetLayout = grid(subset);
    const char *subsetCaptions[] = {"Cabinet:", "Drawer:", "Folder:"};
    for (int index = 0; index < 3; ++index) {
        lblVobix[index + 1] = NewLabel(subset, QStringLiteral("lblVobix%1").arg(index + 1),
                                       QString::fromLatin1(subsetCaptions[index]));
        // Each level takes two rows, the caption above its list. Folder, at index 2, fills rows 4
        // and 5, so row 6 is the first free one and takes the spare height.
        subsetLayout->addWidget(lblVobix[index + 1], index * 2, 0);
        subsetLayout->addWidget(cboVobix[index], index * 2 + 1, 0);
    }
    subsetLayout->setRowStretch(6, 1);

    auto *advanced = new QWidget;
    QGridLayout *advancedLayout = grid(advanced);
    // Adds one captioned line of the Advanced page. With two fields they share the second column
    // as a from-to pair, such as txtVobix[1] and txtVobix[5] for the date; a null second field
    // leaves the line with one.
    auto row = [&](int labelIndex, const char *caption, int rowNumber, QWidget *from, QWidget *to) {
        lblVobix[labelIndex] = NewLabel(advanced, QStringLiteral("lblVobix%1").arg(labelIndex), QString::fromLatin1(caption));
        advancedLayout->addWidget(lblVobix[labelIndex], rowNumber, 0);
        auto *fields = new QHBoxLayout;
        fields->setSpacing(2);
        fields->addWidget(from);
        if (to)
            fields->addWidget(to);
        advancedLayout->addLayout(fields, rowNumber, 1);
    };
    row(10, "Date:", 0, txtVobix[1], txtVobix[5]);
    row(11, "Amt:", 1, txtVobix[2], txtVobix[4]);
    row(12, "Ref #:", 2, txtVobix[3], nullptr);
    row(6, "Field1:", 3, txtVobix[6], nullptr);
    row(13, "Field2:", 4, txtVobix[7], nullptr);
    advancedLayout->setRowStretch(5, 1);

    SSTab1->addTab(keywords, QStringLiteral("Keywords"));
    SSTab1->addTab(subset, QStringLiteral("Subset"));
    SSTab1->addTab(advanced, QStringLiteral("Advanced"));

    cmdVobix[0] = new QPushButton(QStringLiteral("&List"), picTabs);
    cmdVobix[0]->setToolTip(QStringLiteral("List items matching query fields"));
    cmdVobix[1] = new QPushButton(QStringLiteral("&Reset"), picTabs);
    cmdVobix[1]->setToolTip(QStringLiteral("Clear all query fields"));
    for (int index = 0; index < 2; ++index)
        cmdVobix[index]->setObjectName(QStringLiteral("cmdVobix%1").arg(index));
    cmdLocate = new QPushButton(picTabs);
    cmdLocate->setObjectName(QStringLiteral("cmdLocate"));
    cmdLocate->setToolTip(QStringLiteral("Locate"));
    cmdLocate->setIcon(MainArtwork::ToolbarIcon(8));
    // A count too long for the row is set smaller, not cut off.
    lblVobix[7] = new FittedLabel(QStringLiteral("Found: 0"), picTabs);
    lblVobix[7]->setObjectName(QStringLiteral("lblVobix7"));

    ptrvwSearch[0] = new TreeControl(picTabs);
    ptrvwSearch[0]->setObjectName(QStringLiteral("ptrvwSearch0"));
    adatSearch = new GridDataControl(this);
    adatSearch->setObjectName(QStringLiteral("adatSearch"));
    adatSearch->SetPictureSource([this](int row) { return GridPicture(adatSearch, row); });
    tdbgrdSearch = new DataGrid(adatSearch, picTabs);
    tdbgrdSearch->setObjectName(QStringLiteral("tdbgrdSearch"));
    tdbgrdSearch->setGeometry(tdbgrdVobix->geometry());
    // The design column widths: the document layout at the design size, kept until a
    // selection lays the columns out again.
    SetGridColumns(ptrvwVobix[0], tdbgrdVobix);
    SetGridColumns(ptrvwSearch[0], tdbgrdSearch);
    // The program starts in the browse view, so all that belongs to the search view is hidden
    // until Image2_Click shows it.
    for (QWidget *control : std::initializer_list<QWidget *>{SSTab1, cmdVobix[0], cmdVobix[1], cmdLocate, lblVobix[7],
                                                              ptrvwSearch[0], tdbgrdSearch})
        control->hide();
    // Later siblings are stacked above earlier ones, and the search grid was created after the
    // thumbnail; without the raise it would cover it.
    imgCtrlMain->raise();
}

// Opens the database first, since the tree, the lists, the captions and the scanner's name are all
// read from it. Reads that the window can do without catch DbError on the spot; other failures go
// to the caller.
void frmMain::MDIForm_Load()
{
    gsVerMajor = QStringLiteral("2");
    gsVerMinor = QStringLiteral("1");
    SetBackgroundColour(picTabs, QColor(204, 204, 204));
    SetBackgroundColour(picVobix[6], QColor(51, 102, 153));
    SetBackgroundColour(picVobix[7], QColor(51, 102, 153));
    gbStartingUp = true;
    OpenDatabase();

    for (int index : {8, 9, 4, 5})
        lblVobix[index]->clear();
    lblVobix[8]->show();
    lblVobix[9]->show();
    // The search pair of labels lies exactly over the browse pair, so a change of view only has to
    // swap which pair is visible.
    lblVobix[4]->setGeometry(lblVobix[8]->geometry());
    lblVobix[5]->setGeometry(lblVobix[9]->geometry());
    lblVobix[4]->hide();
    lblVobix[5]->hide();

    for (TreeControl *tree : {ptrvwVobix[0], ptrvwSearch[0]}) {
        tree->setRootIsDecorated(true);
        tree->setIndentation(16);
        SetBackgroundColour(tree, QColor(238, 242, 246));
    }

    try {
        ClearKeyHistory();
    } catch (const DbError &) {
        // An old history only costs a few rows; the start goes on.
    }
    FillBrowseTree(*ptrvwVobix[0], Pictures);
    // Selecting comes after the fill, because before it the tree has no node to select. The key is
    // the one StoreSelectedKey wrote at an earlier exit.
    RestoreSelectedNode(*this);

    Tag = QStringLiteral("QUERY");
    const char *allEntries[] = {"All Cabinets", "All Drawers", "All Folders"};
    // The "All" entry goes in first, so that it is the one index 0 selects below. For drawers and
    // folders it is the only entry added here.
    for (int index = 0; index < 3; ++index)
        cboVobix[index]->addItem(QString::fromLatin1(allEntries[index]));
    FillCombo(cboVobix[0], ComboLevel::Cabinets, QString());
    for (QComboBox *combo : cboVobix)
        combo->setCurrentIndex(0);

    tdbgrdSearch->move(tdbgrdVobix->pos());
    SetBackgroundColour(SSTab1, QColor(182, 203, 224));
    ptrvwSearch[0]->hide();
    tdbgrdSearch->hide();
    try {
        // Both grids: a renamed user field keeps its name in the browse grid after a restart too.
        const auto bothGrids = [this](int column) {
            // The column is captured by value because the inner function is used after the outer
            // call has returned. One caption thus reaches the same column of both grids.
            return [this, column](const QString &caption) {
                for (GridDataControl *grid : {adatSearch, adatDocs})
                    grid->SetColumnCaption(column, caption);
            };
        };
        SetFieldCaptions(bothGrids(GridDataControl::Field1Column), bothGrids(GridDataControl::Field2Column));
    } catch (const DbError &) {
        // The columns keep their designed captions.
    }
    try {
        LoadDeviceName();
    } catch (const DbError &) {
        // No stored scanner: the first scan asks for one.
    }
    SSTab1->hide();
    // Cleared only after the fills and the restored selection, so code that tests the flag can
    // tell them from the user's own actions.
    gbStartingUp = false;
    gbUnlockAll = false;
    Tag = QStringLiteral("EDIT");
    setWindowState(Qt::WindowMaximized);
    bLoading = true;
}

// Qt does not support exceptions passing through its event delivery, so whatever the layout throws
// has to end in this handler.
void frmMain::resizeEvent(QResizeEvent *event)
try {
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
} catch (...) {
    EndHandlerFailure();
}

// Every place is computed from controls placed before it, starting with Image2, which stays where
// it is. Moving a line up would make it read the previous layout's values. The offsets are twips
// that make the frame pieces overlap or meet.
void frmMain::MDIForm_Resize()
{
    LetPendingMessagesRun();
    const QWidget *client = centralWidget();
    SetW(cbarVobix, W(client));
    SetW(picToolBar, W(cbarVobix));
    LetPendingMessagesRun();

    SetT(picTabs, T(picToolBar) + H(picToolBar));
    SetW(picTabs, W(client));
    // The height is what the toolbar leaves, less a strip of 400 twips at the bottom.
    SetH(picTabs, H(client) - H(picToolBar) - 400);

    // By the design numbers, Image2 starts at -30 and is 2925 wide, so the top edge starts at
    // 2895. In a picTabs 11880 wide it becomes 11880 - 2895 - 140 = 8845 wide.
    SetL(Image3, L(Image2) + W(Image2));
    SetT(Image3, B(Image2) - 325);
    SetW(Image3, W(picTabs) - L(Image3) - 140);
    SetL(Image4, L(Image3) + W(Image3) - W(Image4) / 2 + 10);
    SetT(Image4, B(Image3) - 330);
    SetT(Image7, B(Image3) - 80);
    SetL(Image7, L(Image2) - 30);
    // This height sets the bottom of the whole view: the lower corners and edge hang from it, and
    // the trees and grids take their height from it.
    SetH(Image7, H(picTabs) - T(Image7) - 300);
    SetL(Image5, L(Image2) - 80);
    SetT(Image5, B(Image7) - H(Image5));
    SetL(Image8, L(Image5) + W(Image5));
    SetT(Image8, B(Image5) - H(Image8) + 80);
    SetW(Image8, W(picTabs) - L(Image8) - 220);
    SetL(Image6, L(Image4) + W(Image4) - W(Image6) - 20);
    SetT(Image6, B(Image8) - H(Image6) - 120);
    SetT(Image10, B(Image4));
    SetL(Image10, L(Image4) + W(Image4) - W(Image10) - 50);
    // The right edge spans the gap between the two right corners, with 20 twips of overlap, so
    // both corners have to be in place first.
    SetH(Image10, T(Image6) - T(Image10) + 20);

    TreeControl *tree = ptrvwVobix[0];
    // With Image2 at 120 and 750 high this gives 120 + 570 = 690, the top the tree was created
    // with.
    SetT(tree, T(Image2) + 0.76 * H(Image2));
    SetH(tree, H(Image7) - 170);
    SetL(tree, L(Image2) + 120);

    SetT(SSTab1, T(tree) + 90);
    SetL(SSTab1, L(tree));
    SetW(SSTab1, W(tree));
    // The query buttons sit under the tabs; the result tree starts below them.
    const double buttonTop = B(SSTab1) + 60;
    // The buttons are sized in pixels, unlike the rest. Reset starts 64 pixels after List, which
    // is 60 wide, leaving a gap of 4.
    cmdVobix[0]->setGeometry(TwipsToPixels(L(SSTab1)), TwipsToPixels(buttonTop), 60, 26);
    cmdVobix[1]->setGeometry(cmdVobix[0]->geometry().translated(64, 0));
    // QRect's right() is the last pixel inside the rectangle, so adding 5 leaves the same gap of 4
    // pixels.
    cmdLocate->setGeometry(cmdVobix[1]->geometry().right() + 5, cmdVobix[0]->y(), 30, 26);
    // The found count takes the rest of the row.
    const int countLeft = cmdLocate->geometry().right() + 6;
    // The label ends level with the tabs, but keeps at least 80 pixels even if it then reaches
    // past them.
    lblVobix[7]->setGeometry(countLeft, cmdVobix[0]->y(), std::max(80, SSTab1->geometry().right() - countLeft), 26);

    TreeControl *search = ptrvwSearch[0];
    SetL(search, L(SSTab1));
    SetT(search, B(cmdVobix[0]) + 60);
    SetW(search, W(tree));
    // The result tree ends level with the browse tree, whose height must be set by now. If the
    // tabs and buttons use up that height, it shrinks to 0.
    SetH(search, B(tree) - T(search));

    SetL(tdbgrdVobix, L(tree) + W(tree) + 30);
    SetT(tdbgrdVobix, T(tree));
    SetH(tdbgrdVobix, H(tree));
    // Together with the gap of 30 on its left, the 190 leaves 160 twips free on the right: in a
    // width of 11880 the grid ends at 11720.
    SetW(tdbgrdVobix, W(picTabs) - W(tree) - L(tree) - 190);
    tdbgrdSearch->setGeometry(tdbgrdVobix->geometry());

    SetT(Image11, T(tree));
    SetH(Image11, H(tree));
    SetL(Image11, L(tree));

    // The columns are laid out again only now, when both grids have their new widths.
    SetGridColumns(ptrvwVobix[0], tdbgrdVobix);
    SetGridColumns(ptrvwSearch[0], tdbgrdSearch);

    SetL(imgCtrlMain, L(tdbgrdVobix));
    SetT(imgCtrlMain, B(tdbgrdVobix) - H(imgCtrlMain));
    SetL(picTabInfo, L(Image10) + W(Image10) / 1.3 - W(picTabInfo));
    // The strip's lower edge lies about a third into the top edge piece. With that piece at 545
    // and 255 high, the strip of 495 starts at about 545 + 88 - 495 = 138.
    SetT(picTabInfo, T(Image3) + H(Image3) / 2.9 - H(picTabInfo));
    LetPendingMessagesRun();
    cbarVobix->update();
    SetL(picVobixLogo, W(cbarVobix) - W(picVobixLogo));
    SetT(picVobixLogo, 30);
}

// Keeps the last pointer position, in twips from the picture's corner, for Image2_Click, which
// gets no position of its own.
void frmMain::Image2_MouseMove(double x, double y)
{
    gsngTabX = float(x);
    gsngTabY = float(y);
}

void frmMain::Image2_Click()
{
    // Both tabs are one picture, so the position decides. Only a point strictly inside this
    // rectangle means browse: x 1000, y 200 does, while x 2000, or x 675 exactly, opens the search
    // view.
    const bool browse = gsngTabX > 675 && gsngTabX < 1635 && gsngTabY > 60 && gsngTabY < 450;
    lblVobix[4]->setVisible(!browse);
    lblVobix[5]->setVisible(!browse);
    lblVobix[8]->setVisible(browse);
    lblVobix[9]->setVisible(browse);
    Image2->setPixmap(imgLstTabs[browse ? 0 : 1]);
    // Runs on every click that chooses the search view, also when it is already showing, so such a
    // click refreshes the captions and lists.
    if (!browse) {
        try {
            SetFieldCaptions(CaptionOf(lblVobix[6]), CaptionOf(lblVobix[13]));
        } catch (const DbError &) {
            // The labels keep their captions.
        }
        // Containers created, renamed or deleted since the lists were filled.
        RefillSearchLists();
    }
    ptrvwSearch[0]->setVisible(!browse);
    tdbgrdSearch->setVisible(!browse);
    SSTab1->setVisible(!browse);
    cmdVobix[0]->setVisible(!browse);
    cmdVobix[1]->setVisible(!browse);
    cmdLocate->setVisible(!browse);
    lblVobix[7]->setVisible(!browse);
    ptrvwVobix[0]->setVisible(browse);
    tdbgrdVobix->setVisible(browse);
    // The thumbnail is shared by both views, so it has to be refreshed from the grid, tree and
    // label of the view now showing.
    if (browse)
        RefreshThumbnail(tdbgrdVobix, ptrvwVobix[0], lblVobix[9], false);
    else
        RefreshThumbnail(tdbgrdSearch, ptrvwSearch[0], lblVobix[5], true);
}

void frmMain::lblVobix_MouseMove(int index, double x)
{
    if (index != 5 && index != 9)
        return;
    QLabel *label = lblVobix[index];
    if (label->text().isEmpty())
        return;
    // One label holds both sizes, and the half under the pointer picks the tip. On a label 3435
    // twips wide the change comes at 1717.5: x 1700 names the selected file, x 1800 the total.
    label->setToolTip(x <= W(label) / 2 ? QStringLiteral("Selected File Size") : QStringLiteral("Total File Size"));
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
try {
    // Filters are installed while the constructor is still running, and the handlers below use
    // controls of both views. The search tree stands for the later ones that are not there yet.
    if (!ptrvwSearch[0])
        return QMainWindow::eventFilter(watched, event);  // the controls are still being built
    // An event the tree handler has dealt with goes no further. The search view's handler only
    // looks on: its events continue through the checks below.
    if (HandleTreeEvent(watched, event))
        return true;
    HandleSearchViewEvent(watched, event);
    if (event->type() == QEvent::Enter) {
        for (int index = 0; index < 12; ++index)
            if (watched == cmdTBarBtns[index])
                cmdTBarBtns_MouseEnter(index);
    }
    if (event->type() == QEvent::MouseMove) {
        // The position is relative to the watched control and is turned into twips, the unit the
        // handlers compare in.
        const QPointF at = static_cast<QMouseEvent *>(event)->position() * kTwipsPerPixel;
        if (watched == Image2)
            Image2_MouseMove(at.x(), at.y());
        for (int index : {5, 9}) {
            if (watched == lblVobix[index])
                lblVobix_MouseMove(index, at.x());
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && IsClickRelease(watched, static_cast<QMouseEvent *>(event))) {
        const QPointF at = static_cast<QMouseEvent *>(event)->position() * kTwipsPerPixel;
        if (watched == Image2) {
            // The position is taken again from the release, so the click is judged by where it
            // ended and not by an earlier move.
            Image2_MouseMove(at.x(), at.y());
            Image2_Click();
        }
        for (int index : {6, 7}) {
            if (watched == picVobix[index])
                picVobix_Click(index);
        }
    }
    return QMainWindow::eventFilter(watched, event);
} catch (...) {
    EndHandlerFailure();
    // After a failure the event counts as handled and does not reach its control.
    return true;
}

// The order is fixed: the selected key and the reminder need the open database, the backup follows
// once their short write wait is over, and the connection is closed last.
void frmMain::MDIForm_Unload()
{
    bool backupWanted = false;
    {
        // What the exit stores is a preference: while another program writes it is dropped
        // rather than keeping the program from closing.
        const BriefWriteWait briefWrites(gcnDB, kExitWriteWait);
        StoreSelectedKey();
        try {
            backupWanted = CheckBackupReminder();
        } catch (const DbError &) {
            // A lost count is no reason to keep the program from ending.
        }
    }
    // The exit goes on once the backup dialog has closed.
    if (backupWanted)
        mnuFileBackUp_Click();
    gcnDB.Close();
}

void frmMain::StoreSelectedKey()
{
    const QString key = ptrvwVobix[0]->SelectedKey();
    const QString suffix = NodeKey::Suffix(key);
    // Other nodes, such as recycle-bin entries, and an empty selection are not remembered; the key
    // stored earlier then stays. A selected "000001C" has the suffix "C" and is stored.
    if (suffix != u"C" && suffix != u"D" && suffix != u"F" && suffix != u"O")
        return;
    try {
        // There is no where clause: the table is treated as holding a single record. On an empty
        // table the update stores nothing and raises no error.
        gcnDB.Execute(QStringLiteral("update SelectedKey set SelectedKey=") + SqlValue(key, SqlKind::Text));
    } catch (const DbError &) {
        // The key stored before stays; the exit goes on.
    }
}

void frmMain::closeEvent(QCloseEvent *event)
try {
    // The unload comes before the accept because it still reads the tree; once the close is
    // accepted, Qt deletes the window.
    MDIForm_Unload();
    event->accept();
} catch (...) {
    EndHandlerFailure();
}
