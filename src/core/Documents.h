#pragma once

#include <QDate>
#include <QString>

// New documents in the database, without a window: what the property dialogs collect and
// how a new document's row is written, whichever way its file came in.

// A new document's properties as the property dialogs collect them.
struct DocumentProperties {
    QString name;
    QString description;
    QDate created;
    // As typed: blank, or a number in the user's notation ("1,234.50").
    QString amount;
    QString ref;
    QString field1;
    QString field2;
    bool locked = false;
};

// File kinds of the Document and OnHold rows.
namespace FileKind {
constexpr int Image = 1;
constexpr int WebPage = 4;
}

// Whether the folder holds a document of that name, one in the recycle bin included.
// Throws DbError.
bool DocumentNameTaken(const QString &name, const QString &folderId);

// Inserts the row of a new document; the caller holds the transaction that took its
// number. Every property is stored: Desc50 is the description's first 50 characters, the
// amount its parsed number (Null when blank). Throws DbError.
void InsertDocumentRow(const QString &documentId, const QString &folderId, const DocumentProperties &properties,
                       const QString &fileName, int fileKind, qint64 fileSize);
