#pragma once

#include "DatabaseKey.h"
#include "platform/Connection.h"
#include "platform/Recordset.h"

#include <QVariant>

#include <optional>

// The program's one database connection; every read and write goes through it.
inline Connection gcnDB;


// The database's file in the data folder; SQLite keeps "-wal" and "-shm" files beside it.
inline const QString kDatabaseFileName = QStringLiteral("VOBIX.db");
QString DatabasePath();

// Opens `connection` on the database file at `path`: it must exist, take the database
// password and hold the filing's tables. Throws DbError otherwise. Every program that
// opens the file goes through here, so all share one journal and one check; a file made by
// an earlier version gets the record of the version steps here.
void ConnectDatabase(Connection &connection, const QString &path = DatabasePath());

// Opens gcnDB on the data folder's database. On failure it shows
// "Error: n Failed to connect to the database." and ends the program.
bool OpenDatabase();

// The one test of a typed number, the amounts users type included: " 1,234.50 ", "-12",
// "5.", "-.5" or "1e3"; thousands separators must group by three. nullopt when the text
// is no finite number.
std::optional<double> ParseAmount(const QString &text);

enum class SqlKind { Text = 0, Number = 1, Date = 2 };

// The SQL literal of a value: text trimmed with quotes doubled, numbers in plain form,
// dates as 'yyyy-mm-dd'; Null, an empty text, a non-number or a non-date give Null.
QString SqlValue(const QVariant &value, SqlKind kind);
// The same value for a statement's parameter: the trimmed text, the number as a double,
// the date's 'yyyy-mm-dd' text, or a null QVariant where SqlValue writes Null.
QVariant SqlBound(const QVariant &value, SqlKind kind);

// A field value as a control shows it: Null empty, a date mm/dd/yy, a text cut at its
// first NUL and trimmed; anything else unchanged.
QVariant NullToText(const QVariant &value);

// Whether a lookup statement returns any row.
bool HasRow(const QString &sql);
// The first column of the first row as text; empty when there is none or it is Null.
QString FirstValue(const QString &sql);

// Reads a text as a date in the forms users and files give: yyyy-mm-dd, m/d/yyyy, m/d/yy.
QDate ParseDate(const QString &text);
