// The main window's grids: the fillers, the listing of a clicked node and the browse
// grid's row change.
#include "frmMain.h"

#include "core/Database.h"
#include "core/datafolder/DataFiles.h"
#include "core/DialogServices.h"
#include "core/Globals.h"
#include "core/NodeKeys.h"
#include "core/TreeNodes.h"
#include "core/UnlockGate.h"
#include "platform/DbError.h"
#include "platform/ImageControl.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"
#include "platform/Twips.h"
#include "views/DataGrid.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>

#include <cmath>
#include <utility>

namespace {

// A stored size in bytes. A value no file can have (negative, not a number, beyond a
// 64-bit count) counts as 0 rather than being cast into nonsense.
qint64 FileBytes(const QVariant &value)
{
    if (value.isNull())
        return 0;
    // Integers skip the route through double, which can't hold every whole number above 2^53
    // exactly. A negative count becomes 0.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return std::max<qint64>(0, value.toLongLong());
    bool isNumber = false;
    const double bytes = value.toDouble(&isNumber);
    // This is 2^63, one more than the largest qint64. That largest value has no exact double, so
    // the test below uses >= against the first value that no longer fits.
    constexpr double kBeyond64Bits = 9223372036854775808.0;
    if (!isNumber || !std::isfinite(bytes) || bytes < 0 || bytes >= kBeyond64Bits)
        return 0;
    return qint64(bytes);
}

// Bytes as whole kilobytes with thousands separators; nothing for a value that rounds to 0.
QString Kilobytes(qint64 bytes)
{
    // With the default rounding mode a half goes to the even neighbour: 512 bytes give 0.5 and so
    // 0, while 1536 bytes give 1.5 and so 2.
    const qlonglong kb = qlonglong(std::nearbyint(double(bytes) / 1024.0));
    // The locale is fixed so that the separators don't follow the user's system: 2,000,000 bytes
    // always read "1,953".
    return kb == 0 ? QString() : QLocale(QLocale::English).toString(kb);
}

const char *FailureOf(GridListing listing)
{
    switch (listing) {
    case GridListing::Documents: return "Failed to retrieve documents for the selected folder.";
    case GridListing::OneDocument: return "Failed to retrieve document.";
    default: return "Failed to retrieve documents for the selected document file.";
    }
}

}

// No size label is passed on, because FillGrid works out a total size only for the two document
// listings.
void frmMain::GetDrawersForCab(const QString &sCabinetID, DataGrid *tdbgrdTmp, QLabel *lblTmp)
{
    FillGrid(GridListing::Drawers, sCabinetID, tdbgrdTmp, lblTmp, nullptr);
}

// ListInGrid calls this for a key ending in D, so the key handed over is that of the drawer whose
// folders are listed.
void frmMain::GetFoldersForDrawer(const QString &sCabinetID, DataGrid *tdbgrdTmp, QLabel *lblTmp)
{
    FillGrid(GridListing::Folders, sCabinetID, tdbgrdTmp, lblTmp, nullptr);
}

void frmMain::GetDocsForFolder(const QString &sFolderID, DataGrid *tdbgrdTmp, QLabel *lblTmp, QLabel *lblTmp2)
{
    FillGrid(GridListing::Documents, sFolderID, tdbgrdTmp, lblTmp, lblTmp2);
}

// This is also how callers empty a grid: they pass NodeKey::kNoItem as the key, and the listing
// then runs its normal course with nothing to find.
void frmMain::GetDocsForDoc(const QString &sDocID, DataGrid *tdbgrdTmp, QLabel *lblTmp, QLabel *lblTmp2)
{
    FillGrid(GridListing::OneDocument, sDocID, tdbgrdTmp, lblTmp, lblTmp2);
}

// Runs before a listing's first query, so that a failing query leaves blank labels rather than the
// figures of the previous listing.
void frmMain::EmptyGridLabels(const DataGrid *grid)
{
    // Only the filled grid's own labels: the other view's stay as its grid left them.
    const bool browse = IsBrowseGrid(grid);
    lblVobix[browse ? 8 : 4]->clear();
    lblVobix[browse ? 9 : 5]->clear();
}

