#pragma once

#include "platform/DbError.h"

#include <QString>

// New identifiers: the highest stored one plus 1, deleted and system rows included.

// Six-digit container IDs; "000001" for an empty table. Throw DbError (Overflow past
// 999999, TypeMismatch for a stored ID that is no number); the caller reports it.
QString GetNewCabinetID();
QString GetNewDrawerID();
QString GetNewFolderID();

// No new document number or sequence number could be given. It is taken inside a write
// transaction, so it is reported only once that transaction has rolled back: a box shown
// while it is open would keep the other program's writes waiting on the user.
struct NoNewNumber : DbError {
    explicit NoNewNumber(const DbError &error) : DbError(error) {}
};

// Eight-digit document ID: the highest stored one plus 1, passing over a number whose file
// (the number followed by `extension`, with its dot, or by nothing) already lies in the
// data folder. Throws NoNewNumber, so no row or file can be written with an empty ID.
QString NextDocumentID(const QString &extension);
// The report of a failed document number: "Failed to create new document.".
void ReportNoNewDocumentID();

// The holding area's next sequence number. Throws NoNewNumber.
int NextSeqNum();
// Its report: "Error: n Failed to process the user request.".
void ReportNoNewSeqNum(const NoNewNumber &failure);
