#pragma once

#include "platform/Transaction.h"

#include <QString>

#include <memory>

// A data file's new version (a scan with its next page, pages saved by the viewer), written
// whole beside the file under a hidden name that records which file it replaces
// (TransientNames.h). The row that names the file records the new size in a durable
// transaction, and only once that commit is on disk does the new version take the file's
// name. A kill or a power cut therefore leaves the old file with its old size, or a new
// version whose size a row records, which the next repair puts in place; never a file whose
// row gives another size.
class DataFileReplacement {
public:
    // For the data file `fileName`; a new version that a kill left before its repair could
    // run makes way for this one.
    explicit DataFileReplacement(const QString &fileName);
    // Removes the new version unless its size may have been committed: then it stays for
    // the repair, which knows by the row.
    ~DataFileReplacement();
    DataFileReplacement(const DataFileReplacement &) = delete;
    DataFileReplacement &operator=(const DataFileReplacement &) = delete;

    // Where the new version is written.
    QString Path() const;

    // Once it is written, before the transaction: its bytes on disk, and its size. Throws
    // DbError (FileIo).
    qint64 Synced() const;

    // Inside the transaction that records the size, begun with Transaction::Durability::Durable
    // (else DbError, FileIo): its ending decides whether the new version may go.
    void RecordedIn(const Transaction &transaction);

    // After that commit: the new version under the file's name. Throws DbError (FileIo)
    // when the rename fails, which leaves it for the repair, as a kill here would.
    void TakeName();

private:
    QString fileName_;
    QString replacement_;
    bool named_ = false;
    std::shared_ptr<const Transaction::Ending> ending_;
};
