#pragma once

#include <QString>

#include <cstring>
#include <stdexcept>

// A failed database or file operation. `number` is what the "Error: n ..." messages show.
class DbError : public std::runtime_error {
public:
    DbError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), number(number), description(description) {}

    int number;
    QString description;
};

// Error numbers of our own, for failures that do not come from SQLite.
namespace ErrorNumber {
constexpr int Overflow = 6;       // an identifier ran past its width
constexpr int TypeMismatch = 13;  // a value could not be read as the expected type
constexpr int FileNotFound = 53;
constexpr int FileExists = 58;
constexpr int FileIo = 75;        // a file could not be written, copied or removed
constexpr int NoCurrentRow = 3021;
constexpr int UnknownField = 3265;
}

// The system's words for the error number `number` (an errno).
inline QString SystemErrorText(int number) { return QString::fromLocal8Bit(std::strerror(number)); }

// A file operation that the system refused with `number`.
inline DbError SystemFailure(int number) { return DbError(ErrorNumber::FileIo, SystemErrorText(number)); }
