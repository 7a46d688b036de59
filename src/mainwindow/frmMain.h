#pragma once

#include "ContextMenuRules.h"
#include "core/HotNode.h"
#include "core/NavigationHistory.h"
#include "platform/RefusalMark.h"
#include "search/SearchQuery.h"
#include "views/BrowseTree.h"
#include "views/GridQueries.h"
#include "views/MainWindowHub.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class DataGrid;
class GridDataControl;
class ImageControl;
class QComboBox;
class QAction;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidgetItem;
class TreeControl;

// The pointer position last seen over the view tab, in twips; it decides which view the
// tab's click shows.
inline float gsngTabX = 0;
inline float gsngTabY = 0;

// The main window: the hub through which every subsystem shows and refreshes items. It
// holds the browse view (tree, grid) and the search view, with one thumbnail and one info
// strip between them.
class frmMain : public QMainWindow, public NavigationTarget, public MainWindowHub {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Set as the very last step of the load; the splash shows the window only then.
    bool bLoading = false;
    // "QUERY" while the load fills the search lists, "EDIT" afterwards.
    QString Tag;

    // Toolbar.
    QWidget *picToolBar = nullptr;
    QWidget *cbarVobix = nullptr;
    std::array<QToolButton *, 12> cmdTBarBtns{};
    QLabel *picVobixLogo = nullptr;

    // The views' panel and the frame pictures around them.
    QWidget *picTabs = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *Image3 = nullptr, *Image4 = nullptr, *Image5 = nullptr, *Image6 = nullptr, *Image7 = nullptr,
        *Image8 = nullptr, *Image10 = nullptr, *Image11 = nullptr;
    QLabel *picTabInfo = nullptr;
    std::array<QLabel *, 14> lblVobix{};
    // 6 and 7 are the Back and Forward buttons; the others hold pictures.
    std::array<QLabel *, 13> picVobix{};
    ImageControl *imgCtrlMain = nullptr;

    // Browse view.
    std::array<TreeControl *, 1> ptrvwVobix{};
    DataGrid *tdbgrdVobix = nullptr;
    GridDataControl *adatDocs = nullptr;

    // Search view.
    QTabWidget *SSTab1 = nullptr;
    std::array<TreeControl *, 1> ptrvwSearch{};
    DataGrid *tdbgrdSearch = nullptr;
    GridDataControl *adatSearch = nullptr;
    std::array<QLineEdit *, 8> txtVobix{};
    std::array<QComboBox *, 3> cboVobix{};
    std::array<QPushButton *, 2> cmdVobix{};
    QPushButton *cmdLocate = nullptr;

    // Menu bar.
    QMenu *mnuFile = nullptr, *mnuOper = nullptr, *mnuTools = nullptr, *mnuHelp = nullptr;
    QAction *mnuFileSettings = nullptr, *mnuFileSelScanner = nullptr, *mnuFileBackUp = nullptr,
        *mnuFileRestore = nullptr, *mnuFileExit = nullptr;
    QAction *mnuOperCabinet = nullptr, *mnuOperDrawer = nullptr, *mnuOperFolder = nullptr, *mnuOperDocument = nullptr;
    QAction *mnuToolsTransfer = nullptr, *mnuToolsImport = nullptr, *mnuToolsExport = nullptr,
        *mnuToolsSearch = nullptr, *mnuToolsView = nullptr, *mnuToolsInternet = nullptr, *mnuToolsOpenWith = nullptr,
        *mnuToolsLoadTemplate = nullptr;
    QAction *mnuHelpVobix = nullptr, *mnuHelpAbout = nullptr;

    // The browse tree's context menu; the entries stay visible, only their state changes.
    QMenu *mnuPU = nullptr;
    QAction *mnuPUCreateCabinet = nullptr, *mnuPUCreateDrawer = nullptr, *mnuPUCreateFolder = nullptr,
        *mnuPUExport = nullptr, *mnuPUTransfer = nullptr, *mnuPUProp = nullptr, *mnuPUScan = nullptr,
        *mnuPUView = nullptr, *mnuPUDel = nullptr, *mnuPURestore = nullptr, *mnuPURoute = nullptr;

    // The result tree's context menu.
    QMenu *mnuS = nullptr;
    QAction *mnuSProp = nullptr, *mnuSView = nullptr;

    // Node pictures: unlocked and locked items, the recycle bin and deleted items.
    TreePictures Pictures;
    std::array<QPixmap, 2> imgLstTabs;  // browse view in front, search view in front
    std::array<QPixmap, 4> imgLstNav;   // Back off, Back on, Forward off, Forward on

