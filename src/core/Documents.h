#pragma once

class IncomingDataFile;
class Transaction;

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <optional>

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

// The properties as the document dialogs show them: six text boxes numbered 0 Name,
// 1 Description, 2 Field1, 3 Amount, 4 Ref #, 5 Field2, the created date and Lock.
template <class Box>
DocumentProperties PropertiesOf(const std::array<Box *, 6> &boxes, const QDate &created, bool locked)
{
    return {boxes[0]->text(), boxes[1]->text(), created, boxes[3]->text(),
            boxes[4]->text(), boxes[2]->text(), boxes[5]->text(), locked};
}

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

// Inside the open write `transaction`: a new number, the incoming file under its stored name
// (the number and `extension`) and the document's row with every property and the file's
// size; the row's FileName is the name the file was given. Returns the DocumentID. Throws
// NoNewNumber, or DbError (the name taken, the row refused).
QString InsertNewDocument(IncomingDataFile &file, Transaction &transaction, const QString &extension,
                          const QString &folderId, const DocumentProperties &properties, int fileKind);

// Files the incoming file as a new document in one short durable transaction of its own, with
// the file on disk before the commit; the file keeps its name unless the transaction rolled back. A number
// that cannot be given is reported once the transaction has rolled back ("Failed to create
// new document.") and ends as ReportedError. Returns the DocumentID; throws DbError.
QString FileNewDocument(IncomingDataFile &file, const QString &extension, const QString &folderId,
                        const DocumentProperties &properties, int fileKind);

// An amount as the property dialogs show it: thousands separators and two decimals,
// "1,234.50", in the notation ParseAmount reads back.
QString FormatAmount(double amount);

// What leaving the Amount field makes of its text.
enum class AmountVerdict { Empty, NotANumber, TooBig, Valid };
struct AmountCheck {
    AmountVerdict verdict = AmountVerdict::Empty;
    QString formatted;  // Valid only
};
// Amounts above 1,000,000,000 are too big, as is a number no currency amount can hold.
AmountCheck CheckAmount(const QString &text);

// Where the focus goes after a refusal of a document's properties.
enum class PropertyFocus { Stay, CabinetList, DrawerList, FolderList, Name, Amount };
struct PropertyRefusal {
    QString message;
    PropertyFocus focus = PropertyFocus::Stay;
};

// The checks every dialog applies to a new or edited document's own properties, in their
// order: a name, a numeric amount (both skipped for a scan kept in the holding area), the
// program password a lock needs, the name's characters. `ensurePassword` is asked only
// when Lock is ticked and may offer to create the program password.
std::optional<PropertyRefusal> CheckDocumentProperties(const DocumentProperties &properties, bool heldScan,
                                                       const std::function<bool()> &ensurePassword);
