#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <QVariant>

#include <vector>

class Connection;
struct sqlite3_stmt;

// The rows of one SELECT. A static recordset holds all rows and can move back to the
// first; a forward-only one steps through the statement as it goes (tree fills of large
// databases need no copy of every row). Values are QVariant; a null QVariant is Null.
// Columns declared DATE come back as QDate.
class Recordset {
public:
    enum class CursorType { ForwardOnly = 0, Static = 3 };

    Recordset() = default;
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    void Open(const QString &sql, Connection &connection, CursorType cursor = CursorType::Static);
    void Close();
    bool IsOpen() const { return open_; }

    bool Eof() const;
    void MoveNext();
    void MoveFirst();
    void Move(int position);      // static only: 0-based row
    int RecordCount() const;      // -1 for a forward-only recordset
    int AbsolutePosition() const { return position_; }

    int FieldCount() const { return int(names_.size()); }
    QString FieldName(int index) const { return names_.value(index); }
    int FieldIndex(const QString &name) const;  // -1 when absent; case-blind
    QVariant Field(int index) const;
    QVariant Field(const QString &name) const;
    // Field(index).toString(), read straight from the statement when it holds text: a
    // tree fill reads three texts a row, each otherwise wrapped in a QVariant and out again.
    QString Text(int index) const;
    // Text(index) written into `text`, whose room is used again: a tree fill reads three
    // texts a row that it only copies into its nodes, and each would otherwise be a new string.
    void ReadText(int index, QString &text) const;
    // Field(index).isNull(), without building the value.
    bool IsNull(int index) const;
    // A forward-only recordset's column as UTF-8 text, read in place: valid until the
    // cursor moves. A fill that skips most rows compares these without building strings.
    QByteArrayView TextBytes(int index) const;

    // Static recordsets: every row, for models that show them.
    const std::vector<QVariantList> &Rows() const { return rows_; }

private:
    QVariantList ReadCurrentRow() const;
    QVariant ReadColumn(int index) const;
    QString ColumnText(int index) const;
    // A forward-only recordset's column that holds text, not read as a date.
    bool HoldsPlainText(int index) const;
    void Step();

    Connection *connection_ = nullptr;
    sqlite3_stmt *statement_ = nullptr;
    CursorType cursor_ = CursorType::Static;
    bool open_ = false;
    bool eof_ = true;
    int position_ = 0;
    QStringList names_;
    std::vector<bool> isDate_;
    std::vector<QVariantList> rows_;  // static: every row
};
