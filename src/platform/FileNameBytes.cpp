/*
 * Converts file names between raw bytes and QString without loss. FileNameFromBytes maps bytes
 * outside valid UTF-8 to lone surrogates and FileNameBytes maps them back; ShownFileName
 * overwrites them for display, so its result must not be used to open a file.
 */
#include "FileNameBytes.h"

#include <QStringDecoder>

namespace {
constexpr char16_t kFirstEscape = 0xDC80;  // stands for the byte 0x80
constexpr char16_t kLastEscape = 0xDCFF;   // stands for the byte 0xFF

bool IsEscapedByte(QChar c) { return c.unicode() >= kFirstEscape && c.unicode() <= kLastEscape; }

// The length of the valid UTF-8 sequence that starts at `at`; 0 when none does.
qsizetype ValidSequenceAt(const QByteArray &bytes, qsizetype at)
{
    // Stateless makes a sequence that is cut short an error instead of input held for a later
    // call: C3 alone fails, C3 A9 gives 2.
    for (qsizetype length = 1; length <= 4 && at + length <= bytes.size(); ++length) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(QByteArrayView(bytes).sliced(at, length));
        if (!utf8.hasError() && !decoded.isEmpty())
            return length;
    }
    return 0;
}
}

QString FileNameFromBytes(const QByteArray &bytes)
{
    QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = whole.decode(bytes);
    if (!whole.hasError())
        return name;
    name.clear();
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = ValidSequenceAt(bytes, at);
        if (length > 0) {
            name += QString::fromUtf8(bytes.mid(at, length));
            at += length;
        } else {
            // The byte is at least 0x80 here, since ASCII is a valid sequence of length 1. 0xFF
            // becomes 0xDC80 + 0x7F = 0xDCFF.
            name += QChar(char16_t(kFirstEscape + (uchar(bytes[at]) - 0x80)));
            ++at;
        }
    }
    return name;
}

QByteArray FileNameBytes(const QString &name)
{
    QByteArray bytes;
    qsizetype textStart = 0;
    // The extra pass at name.size() writes the text after the last escape. For "a", U+DCFF, "b",
    // index 1 writes "a" and 0xFF, and index 3 writes "b".
    for (qsizetype at = 0; at <= name.size(); ++at) {
        if (at < name.size() && !IsEscapedByte(name.at(at)))
            continue;
        bytes += QStringView(name).mid(textStart, at - textStart).toUtf8();
        if (at < name.size())
            bytes += char(0x80 + (name.at(at).unicode() - kFirstEscape));
        textStart = at + 1;
    }
    return bytes;
}

QString ShownFileName(QString name)
{
    for (QChar &c : name)
        if (IsEscapedByte(c))
            c = QChar::ReplacementCharacter;
    return name;
}
