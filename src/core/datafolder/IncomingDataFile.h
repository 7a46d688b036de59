#pragma once

#include "platform/Transaction.h"

#include <QString>

#include <functional>
#include <memory>

class IncomingDataFile;

// A new file made whole before its number is taken: the database is not held while a page
// downloads or an image is encoded. It is written in the data folder under a hidden staging
// name (TransientNames.h), so that what a kill leaves of it goes with the next repair
// rather than piling up in a temporary folder; it goes itself with this object.
class StagedFile {
public:
    // Null when `write` reports a failure; throws DbError (FileIo) when no staging name can
    // be made. `extension` (".tif", ".htm", ...) tells `write` the file's format.
    static std::unique_ptr<StagedFile> Write(const QString &extension,
                                             const std::function<bool(const QString &stagedPath)> &write);

    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // The file copied into the data folder, still without its final name. Throws DbError.
    std::unique_ptr<IncomingDataFile> CopyIn() const;

private:
    StagedFile() = default;

    QString name_;
};

// A new document's or held item's file on its way into the data folder. It is copied in
// under a hidden temporary name, and its bytes written out, before the write transaction begins,
// however long that takes, so that the transaction itself only takes the number, gives the
// file its final name and writes the row: it lasts milliseconds whatever the file's size.
//
// The final name is a second link to the same file, given only after the temporary has
// taken a name that records it (TransientNames.h). The transaction's ending decides the
// rest: committed, the temporary goes; rolled back, the final name goes too; a commit that
// failed without a rollback seen to end it is told by whether the row is there, and where
// even that cannot be read nothing is removed: the next repair keeps the final name exactly
// where a row names it. A kill at any moment leaves one of those states, and so does a
// power cut: the transaction is durable, so the temporary that records the name goes only
// once the row is on disk.
class IncomingDataFile {
public:
    // Copies `source` in, its bytes on disk. Throws DbError (FileNotFound for a source that
    // cannot be read, FileIo for a copy or a sync that fails; nothing is left behind).
    static std::unique_ptr<IncomingDataFile> CopyOf(const QString &source);
    // A file of the data folder (a held scan) taken in under a new name: linked where the
    // file system can, since the bytes stay as they are, else copied.
    static std::unique_ptr<IncomingDataFile> LinkOf(const QString &dataFileName);

    // Settles the names by the ending of the transaction that gave the final name (above).
    ~IncomingDataFile();
    IncomingDataFile(const IncomingDataFile &) = delete;
    IncomingDataFile &operator=(const IncomingDataFile &) = delete;

    qint64 Size() const { return size_; }

    // Inside `transaction`, begun with Transaction::Durability::Durable: the file under `name`
    // in the data folder, never replacing a file, on disk by the transaction's commit: the
    // file was synced as it was copied in, or, on a file system that journals in order, the
    // commit's sync of the data folder's names makes its size durable too (WriteOutFile).
    // The row stores exactly FileName() afterwards. What a version step left on an earlier
    // file of the name is settled first (ClearLeftoverVersionStep). Throws DbError (FileExists
    // when the name is taken, FileIo for a name that IsDataFileName refuses, a transaction
    // that is not durable or a step's leftover that cannot be settled).
    void GiveName(const QString &name, Transaction &transaction);
    const QString &FileName() const { return name_; }
    // Inside the same transaction, when the row that was to name the file was refused and
    // the transaction goes on without it (an import's batch): the name goes at once.
    void WithdrawName();

private:
    IncomingDataFile() = default;
    void LinkWithoutReplacing(const QString &name);
    void MoveWithoutReplacing(const QString &name);

    // The temporary's own part of its names.
    QString id_;
    // Its hidden name now; empty once it was moved to its final name.
    QString temporary_;
    // Where links cannot be made: the record of the final name a move gives.
    QString namingRecord_;
    QString name_;
    qint64 size_ = 0;
    std::shared_ptr<const Transaction::Ending> ending_;
};
