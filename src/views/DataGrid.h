#pragma once

#include "GridDataControl.h"

#include <QTableView>

#include <functional>

// A read-only grid over its data control: one current row, columns shown or hidden and
// sized in twips, and the events the main window handles.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(GridDataControl *dataControl, QWidget *parent = nullptr);

    GridDataControl *DataControl() const { return dataControl_; }
    // The current row, -1 when there is none.
    int Row() const;
    void SetRow(int row);
    // Lists the grid again through `list`, then makes current the row of the item the
    // current row showed, or the same row number where that item is no longer listed.
    void RelistOnShownItem(const std::function<void()> &list);

    void SetColumnVisible(int column, bool visible) { setColumnHidden(column, !visible); }
    bool ColumnVisible(int column) const { return !isColumnHidden(column); }
    void SetColumnWidthTwips(int column, double twips);
    int WidthTwips() const;

signals:
    void RowChange();
    void DoubleClick();
    void HeaderClick(int column);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    GridDataControl *dataControl_;
};
