/*
 * Runs one SQL statement through SQLite and hands out its rows in one of two ways. Open prepares
 * the statement and steps to the first row; a static recordset then copies every row into rows_
 * and drops the statement, while a forward-only one keeps it and reads columns from its current
 * row. Step moves the statement, Move only changes an index into the copied rows. Reads therefore
 * depend on cursor_, and the end of the rows must be ruled out before the statement is touched.
 */
#include "Recordset.h"

#include "Connection.h"
#include "DbError.h"

#include <QDate>
#include <QStringDecoder>

#include <sqlcipher/sqlite3.h>

Recordset::~Recordset() { Close(); }

void Recordset::Close()
{
    if (statement_) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
    open_ = false;
    eof_ = true;
    position_ = 0;
    names_.clear();
    isDate_.clear();
    rows_.clear();
}

void Recordset::Open(const QString &sql, Connection &connection, CursorType cursor)
{
    Close();
    // Recorded before anything can fail, so the connection also knows a statement that did not
    // run.
    connection.lastStatement_ = sql;
    if (!connection.Handle())
        connection.ThrowLastError();
    connection.CheckNotWaiting();
    // Kept as a plain pointer for errors in later steps, so the connection must outlive a
    // forward-only recordset still being read.
    connection_ = &connection;
    cursor_ = cursor;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(connection.Handle(), text.constData(), -1, &statement_, nullptr) != SQLITE_OK) {
        statement_ = nullptr;
        connection.ThrowLastError();
    }
    const int columns = sqlite3_column_count(statement_);
    for (int i = 0; i < columns; ++i) {
        names_ << QString::fromUtf8(sqlite3_column_name(statement_, i));
        const char *declared = sqlite3_column_decltype(statement_, i);
        // An expression has no declared type and so is never a date; the comparison ignores case
        // but wants the whole word, so DATETIME does not match.
        isDate_.push_back(declared && qstricmp(declared, "DATE") == 0);
    }
    open_ = true;
    // The first row is fetched at once, so Eof is right before any MoveNext.
    Step();
    if (cursor_ == CursorType::Static) {
        while (!eof_) {
            rows_.push_back(ReadCurrentRow());
            Step();
        }
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        // The loop always ends with eof_ true; it is set again to place the cursor on the first
        // copied row, if there is one.
        eof_ = rows_.empty();
        position_ = 0;
    }
}

void Recordset::Step()
{
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
        eof_ = false;
    } else if (rc == SQLITE_DONE) {
        eof_ = true;
    } else {
        // The statement is released and the recordset marked closed before the error is raised, so
        // Eof is true afterwards and Close has nothing left to finalize.
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        open_ = false;
        connection_->ThrowLastError();
    }
}

QVariantList Recordset::ReadCurrentRow() const
{
    QVariantList row;
    const int columns = sqlite3_column_count(statement_);
    row.reserve(columns);
    for (int i = 0; i < columns; ++i)
        row << ReadColumn(i);
    return row;
}

QVariant Recordset::ReadColumn(int index) const
{
    switch (sqlite3_column_type(statement_, index)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement_, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement_, index));
    default: {
        const QString text = ColumnText(index);
        if (isDate_[index]) {
            // Only the first ten characters count: "2024-03-05 10:30:00" gives 5 March 2024. Text
            // that is no ISO date comes back unchanged.
            const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
            return date.isValid() ? QVariant(date) : QVariant(text);
        }
        return QVariant(text);
    }
    }
}

QString Recordset::ColumnText(int index) const
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement_, index)),
                             sqlite3_column_bytes(statement_, index));
}

bool Recordset::Eof() const { return !open_ || eof_; }

void Recordset::MoveNext()
{
    if (Eof())
        throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("Either BOF or EOF is True."));
    if (cursor_ == CursorType::ForwardOnly) {
        ++position_;
        Step();
        return;
    }
    Move(position_ + 1);
}

void Recordset::MoveFirst()
{
    if (cursor_ == CursorType::ForwardOnly)
        throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("A forward-only recordset cannot move back."));
    Move(0);
}

void Recordset::Move(int position)
{
    position_ = position;
    // With three rows, positions 0 to 2 are valid; 3 and -1 both count as the end.
    eof_ = position_ < 0 || position_ >= int(rows_.size());
}

int Recordset::RecordCount() const
{
    return cursor_ == CursorType::Static ? int(rows_.size()) : -1;
}

int Recordset::FieldIndex(const QString &name) const
{
    // Where two columns share a name, the first one is found.
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Recordset::Field(int index) const
{
    if (Eof())
        throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("Either BOF or EOF is True."));
    if (index < 0 || index >= FieldCount())
        throw DbError(ErrorNumber::UnknownField, QStringLiteral("Item cannot be found in the collection."));
    // A forward-only recordset reads its current row from the statement as it is asked.
    return cursor_ == CursorType::Static ? rows_[position_][index] : ReadColumn(index);
}

bool Recordset::HoldsPlainText(int index) const
{
    // The end is tested before the column type because a closed recordset has no statement to ask.
    return cursor_ == CursorType::ForwardOnly && !Eof() && index >= 0 && index < FieldCount() && !isDate_[index] &&
           sqlite3_column_type(statement_, index) == SQLITE_TEXT;
}

QString Recordset::Text(int index) const { return HoldsPlainText(index) ? ColumnText(index) : Field(index).toString(); }

void Recordset::ReadText(int index, QString &text) const
{
    if (!HoldsPlainText(index)) {
        text = Field(index).toString();
        return;
    }
    const QByteArrayView bytes = TextBytes(index);
    // UTF-8 never takes fewer bytes than UTF-16 takes units; a string as long keeps its room
    // when it is cut back.
    text.resize(bytes.size());
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder returns the place after the last unit written: the three bytes of "né" make room
    // for three units, two are written, and the text is cut to two.
    text.resize(decoder.appendToBuffer(text.data(), bytes) - text.constData());
}

bool Recordset::IsNull(int index) const
{
    // Whatever fails this test goes on to Field, which throws at the end of the rows or for an
    // unknown column.
    if (cursor_ == CursorType::ForwardOnly && !Eof() && index >= 0 && index < FieldCount())
        return sqlite3_column_type(statement_, index) == SQLITE_NULL;
    return Field(index).isNull();
}

QByteArrayView Recordset::TextBytes(int index) const
{
    if (cursor_ != CursorType::ForwardOnly || Eof() || index < 0 || index >= FieldCount())
        throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("Either BOF or EOF is True."));
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement_, index));
    // A NULL column gives an empty view, so only IsNull tells it from empty text.
    return QByteArrayView(text, sqlite3_column_bytes(statement_, index));
}

QVariant Recordset::Field(const QString &name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw DbError(ErrorNumber::UnknownField, QStringLiteral("Item cannot be found in the collection: %1").arg(name));
    return Field(index);
}