// Each listing in either grid ends up here. The order is fixed: clear the labels, read the total
// size, open the list, bind the columns, hand over the records, then set the count and the column
// widths. A database error at any step is reported here and doesn't reach the caller.
void frmMain::FillGrid(GridListing listing, const QString &key, DataGrid *grid, QLabel *countLabel, QLabel *sizeLabel)
{
    // There is one pending slot, so of several requests made during a listing only the last one
    // runs.
    if (listingRunning_) {
        // A request let through while the grid repaints runs after the listing in hand,
        // rather than replacing the grid under it.
        pendingListing_ = [=, this] { FillGrid(listing, key, grid, countLabel, sizeLabel); };
        return;
    }
    listingRunning_ = true;
    // The guard runs on each way out, a reported error included. The flag is lowered first, or the
    // waiting FillGrid would only queue itself again. The slot is emptied before the call, so that
    // a request made during that run finds it free.
    const auto runPending = qScopeGuard([this] {
        listingRunning_ = false;
        if (pendingListing_)
            std::exchange(pendingListing_, nullptr)();
    });
    const bool documents = listing == GridListing::Documents || listing == GridListing::OneDocument;
    try {
        EmptyGridLabels(grid);
        QStringList childKeys;
        // The search tree holds only what the search found, so its grid is limited to the children
        // present under the selected node. That is why the node has to be selected before the grid
        // is filled.
        if (!IsBrowseGrid(grid)) {
            if (QTreeWidgetItem *selected = ptrvwSearch[0]->SelectedNode())
                for (int i = 0; i < selected->childCount(); ++i)
                    childKeys << TreeControl::KeyOf(selected->child(i));
        }
        const GridStatements statements =
            IsBrowseGrid(grid) ? BrowseStatements(listing, key) : SearchStatements(listing, key, childKeys);

        if (documents) {
            Recordset sum;
            sum.Open(statements.sizeSum, gcnDB);
            // A SUM over no rows gives one row holding null, so both an empty result and a null
            // field mean that there is no size to show.
            if (sum.Eof() || sum.Field(0).isNull()) {
                // Emptying the grid for one document (a refused password) keeps the total
                // that the other view's size label still shows.
                if (listing == GridListing::Documents)
                    mlTotalSize = 0;
                if (sizeLabel)
                    sizeLabel->clear();
            } else {
                // Kept in a member because SizeText needs it again at each later row change, long
                // after this query is closed.
                mlTotalSize = FileBytes(sum.Field(0));
            }
        }
        auto list = std::make_unique<Recordset>();
        list->Open(statements.list, gcnDB);
        GridDataControl *dataControl = grid->DataControl();
        const char *idField = listing == GridListing::Drawers   ? "DrawerID"
                              : listing == GridListing::Folders ? "FolderID"
                                                                : "DocumentID";
        // The ID column's field also records what kind of item the grid holds: GridShowsDocument
        // and SortGrid read it back. It is bound before the records arrive.
        dataControl->SetColumnField(GridDataControl::IdColumn, QString::fromLatin1(idField));
        dataControl->SetColumnField(GridDataControl::DateColumn,
                                    documents ? QStringLiteral("DocDate") : QStringLiteral("CreatedDate"));
        // Read the count before the next line moves the recordset away; after the move the pointer
        // is null.
        const int count = list->RecordCount();
        dataControl->SetRecordset(std::move(list));
        // Only the listing of a folder's documents lets messages through, here and after the
        // columns are set. Requests arriving at these points are the ones held back at the top.
        if (listing == GridListing::Documents)
            LetPendingMessagesRun();
        // A fresh listing starts at its first row, so 12 records read "1 of 12". GridRowChange
        // rewrites the text as the row moves.
        if (count > 0) {
            countLabel->setText(QStringLiteral("1 of %1").arg(count));
        } else {
            countLabel->clear();
            if (documents) {
                if (sizeLabel)
                    sizeLabel->clear();
                // The thumbnail belongs to the grid on view.
                if (grid == GridOnView()) {
                    // The name is dropped along with the picture, so that the hidden control
                    // doesn't go on referring to the earlier document.
                    imgCtrlMain->SetFileName(QString());
                    imgCtrlMain->hide();
                }
            }
        }
        SetGridColumns(IsBrowseGrid(grid) ? ptrvwVobix[0] : ptrvwSearch[0], grid);
        if (listing == GridListing::Documents)
            LetPendingMessagesRun();
    } catch (const DbError &error) {
        ReportError(error.number, QString::fromLatin1(FailureOf(listing)));
    }
}

