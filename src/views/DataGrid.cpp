#include "DataGrid.h"

#include "core/HandlerGuard.h"
#include "platform/Twips.h"

#include <QHeaderView>
#include <QMouseEvent>

DataGrid::DataGrid(GridDataControl *dataControl, QWidget *parent) : QTableView(parent), dataControl_(dataControl)
{
    setModel(dataControl);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are read, not edited cell by cell: Tab goes on to the window's next control.
    setTabKeyNavigation(false);
    setAlternatingRowColors(true);
    setIconSize(QSize(32, 32));
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(36);  // room for the 32-pixel type icons
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    setColumnWidth(GridDataControl::TypeColumn, 42);
    for (int column : {GridDataControl::FileNameColumn, GridDataControl::IdColumn, GridDataControl::KindColumn,
                       GridDataControl::Desc50Column})
        setColumnHidden(column, true);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, Guarded(this, &DataGrid::HeaderClick));
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, Guarded([this] { emit RowChange(); }));
    // A new listing has no current row until the first one is made current.
    connect(dataControl, &QAbstractItemModel::modelReset, this, Guarded([this] {
        if (dataControl_->RecordCount() > 0)
            SetRow(0);
        else
            emit RowChange();
    }));
}

int DataGrid::Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::SetRow(int row)
{
    setCurrentIndex(dataControl_->index(row, GridDataControl::NameColumn));
}

void DataGrid::RelistOnShownItem(const std::function<void()> &list)
{
    const int row = Row();
    const QString shownId = dataControl_->Value(row, GridDataControl::IdColumn).toString();
    list();
    // Another program's filings and removals, or a rename that sorts the item elsewhere, move
    // it: the row follows it. Gone, it leaves the row where it was.
    const int listedAt = dataControl_->RowOf(shownId);
    SetRow(listedAt >= 0 ? listedAt : row);
}

void DataGrid::SetColumnWidthTwips(int column, double twips) { setColumnWidth(column, TwipsToPixels(twips)); }

int DataGrid::WidthTwips() const { return int(PixelsToTwips(width())); }

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Below the last row there is no row to open.
    if (indexAt(event->position().toPoint()).isValid())
        emit DoubleClick();
}
