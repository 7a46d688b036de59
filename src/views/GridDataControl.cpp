#include "GridDataControl.h"

#include "core/Database.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {
struct ColumnDesign {
    const char *caption;
    const char *field;
};
// The design of both grids; the fillers rebind the date and ID columns per listing.
constexpr ColumnDesign kDesign[GridDataControl::kColumnCount] = {
    {"Type", ""},           {"Name", "Name"},        {"Description", "Description"}, {"Date", "DocDate"},
    {"Amount", "DocAmt"},   {"FileName", "FileName"}, {"Ref #", "DocRef"},           {"CabinetID", "CabinetID"},
    {"IconAttach", "FileType"}, {"Field1", "Field1"}, {"Field2", "Field2"},          {"Desc50", "Desc50"},
};

int CompareValues(const QVariant &a, const QVariant &b)
{
    // Null sorts first, as in the database.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    return 0;
}
}

GridDataControl::GridDataControl(QObject *parent) : QAbstractTableModel(parent)
{
    for (int column = 0; column < kColumnCount; ++column) {
        captions_[column] = QString::fromLatin1(kDesign[column].caption);
        fields_[column] = QString::fromLatin1(kDesign[column].field);
    }
}

void GridDataControl::SetRecordset(std::unique_ptr<Recordset> recordset)
{
    beginResetModel();
    recordset_ = std::move(recordset);
    order_.resize(recordset_ ? recordset_->Rows().size() : 0);
    std::iota(order_.begin(), order_.end(), 0);
    endResetModel();
}

int GridDataControl::RecordCount() const { return int(order_.size()); }

void GridDataControl::SetColumnField(int column, const QString &field)
{
    fields_[column] = field;
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void GridDataControl::SetColumnCaption(int column, const QString &caption)
{
    captions_[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QVariant GridDataControl::Value(int row, const QString &field) const
{
    if (!recordset_ || row < 0 || row >= RecordCount() || field.isEmpty())
        return {};
    const int fieldIndex = recordset_->FieldIndex(field);
    if (fieldIndex < 0)
        return {};
    return recordset_->Rows()[order_[row]][fieldIndex];
}

int GridDataControl::RowOf(const QString &id) const
{
    for (int row = 0; row < RecordCount(); ++row)
        if (Value(row, IdColumn).toString() == id)
            return row;
    return -1;
}

void GridDataControl::Sort(const QString &field, bool ascending)
{
    if (!recordset_ || field.isEmpty() || recordset_->FieldIndex(field) < 0)
        return;
    const int fieldIndex = recordset_->FieldIndex(field);
    const auto &rows = recordset_->Rows();
    beginResetModel();
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int comparison = CompareValues(rows[a][fieldIndex], rows[b][fieldIndex]);
        return ascending ? comparison < 0 : comparison > 0;
    });
    endResetModel();
}

int GridDataControl::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : RecordCount(); }
int GridDataControl::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant GridDataControl::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int column = index.column();
    if (column == TypeColumn) {
        if (role == Qt::DecorationRole && pictureSource_)
            return pictureSource_(index.row());
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const QVariant value = Value(index.row(), column);
    if (value.isNull())
        return {};
    if (column == AmountColumn)
        return QLocale().toCurrencyString(value.toDouble());
    return NullToText(value);
}

QVariant GridDataControl::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumnCount)
        return captions_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