// Picks the layout by what the tree's selected node lists, not by the grid's records. The
// selection must therefore already be the listed node.
void frmMain::SetGridColumns(TreeControl *tree, DataGrid *grid)
{
    // 1100 twips are kept out of the sharing. A grid 11,100 twips wide has 10,000 to divide: in
    // the document layout that gives 1200 to each of five columns, 1800 to the name and 2200 to
    // the description, which together use it up.
    const double u = grid->WidthTwips() - 1100;
    auto width = [&](int column, double share) { grid->SetColumnWidthTwips(column, std::nearbyint(u * share)); };
    const int documentColumns[] = {GridDataControl::DateColumn, GridDataControl::AmountColumn, GridDataControl::RefColumn,
                                   GridDataControl::Field1Column, GridDataControl::Field2Column};
    auto documentLayout = [&] {
        for (int column : documentColumns) {
            grid->SetColumnVisible(column, true);
            width(column, 0.12);
        }
        width(GridDataControl::NameColumn, 0.18);
        width(GridDataControl::DescriptionColumn, 0.22);
    };
    // An empty tree has no node to judge by, for instance after a search without results, so the
    // grid takes the document layout. A tree with nodes but no selection leaves the columns as
    // they are.
    if (tree->NodeCount() == 0) {
        documentLayout();
        return;
    }
    const QTreeWidgetItem *selected = tree->SelectedNode();
    if (!selected)
        return;
    const QString key = tree->KeyOf(selected).trimmed();
    // A cabinet lists drawers and a drawer lists folders. Neither uses the four document columns,
    // so these are hidden and the width is split 40, 40 and 20 percent.
    if (key.endsWith(u'C') || key.endsWith(u'D')) {
        grid->SetColumnVisible(GridDataControl::DateColumn, true);
        for (int column : {GridDataControl::AmountColumn, GridDataControl::RefColumn, GridDataControl::Field1Column,
                           GridDataControl::Field2Column})
            grid->SetColumnVisible(column, false);
        width(GridDataControl::NameColumn, 0.4);
        width(GridDataControl::DescriptionColumn, 0.4);
        width(GridDataControl::DateColumn, 0.2);
    } else {
        documentLayout();
    }
}

void frmMain::TreeViewClick(int index, QTreeWidgetItem *node) { ptrvwVobix_NodeClick(index, node, 0, 0); }

QIcon frmMain::UnlockedPicture(const QString &key) const { return Pictures.Unlocked(key); }

// The suffix is passed apart from the key so that a refused node can be listed with
// NodeKey::kNoItem and still go through the filler of its own kind, which gives an empty grid with
// the matching fields bound.
void frmMain::ListInGrid(DataGrid *grid, const QString &suffix, const QString &key)
{
    QLabel *countLabel = IsBrowseGrid(grid) ? lblVobix[8] : lblVobix[4];
    QLabel *sizeLabel = IsBrowseGrid(grid) ? lblVobix[9] : lblVobix[5];
    if (suffix == u"C")
        GetDrawersForCab(key, grid, countLabel);
    else if (suffix == u"D")
        GetFoldersForDrawer(key, grid, countLabel);
    else if (suffix == u"F")
        GetDocsForFolder(key, grid, countLabel, sizeLabel);
    else
        GetDocsForDoc(key, grid, countLabel, sizeLabel);
}

// For refreshes the user didn't ask for. A node that isn't live, or that lies inside a lock, is
// listed as NodeKey::kNoItem, so the grid is emptied instead of a password being requested.
void frmMain::ListSelectedWithoutAsking(DataGrid *grid)
{
    const QTreeWidgetItem *node = TreeOf(grid)->SelectedNode();
    const QString key = node ? TreeControl::KeyOf(node) : QString();
    const bool listable = NodeKey::IsLiveItem(key) && !TreeControl::InsideLock(node);
    ListInGrid(grid, NodeKey::Suffix(key), listable ? key : NodeKey::kNoItem);
}

void frmMain::RelistKeepingRow(DataGrid *grid)
{
    // Without a selected node there is nothing to list in the search grid, so it is left alone.
    // The browse grid is relisted either way.
    if (!IsBrowseGrid(grid) && !ptrvwSearch[0]->SelectedNode())
        return;
    grid->RelistOnShownItem([this, grid] { ListSelectedWithoutAsking(grid); });
}

// Asks whether the tab would show within this window, so the answer holds even while the window
// itself is hidden.
bool frmMain::SearchViewShown() const { return SSTab1->isVisibleTo(this); }

// Returns false only when the password gate refuses the node. An item that isn't live empties the
// grid and still counts as handled, but it is never added to the history.
bool frmMain::VisitNode(QTreeWidgetItem *node, bool select, bool record)
{
    const QString key = TreeControl::KeyOf(node);
    if (!NodeKey::IsLiveItem(key)) {
        GetDocsForDoc(NodeKey::kNoItem, tdbgrdVobix, lblVobix[8], lblVobix[9]);
        return true;
    }
    if (!OpenNode(ptrvwVobix[0], tdbgrdVobix, node, select))
        return false;
    if (record)
        AddKeyHistory(key, *this);
    return true;
}