    // Grid fillers: list an item's children into a grid with its count and size labels.
    // The key "-1" empties the grid.
    void GetDrawersForCab(const QString &sCabinetID, DataGrid *tdbgrdTmp, QLabel *lblTmp);
    void GetFoldersForDrawer(const QString &sCabinetID, DataGrid *tdbgrdTmp, QLabel *lblTmp);
    void GetDocsForFolder(const QString &sFolderID, DataGrid *tdbgrdTmp, QLabel *lblTmp, QLabel *lblTmp2);
    void GetDocsForDoc(const QString &sDocID, DataGrid *tdbgrdTmp, QLabel *lblTmp, QLabel *lblTmp2);
    // MainWindowHub
    TreeControl *BrowseTree() const override { return ptrvwVobix[0]; }
    TreeControl *ResultTree() const override { return ptrvwSearch[0]; }
    DataGrid *BrowseGrid() const override { return tdbgrdVobix; }
    DataGrid *SearchGrid() const override { return tdbgrdSearch; }
    const TreePictures &NodePictures() const override { return Pictures; }
    void TreeViewClick(int index, QTreeWidgetItem *node) override;
    void ListInBrowseGrid(const QString &suffix, const QString &key) override { ListInGrid(tdbgrdVobix, suffix, key); }
    void RelistShownGrid() override;
    void RelistGrids() override;
    void RelistGridsShowing(const QString &key) override;

    // Lists a node of the result tree as a click on it would.
    void TVSearchClick(int iIdx, QTreeWidgetItem *sNode);
    qint64 TotalSize() const { return mlTotalSize; }

    // NavigationTarget
    void SetBackEnabled(bool enabled) override;
    void SetForwardEnabled(bool enabled) override;
    void ShowHistoryNode(const QString &key) override;
    bool NodeIsOpen(const QString &key) const override;
    bool NavButtonEnabled(int index) const;

    // The green open padlock of the node's kind, for a locked item opened with the password.
    QIcon UnlockedPicture(const QString &key) const;

public slots:
    void MDIForm_Load();
    void MDIForm_Resize();
    void MDIForm_Unload();
    void Image2_MouseMove(double x, double y);
    void Image2_Click();
    void lblVobix_MouseMove(int index, double x);
    void ptrvwVobix_NodeClick(int index, QTreeWidgetItem *node, double x, double y);
    void tdbgrdVobix_RowChange();
    void tdbgrdVobix_DoubleClick();
    void tdbgrdVobix_HeaderClick(int column);
    void ptrvwVobix_KeyUp(int index, int keyCode, Qt::KeyboardModifiers shift);
    void ptrvwVobix_MouseMove(int index, Qt::KeyboardModifiers shift, double x, double y);
    void ptrvwVobix_NodeRightClick(int index, QTreeWidgetItem *node, double x, double y);
    void picVobix_Click(int index);

    // The search view: the query's lists and buttons, the result tree and the result grid.
    void cboVobix_Click(int index);
    void cmdVobix_Click(int index);
    void cmdLocate_Click();
    void txtVobix_GotFocus(int index);
    void txtVobix_KeyPress(int index, int keyAscii);
    void ptrvwSearch_NodeClick(int index, QTreeWidgetItem *node, double x, double y);
    void ptrvwSearch_KeyUp(int index, int keyCode, Qt::KeyboardModifiers shift);
    void ptrvwSearch_MouseMove(int index, Qt::KeyboardModifiers shift, double x, double y);
    void ptrvwSearch_NodeRightClick(int index, QTreeWidgetItem *node, double x, double y);
    void mnuSProp_Click();
    void mnuSView_Click();
    void tdbgrdSearch_DoubleClick();
    void tdbgrdSearch_HeaderClick(int column);
    void tdbgrdSearch_RowChange();

    // Commands of the toolbar and the menus.
    void cmdTBarBtns_Click(int index);
    void cmdTBarBtns_MouseEnter(int index);
    void imgCtrlMain_DoubleClick();
    void mnuToolsSearch_Click();
    void mnuToolsImport_Click();
    void mnuToolsTransfer_Click();
    void mnuToolsExport_Click();
    void mnuToolsLoadTemplate_Click();
    void mnuToolsInternet_Click();
    void mnuHelpVobix_Click();
    void mnuHelpAbout_Click();
    void mnuFileExit_Click();
    void mnuFileSelScanner_Click();
    void mnuFileBackUp_Click();
    void mnuFileRestore_Click();
    void mnuOperDocument_Click();
    // Administration.
    void mnuFileSettings_Click();
    void mnuToolsOpenWith_Click();

