#pragma once

#include "platform/DbError.h"
#include "platform/Transaction.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>

class Connection;

// A data file as a writer found it: the viewer when it loaded the file, a scan before its
// next page, a filing before it takes a held scan. Another program may put its own new
// version in place meanwhile, and a write that went on from this one would lose it.
class DataFileVersion {
public:
    // The file as it is now.
    explicit DataFileVersion(const QString &fileName);

    const QString &FileName() const { return fileName_; }

    // Inside the write transaction: settles a step another writer left unfinished on the
    // file (SettleVersionStep, which throws when it cannot), then throws DbError (FileIo)
    // when the file in place is no longer the one found.
    void CheckUnchanged(Transaction &transaction) const;

private:
    friend class DataFileReplacement;
    DataFileVersion(const QString &fileName, std::optional<struct stat> found);

    QString fileName_;
    std::optional<struct stat> found_;
};

// A data file's new version (a scan with its next page, pages saved by the viewer), written
// whole beside the file under a staging name, and synced, before the write transaction.
// Inside that transaction, which must be durable, it takes the file's place in a step of its
// own (VersionSteps.h): the file is checked to be the version the writer found, the step's
// id is put on disk, the old version is kept under a name with that id, the new one takes
// the file's name, and the id is recorded with the row that gives the new size. No other
// program's write comes between them. A rollback puts the old version back before the lock
// is let go; a kill or a power cut before the commit leaves the kept version without a
// record, and the next writer of the file or the next repair puts it back. After the commit
// the kept version goes.
class DataFileReplacement {
public:
    // For the data file as `found` found it. `write` makes the new version's first bytes at
    // the path it is given, as a new file; without it the new version starts empty. Throws
    // DbError.
    explicit DataFileReplacement(const DataFileVersion &found,
                                 const std::function<void(const QString &path)> &write = nullptr);
    // Removes the new version unless it took the file's place; after a commit, removes the
    // kept version where the write lock can be had at once (else the next writer of the
    // file or the next repair does).
    ~DataFileReplacement();
    DataFileReplacement(const DataFileReplacement &) = delete;
    DataFileReplacement &operator=(const DataFileReplacement &) = delete;

    // Where the new version is written.
    QString Path() const;

    // Once it is written, before the transaction: its bytes on disk, and its size. Throws
    // DbError (FileIo).
    qint64 Synced() const;

    // Inside `transaction`, begun with Transaction::Durability::Durable: the new version in
    // the file's place, as above. Throws DbError (FileIo), with nothing recorded and the
    // old file in place, when the file changed since it was found or cannot be replaced
    // (an immutable file, a read-only folder): the description says which.
    void PutInPlace(Transaction &transaction);

    // The version in place once PutInPlace succeeded: what a writer goes on from.
    DataFileVersion InPlace() const;

private:
    DataFileVersion found_;
    QString staged_;
    std::optional<struct stat> placed_;
    std::shared_ptr<const Transaction::Ending> ending_;
    // The transaction's own, for the removal of the kept version after its commit.
    Connection *connection_ = nullptr;
};