// The gate comes first, and selecting and listing follow only once it is passed. Pass select as
// false when the tree has already moved its selection, as with the arrow keys.
bool frmMain::OpenNode(TreeControl *tree, DataGrid *grid, QTreeWidgetItem *node, bool select)
{
    const QString key = TreeControl::KeyOf(node);
    const QString suffix = NodeKey::Suffix(key);
    if (!PassUnlockGate(node, [this](const QString &nodeKey) { return UnlockedPicture(nodeKey); })) {
        ListInGrid(grid, suffix, NodeKey::kNoItem);
        return false;
    }
    // The search grid's fillers list the children of its tree's selected node.
    if (select)
        tree->SelectNode(key);
    ListInGrid(grid, suffix, key);
    return true;
}

void frmMain::ptrvwVobix_NodeClick(int index, QTreeWidgetItem *node, double x, double y)
{
    if (index != 0 || !node)
        return;
    // Another window's listing of the browse tree goes on behind the search view.
    if (!SearchViewShown()) {
        tdbgrdVobix->show();
        tdbgrdSearch->hide();
    }
    // Only a click at a real position is a visit; TreeViewClick passes 0, 0.
    VisitNode(node, true, x != 0 && y != 0);
}

bool frmMain::IsOpenDocumentRow(DataGrid *grid, TreeControl *tree, int row) const
{
    const GridDataControl *data = grid->DataControl();
    // File types 21, 22 and 23 mark cabinets, drawers and folders, as GridDoubleClick maps them,
    // so only a lower value can be a document.
    if (row < 0 || data->Value(row, QStringLiteral("FileType")).toInt() >= 21)
        return false;
    // The grid stores bare IDs while tree keys carry a suffix: document 42 is looked up as "42O".
    const QTreeWidgetItem *node = tree->Find(data->Value(row, GridDataControl::IdColumn).toString() + u'O');
    return !(node && TreeControl::HasLockMark(node));
}

// A file of 2048 bytes in a listing of 5,242,880 bytes reads "2KB  /  5,120KB". A size that rounds
// to 0 leaves no digits before its KB.
QString frmMain::SizeText(const GridDataControl *data, int row, bool searchForm) const
{
    const QString selected = Kilobytes(FileBytes(data->Value(row, QStringLiteral("FileSize"))));
    const QString total = Kilobytes(mlTotalSize);
    return searchForm ? QStringLiteral("File size: %1KB,    Total size: %2KB").arg(selected, total)
                      : QStringLiteral("%1KB  /  %2KB").arg(selected, total);
}

void frmMain::RefreshThumbnail(DataGrid *grid, TreeControl *tree, QLabel *sizeLabel, bool searchView)
{
    const int row = grid->Row();
    GridDataControl *data = grid->DataControl();
    // Two separate outcomes: shown means that an image was loaded, sized means that the size text
    // may stay even without one.
    bool shown = false;
    bool sized = false;
    if (IsOpenDocumentRow(grid, tree, row)) {
        const QString fileName = data->Value(row, QStringLiteral("FileName")).toString();
        // A row without a file shows nothing, rather than the data folder.
        if (!fileName.isEmpty()) {
            sizeLabel->setText(SizeText(data, row, searchView));
            // The browse view shows a size only beside its image; the search view shows
            // it for any document.
            sized = !IsBrowseGrid(grid);
            shown = LoadImageFile(fileName, imgCtrlMain, false);
        }
    }
    // In the browse view this takes back the size text set above when the image couldn't be
    // loaded.
    if (!shown) {
        if (!sized)
            sizeLabel->clear();
        imgCtrlMain->SetFileName(QString());
    }
    imgCtrlMain->setVisible(shown);
}

void frmMain::GridRowChange(DataGrid *grid, TreeControl *tree, QLabel *countLabel, QLabel *sizeLabel)
{
    // Rows count from 0 and the label from 1, so row 0 of 12 reads "1 of 12". With no current row
    // the count text stays.
    const int row = grid->Row();
    if (row >= 0)
        countLabel->setText(QStringLiteral("%1 of %2").arg(row + 1).arg(grid->DataControl()->RecordCount()));
    // Switching views shows the other grid's thumbnail.
    if (grid == GridOnView())
        RefreshThumbnail(grid, tree, sizeLabel, false);
}

void frmMain::tdbgrdVobix_RowChange() { GridRowChange(tdbgrdVobix, ptrvwVobix[0], lblVobix[8], lblVobix[9]); }

