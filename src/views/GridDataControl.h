#pragma once

#include "platform/Recordset.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <functional>
#include <memory>
#include <vector>

// The data control behind a grid: it holds the listing's recordset and shows its rows in
// the grid's twelve columns, each column bound to a field by name. Rows are never
// changed through it.
class GridDataControl : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 12;
    enum Column { TypeColumn = 0, NameColumn = 1, DescriptionColumn = 2, DateColumn = 3, AmountColumn = 4,
                  FileNameColumn = 5, RefColumn = 6, IdColumn = 7, KindColumn = 8, Field1Column = 9,
                  Field2Column = 10, Desc50Column = 11 };

    explicit GridDataControl(QObject *parent = nullptr);

    // Takes over a static recordset as the listing; nullptr empties the grid.
    void SetRecordset(std::unique_ptr<Recordset> recordset);
    int RecordCount() const;

    void SetColumnField(int column, const QString &field);
    QString ColumnField(int column) const { return fields_[column]; }
    void SetColumnCaption(int column, const QString &caption);
    QString ColumnCaption(int column) const { return captions_[column]; }

    // The value of a field in a row of the grid's current order; Null for a missing field.
    QVariant Value(int row, const QString &field) const;
    QVariant Value(int row, int column) const { return Value(row, fields_[column]); }
    // The row that lists the item of this ID (the ID column's value); -1 where none does.
    int RowOf(const QString &id) const;

    // Orders the listing by one field; an unknown or empty field changes nothing.
    void Sort(const QString &field, bool ascending);

    // The type column's picture of a row (given by the main window).
    using PictureSource = std::function<QIcon(int row)>;
    void SetPictureSource(PictureSource source) { pictureSource_ = std::move(source); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::unique_ptr<Recordset> recordset_;
    std::vector<int> order_;  // grid row -> recordset row
    QString fields_[kColumnCount];
    QString captions_[kColumnCount];
    PictureSource pictureSource_;
};
