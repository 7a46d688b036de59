/*
 * Checks a new document's properties and writes its row. FileNewDocument opens a transaction and
 * calls InsertNewDocument, which takes a number, names the incoming file after it and has
 * InsertDocumentRow store the row; a caller with a transaction of its own can use
 * InsertNewDocument directly. CheckDocumentProperties relies on CheckAmount, and no function here
 * runs the checks before an insert, so that is left to the caller.
 */
#include "Documents.h"

#include "datafolder/DataFiles.h"
#include "Database.h"
#include "Identifiers.h"
#include "Lookups.h"
#include "datafolder/IncomingDataFile.h"
#include "ReportedError.h"
#include "Text.h"
#include "platform/DbError.h"
#include "platform/Transaction.h"

#include <QLocale>

#include <cmath>

// Both values are trimmed by SqlBound just as InsertDocumentRow trims them, so " Lease " finds a
// stored "Lease". A blank name is bound as Null, which equals nothing in SQL, and so counts as not
// taken.
bool DocumentNameTaken(const QString &name, const QString &folderId)
{
    // No Del filter: a name in the recycle bin would collide when the document comes back.
    // Prepared once: the folder importer asks for every file.
    return !gcnDB
                .RunPrepared(QStringLiteral("SELECT 1 FROM Document WHERE Name=? AND FolderID=? LIMIT 1"),
                             {SqlBound(name, SqlKind::Text), SqlBound(folderId, SqlKind::Text)})
                .isNull();
}

void InsertDocumentRow(const QString &documentId, const QString &folderId, const DocumentProperties &properties,
                       const QString &fileName, int fileKind, qint64 fileSize)
{
    // Prepared once: an import runs it for every file.
    const auto text = [](const QString &value) { return SqlBound(value, SqlKind::Text); };
    // The fourteen values must stand in the order of the columns named; Del has no parameter and
    // starts at 0.
    gcnDB.RunPrepared(QStringLiteral("Insert Into Document (DocumentID,FolderID,Name,Description,Desc50,DocumentLocked,"
                                     "DocDate,DocRef,DocAmt,Field1,Field2,FileName,FileType,FileSize,Del) "
                                     "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)"),
                      {text(documentId), text(folderId), text(properties.name), text(properties.description),
                       text(LeftCharacters(properties.description, 50)), properties.locked ? 1 : 0,
                       SqlBound(properties.created, SqlKind::Date), text(properties.ref),
                       SqlBound(properties.amount, SqlKind::Number), text(properties.field1), text(properties.field2),
                       text(fileName), fileKind, fileSize});
}

QString InsertNewDocument(IncomingDataFile &file, Transaction &transaction, const QString &extension,
                          const QString &folderId, const DocumentProperties &properties, int fileKind)
{
    // The number comes first because the file's stored name is built from it, and the row comes
    // last because it records the name the file was given.
    const QString documentId = NextDocumentID(extension);
    file.GiveName(documentId + extension, transaction);
    try {
        InsertDocumentRow(documentId, folderId, properties, file.FileName(), fileKind, file.Size());
    } catch (const DbError &) {
        // SQLite undid the refused insert alone; the transaction may still commit the others.
        file.WithdrawName();
        // Passed on once the name is withdrawn, so the caller decides whether the transaction goes
        // on with other files.
        throw;
    }
    return documentId;
}

QString FileNewDocument(IncomingDataFile &file, const QString &extension, const QString &folderId,
                        const DocumentProperties &properties, int fileKind)
{
    QString documentId;
    try {
        // Declared inside the try block so that an exception destroys it before a handler runs:
        // the message below then never waits on the user with the transaction still open.
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        documentId = InsertNewDocument(file, transaction, extension, folderId, properties, fileKind);
        transaction.Commit();
    } catch (const NoNewNumber &) {
        ReportNoNewDocumentID();
        throw ReportedError("no new document ID");
    }
    return documentId;
}

QString FormatAmount(double amount)
{
    // A fixed locale, so the desktop's regional settings cannot change the separators in the text.
    static const QLocale notation(QLocale::English, QLocale::UnitedStates);
    return notation.toString(amount, 'f', 2);
}

AmountCheck CheckAmount(const QString &text)
{
    if (TrimSpaces(text).isEmpty())
        return {};
    const std::optional<double> amount = ParseAmount(text);
    // Rounding comes before the limit: 1000000000.00004 becomes exactly 1,000,000,000 and is
    // valid, while 1000000000.00006 becomes 1000000000.0001 and is too big. The text shown has two
    // decimals, so "1234.567" gives "1,234.57".
    if (!amount)
        return {AmountVerdict::NotANumber, {}};
    // A currency amount keeps four decimals; one that rounds to above a billion is too big.
    const double currency = std::nearbyint(*amount * 10000) / 10000;
    if (currency > 1e9)
        return {AmountVerdict::TooBig, {}};
    return {AmountVerdict::Valid, FormatAmount(currency)};
}

std::optional<PropertyRefusal> CheckDocumentProperties(const DocumentProperties &properties, bool heldScan,
                                                       const std::function<bool()> &ensurePassword)
{
    if (!heldScan) {
        if (TrimSpaces(properties.name).isEmpty())
            return PropertyRefusal{QStringLiteral("Please fill in the document name."), PropertyFocus::Name};
        // A blank amount passes, since its verdict is Empty.
        if (CheckAmount(properties.amount).verdict == AmountVerdict::NotANumber)
            return PropertyRefusal{QStringLiteral("Invalid data in Amount field. Please try again."),
                                   PropertyFocus::Amount};
    }
    // The first failed check ends the function, so a missing name or a bad amount is refused
    // before the user can be asked about a password. This refusal leaves the focus where it is.
    if (properties.locked && !ensurePassword())
        return PropertyRefusal{QStringLiteral("Cannot lock the document since the password is not set.")};
    if (!IsValidName(properties.name))
        return PropertyRefusal{
            QStringLiteral("Document name cannot contain any of these characters ~ \\ / : * ? \" < > |"),
            PropertyFocus::Name};
    return std::nullopt;
}
