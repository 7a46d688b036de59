#pragma once

#include <QByteArray>
#include <QString>

// Linux file names are bytes, not always UTF-8. A name read from the system keeps every
// byte through a QString: valid UTF-8 reads as text, each byte of an invalid sequence as
// the lone surrogate U+DC80 + (byte - 0x80), which no UTF-8 text can hold, so the bytes
// come back exactly. Names and paths that reach the system go through these, never through
// Qt's own file name codec, which replaces such bytes.
QString FileNameFromBytes(const QByteArray &bytes);
QByteArray FileNameBytes(const QString &name);
// The name as a person can read it: each byte that is no UTF-8 shown as U+FFFD.
QString ShownFileName(QString name);