    // Context-menu commands on the browse tree's selected node.
    void mnuPUCreateCabinet_Click();
    void mnuPUCreateDrawer_Click();
    void mnuPUCreateFolder_Click();
    void mnuPUProp_Click();
    void mnuPUScan_Click();
    void mnuPUDel_Click();
    void mnuPURestore_Click();
    void mnuPUView_Click();
    void mnuPUTransfer_Click();
    void mnuPUExport_Click();
    void mnuPURoute_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The node selected at the exit, for the next start; dropped when it cannot be stored.
    void StoreSelectedKey();
    void CreateToolbar(QWidget *client);
    void CreateViews(QWidget *client);
    void CreateSearchView();
    void ConnectSearchView();
    // Watches the query fields' focus; consumes no event.
    void HandleSearchViewEvent(QObject *watched, QEvent *event);
    // The query as the search view's fields and lists hold it.
    SearchFields QueryFields() const;
    // What a search left: the key of the node added last (empty when none was), and whether
    // it ran to its end rather than stopping at a reported failure.
    struct SearchOutcome {
        QString lastAddedKey;
        bool completed = false;
    };
    // Runs the query into the emptied result tree and writes the found count.
    SearchOutcome RunSearchQuery();
    // The search lists refilled from the database, each keeping its chosen container while
    // that is live.
    void RefillSearchLists();
    // Marks each date field whose text is no date and puts the user in the first; true when
    // there was one, and List is not to run.
    bool RefuseUnreadableDates();
    // Empties the search grid, its labels and the thumbnail.
    void EmptySearchGrid();
    void CreateContextMenu();
    void CreateMenuBar();
    void ConnectContextMenu();
    void ViewOrRun();
    void PrintCurrentDocument();
    // The file a command acts on: the current row of the grid the rule chooses.
    DataGrid *GridWithCurrentRow() const;
    void ConnectTreeEvents();
    void ApplyContextMenuState(QTreeWidgetItem *node);
    ContextMenuState ContextMenuStateOf(const QTreeWidgetItem *node) const;
    bool HandleTreeEvent(QObject *watched, QEvent *event);
    void LoadPictures();
    void SetNavButton(QLabel *button, const QPixmap &picture, bool disabled);
    void SetGridColumns(TreeControl *tree, DataGrid *grid);
    void FillGrid(GridListing listing, const QString &key, DataGrid *grid, QLabel *countLabel, QLabel *sizeLabel);
    void EmptyGridLabels(const DataGrid *grid);
    void RefreshThumbnail(DataGrid *grid, TreeControl *tree, QLabel *sizeLabel, bool searchView);
    // Lists an item in the grid with the filler of its kind and the grid's own labels; with
    // `key` "-1" the same filler empties the grid, as a refused password does.
    void ListInGrid(DataGrid *grid, const QString &suffix, const QString &key);
    // After a tree changed under its grid: the grid lists the tree's selected node when it
    // is a live item outside any lock, else nothing, never an item that has just gone.
    void ListSelectedWithoutAsking(DataGrid *grid);
    // The grid listed again as above, on the item it showed. An empty result tree leaves the
    // search grid as the last List left it.
    void RelistKeepingRow(DataGrid *grid);
    bool SearchViewShown() const;
    // Whether the grid lists the document of `key`, or its tree has that document selected.
    bool GridShowsDocument(const DataGrid *grid, const QString &key) const;
    DataGrid *GridOnView() const { return SearchViewShown() ? tdbgrdSearch : tdbgrdVobix; }
    TreeControl *TreeOf(const DataGrid *grid) const { return IsBrowseGrid(grid) ? ptrvwVobix[0] : ptrvwSearch[0]; }
    // The properties dialog of a tree's item by its key; `containersViewOnly` shows a
    // cabinet, drawer or folder without letting it be changed.
    void OpenItemProperties(const QString &key, bool containersViewOnly);
    // The row's count label, size label and thumbnail.
    void GridRowChange(DataGrid *grid, TreeControl *tree, QLabel *countLabel, QLabel *sizeLabel);
    // A double-click on a grid: the current row's node in the grid's tree, unless it is
    // missing or locked, is selected and listed; a document then opens. Only the browse
    // view records the visit.
    void GridDoubleClick(DataGrid *grid);
    // A header click: sorts by the column, ascending first and then alternating.
    void SortGrid(GridDataControl *dataControl, int column);
    // Unlock gate, selection, listing and history entry of a visit; false when the
    // password was refused.
    bool VisitNode(QTreeWidgetItem *node, bool select, bool record);
    // The unlock gate, then the node (selected first when `select`) listed in the grid
    // of its tree; false when the password was refused, which empties the grid.
    bool OpenNode(TreeControl *tree, DataGrid *grid, QTreeWidgetItem *node, bool select);
    bool IsOpenDocumentRow(DataGrid *grid, TreeControl *tree, int row) const;
    QString SizeText(const GridDataControl *data, int row, bool searchForm) const;
    bool IsBrowseGrid(const DataGrid *grid) const { return grid == tdbgrdVobix; }
    QIcon GridPicture(const GridDataControl *dataControl, int row) const;

    qint64 mlTotalSize = 0;
    QString msSortKey;
    // One hover highlight for the browse and the search tree.
    HotNode moHotNode;
    // The marks of the search's date fields, from and to, while their text is refused.
    std::array<std::unique_ptr<RefusalMark>, 2> dateMarks_;
    bool listingRunning_ = false;
    std::function<void()> pendingListing_;
};

// The tooltip of a toolbar button, 0 to 11.
QString ToolbarText(int index);

// The one main window of the run, or nullptr before it is loaded.
frmMain *MainForm();
// Creates the main window without showing it and runs its load.
frmMain *LoadMainForm();
