/*
 * Opens the database and converts values between user input, SQL and display. OpenDatabase
 * connects the shared gcnDB, which HasRow and FirstValue then query, so it has to succeed before
 * either is called. SqlValue writes SQL literals from what SqlBound returns, and SqlBound reads
 * text through ParseAmount and DateOf, so literals and bound parameters agree on what becomes
 * Null. NullToText goes the other way, from a stored value to one for display.
 */
#include "Database.h"

#include "Text.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/Termination.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

QString DatabasePath() { return DataFolder() + kDatabaseFileName; }

// Takes the connection as a parameter because the repair at start opens one of its own. A DbError
// from Open passes through to the caller.
void ConnectDatabase(Connection &connection, const QString &path)
{
    // Every table the programs read: a file that lacks one is not this system's database.
    static const QStringList tables{
        QStringLiteral("Cabinet"),        QStringLiteral("Drawer"),        QStringLiteral("Folder"),
        QStringLiteral("Document"),       QStringLiteral("OnHold"),        QStringLiteral("DelCab"),
        QStringLiteral("DelDra"),         QStringLiteral("DelFol"),        QStringLiteral("DelDoc"),
        QStringLiteral("ScannerSetting"), QStringLiteral("SelectedKey"),   QStringLiteral("KeyHistory"),
        QStringLiteral("FileTypeExtensions"), QStringLiteral("Export")};
    connection.Open(path, QString::fromLatin1(kDatabasePassword), tables);
}

// Only true is ever returned: a DbError is reported and then handed to EndProgram.
bool OpenDatabase()
{
    try {
        ConnectDatabase(gcnDB);
        return true;
    } catch (const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to connect to the database."));
        EndProgram(EndStatus::Failed);
    }
}

// The SQL runs as it stands, so values within it must already be quoted literals, as SqlValue
// makes them.
bool HasRow(const QString &sql)
{
    Recordset rst;
    rst.Open(sql, gcnDB);
    return !rst.Eof();
}

QString FirstValue(const QString &sql)
{
    Recordset rst;
    rst.Open(sql, gcnDB);
    // Eof is tested before the field is read. No row and a Null field give the same null string;
    // HasRow tells them apart.
    return rst.Eof() || rst.Field(0).isNull() ? QString() : rst.Field(0).toString();
}

QDate ParseDate(const QString &text)
{
    const QString trimmed = TrimSpaces(text);
    // The four-digit year is tried before the two-digit one, so 3/4/1924 stays in 1924, while
    // 3/4/24 falls through to the last format and becomes 2024.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("M/d/yyyy"), QStringLiteral("M/d/yy")}) {
        QDate date = QDate::fromString(trimmed, format);
        if (date.isValid()) {
            // Two-digit years 00-29 are this century's, 30-99 the last one's, so a date
            // shown as mm/dd/yy reads back as the same date.
            if (format.endsWith(u"/yy") && date.year() < 1930)
                date = date.addYears(100);
            return date;
        }
    }
    return {};
}

namespace {
// Bool is not listed, so SqlBound turns one into Null for a Number.
bool IsNumberType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

QString PlainNumber(double number)
{
    // The limit keeps the cast within 64 bits. Fractions get 15 significant digits, which hides
    // binary rounding: 0.1 + 0.2 is written as 0.3.
    if (number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(qlonglong(number));
    return QString::number(number, 'g', 15);
}

std::optional<QDate> DateOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? std::optional(value.toDate()) : std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().isValid() ? std::optional(value.toDateTime().date()) : std::nullopt;
    if (value.typeId() == QMetaType::QString) {
        const QDate date = ParseDate(value.toString());
        return date.isValid() ? std::optional(date) : std::nullopt;
    }
    return std::nullopt;
}
}

std::optional<double> ParseAmount(const QString &text)
{
    // Commas are accepted only as complete thousands groups: 1,234.5 gives 1234.5, but 12,34 is
    // refused.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[+-]?(\d{1,3}(,\d{3})+|\d+)?(\.\d*)?([eE][+-]?\d+)?$)"));
    const QString trimmed = text.trimmed();
    // Every part of the pattern is optional, so a lone sign or point would match without this
    // test.
    const bool hasDigit = std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
    if (!hasDigit || !pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = QString(trimmed).remove(u',').toDouble(&ok);
    // Text can match and still have no finite value, such as 1e999.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QVariant SqlBound(const QVariant &value, SqlKind kind)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    // Tested before any trimming, so a string of blanks goes on to the conversion for its kind.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QVariant();

    switch (kind) {
    case SqlKind::Text:
        return TrimSpaces(value.toString());
    case SqlKind::Number: {
        // NaN and infinity have no literal; written bare they would be read as column names.
        if (IsNumberType(value))
            return std::isfinite(value.toDouble()) ? QVariant(value.toDouble()) : QVariant();
        if (value.typeId() == QMetaType::QString) {
            if (const auto number = ParseAmount(value.toString()))
                return *number;
        }
        // Unreadable text becomes Null rather than 0, so a typing error is not stored as an
        // amount.
        return QVariant();
    }
    case SqlKind::Date: {
        const auto date = DateOf(value);
        return date ? QVariant(date->toString(Qt::ISODate)) : QVariant();
    }
    }
    return QVariant();
}

QString SqlValue(const QVariant &value, SqlKind kind)
{
    const QVariant bound = SqlBound(value, kind);
    const QString null = QStringLiteral("Null");
    switch (kind) {
    case SqlKind::Text:
        // Doubling each quote keeps it inside the literal: O'Brien becomes 'O''Brien'.
        return bound.isNull() ? null : u'\'' + bound.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    case SqlKind::Number:
        return bound.isNull() ? null : PlainNumber(bound.toDouble());
    case SqlKind::Date:
        return bound.isNull() ? null : u'\'' + bound.toString() + u'\'';
    }
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()) ? null : QString();
}

QVariant NullToText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        const qsizetype nul = text.indexOf(QChar(0));
        // Cut before trimming, so that spaces ahead of the NUL become trailing ones and are
        // trimmed too.
        if (nul >= 0)
            text.truncate(nul);
        return TrimSpaces(text);
    }
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("MM/dd/yy"));
    return value;
}