QIcon frmMain::GridPicture(const GridDataControl *dataControl, int row) const
{
    const QString fileName = dataControl->Value(row, QStringLiteral("FileName")).toString();
    const QString path = StoredDataFilePath(fileName);
    // A row with a stored file gets the system's icon for that file. Other rows fall through to
    // the pictures for types 21 to 23, or to an empty icon.
    if (fileName.contains(u'.') && !path.isEmpty()) {
        // Created at the first call and then reused, so that painting many rows doesn't build a
        // provider for each.
        static QFileIconProvider provider;
        return provider.icon(QFileInfo(path));
    }
    const QString kind = dataControl->Value(row, QStringLiteral("FileType")).toString();
    if (kind == u"21")
        return QIcon(picVobix[1]->pixmap());
    if (kind == u"22")
        return QIcon(picVobix[2]->pixmap());
    if (kind == u"23")
        return QIcon(picVobix[3]->pixmap());
    return {};
}

void frmMain::SetNavButton(QLabel *button, const QPixmap &picture, bool disabled)
{
    button->setPixmap(picture);
    // The cursor is more than decoration: NavButtonEnabled reads the button's state back from it,
    // so setting another cursor on these labels would change whether they react to clicks.
    button->setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

// The pictures come in pairs, disabled before enabled: 0 and 1 for back, 2 and 3 for forward.
void frmMain::SetBackEnabled(bool enabled) { SetNavButton(picVobix[6], imgLstNav[enabled ? 1 : 0], !enabled); }
void frmMain::SetForwardEnabled(bool enabled) { SetNavButton(picVobix[7], imgLstNav[enabled ? 3 : 2], !enabled); }

bool frmMain::NavButtonEnabled(int index) const { return picVobix[index]->cursor().shape() == Qt::PointingHandCursor; }

// Goes through TreeViewClick, whose zero position keeps a step through the history from being
// recorded as a new visit.
void frmMain::ShowHistoryNode(const QString &key)
{
    QTreeWidgetItem *node = ptrvwVobix[0]->Find(key);
    if (!node) {
        // The item has gone since it was visited: show nothing rather than another item.
        ptrvwVobix[0]->clearSelection();
        GetDocsForDoc(NodeKey::kNoItem, tdbgrdVobix, lblVobix[8], lblVobix[9]);
        return;
    }
    // The visit selects it only past the password gate: selecting first would open a locked cabinet.
    TreeViewClick(0, node);
}

bool frmMain::NodeIsOpen(const QString &key) const
{
    // A lock keeps the user out of everything it holds.
    const QTreeWidgetItem *node = ptrvwVobix[0]->Find(key);
    // A key without a node counts as not open.
    return node && !TreeControl::InsideLock(node);
}

void frmMain::picVobix_Click(int index)
{
    // The pictures are labels that receive clicks even when they look disabled, so the state is
    // checked here.
    if ((index != 6 && index != 7) || !NavButtonEnabled(index))
        return;
    WaitCursor hourglass;
    if (index == 6)
        NavigateBack(*this);
    else
        NavigateForward(*this);
}

void frmMain::RelistShownGrid() { RelistKeepingRow(GridOnView()); }

void frmMain::RelistGrids()
{
    RelistKeepingRow(tdbgrdVobix);
    RelistKeepingRow(tdbgrdSearch);
}

bool frmMain::GridShowsDocument(const DataGrid *grid, const QString &key) const
{
    if (TreeOf(grid)->SelectedKey() == key)
        return true;
    const GridDataControl *data = grid->DataControl();
    // Drawers and folders have IDs of their own. Without this test, a folder with the same number
    // as the document would pass for it.
    if (data->ColumnField(GridDataControl::IdColumn) != u"DocumentID")
        return false;
    return data->RowOf(NodeKey::Id(key)) >= 0;
}

// Relists only the grids in which the given document appears, either as the selected node or as a
// row.
void frmMain::RelistGridsShowing(const QString &key)
{
    for (DataGrid *grid : {tdbgrdVobix, tdbgrdSearch}) {
        const QTreeWidgetItem *selected = TreeOf(grid)->SelectedNode();
        if (!selected || !GridShowsDocument(grid, key))
            continue;
        // The user reached the document past the locks above it: only the listed node's own
        // lock, newly set, keeps it from being listed.
        const QString selectedKey = TreeControl::KeyOf(selected);
        // The key is captured by reference, so the callback must run before this call returns.
        grid->RelistOnShownItem([this, grid, selected, &selectedKey] {
            ListInGrid(grid, NodeKey::Suffix(selectedKey),
                       TreeControl::HasLockMark(selected) ? NodeKey::kNoItem : selectedKey);
        });
    }
}
