#pragma once

#include <QString>

// New identifiers: the highest stored one plus 1, deleted and system rows included.

// Six-digit container IDs; "000001" for an empty table. Throw DbError (Overflow past
// 999999, TypeMismatch for a stored ID that is no number); the caller reports it.
QString GetNewCabinetID();
QString GetNewDrawerID();
QString GetNewFolderID();

// Eight-digit document ID: the highest stored one plus 1, passing over a number whose file
// (the number followed by `extension`, with its dot, or by nothing) already lies in the
// data folder. On failure it shows "Failed to create new document." and throws
// ReportedError, so no row or file can be written with an empty ID.
QString GetNewDocumentID(const QString &extension);
// The same number without a report: throws DbError, for a caller that reports it its own way.
QString NextDocumentID(const QString &extension);

// The holding area's next sequence number. On failure it shows
// "Error: n Failed to process the user request." and throws ReportedError.
int GetNewSeqNum();
