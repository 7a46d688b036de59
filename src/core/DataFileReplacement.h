#pragma once

#include "platform/DbError.h"
#include "platform/Transaction.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>

class Connection;

// A data file as a writer found it when it began. Another program may put its own new
// version of the file in place meanwhile (each has its own DataFileReplacement), and a write
// that went on from the old one would then lose the other's.
class DataFileVersion {
public:
    explicit DataFileVersion(const QString &fileName);

    // Inside the write transaction: throws DbError (FileIo) when the file in place is no
    // longer the one found, or when a row records the size of a new version that has not
    // taken its place yet (another writer between its commit and its rename). `ownVersion`
    // is the caller's own new version, which is no other writer's.
    void CheckUnchanged(Connection &connection, const QString &ownVersion = QString()) const;

private:
    bool AnotherVersionRecorded(Connection &connection, const QString &ownVersion, qint64 sizeInPlace) const;

    QString fileName_;
    std::optional<struct stat> found_;
};

// Whether a new version of `file` as long as `versionSize` is one that a row records while
// the file in place, `sizeInPlace` long, is not: its commit held, its rename is still to
// come. A new version as long as the file itself cannot be told from it.
bool RecordedNotInPlace(Connection &connection, const QString &file, qint64 versionSize, qint64 sizeInPlace);

// The new version's size is committed, but it could not take the file's name: the next
// repair puts it in place. The description says so, for the user.
class NotInPlaceYet : public DbError {
public:
    using DbError::DbError;
};

// A data file's new version (a scan with its next page, pages saved by the viewer), written
// whole beside the file under a hidden name of this writer's own that records which file it
// replaces (TransientNames.h). The row that names the file records the new size in a durable
// transaction, and only once that commit is on disk does the new version take the file's
// name. A kill or a power cut therefore leaves the old file with its old size, or a new
// version whose size a row records, which the next repair puts in place; never a file whose
// row gives another size. A file that another program changed since this began is not
// replaced (DataFileVersion).
class DataFileReplacement {
public:
    // For the data file `fileName` as it is now. `write` makes the new version's first bytes
    // at the path it is given, as a new file; without it the new version starts empty. A
    // new version that a kill left stays for the repair. Throws DbError.
    explicit DataFileReplacement(const QString &fileName,
                                 const std::function<void(const QString &path)> &write = nullptr);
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
    // (else DbError, FileIo), which may go on only with the file as it was found: throws
    // DbError otherwise (DataFileVersion::CheckUnchanged). The transaction's ending decides
    // whether the new version may go.
    void RecordedIn(const Transaction &transaction);

    // After that commit: the new version under the file's name. Throws NotInPlaceYet when
    // the rename fails, which leaves it for the repair, as a kill here would.
    void TakeName();

private:
    QString fileName_;
    DataFileVersion found_;
    QString replacement_;
    bool named_ = false;
    std::shared_ptr<const Transaction::Ending> ending_;
};
