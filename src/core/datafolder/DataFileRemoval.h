#pragma once

#include "TransientNames.h"
#include "VersionSteps.h"
#include "platform/DbError.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>

class Transaction;

// Files that a removal could not take from the data folder, so that its transaction was
// not committed; the description names them, the first few of many.
class FilesStay : public DbError {
public:
    explicit FilesStay(const QStringList &names);
};

// Files of the data folder that a write transaction removes for good with its commit (a
// purge, a held item deleted or filed). Each file is marked inside the transaction: given a
// second name, a hard link, in the marks' folder (RemovalMarks.h), so that its own name
// stays until the commit and the data folder gains no name. A file system without links
// moves it there instead. The marks are on disk before the commit, the commit is durable
// before the first file goes, and the files go after it: first their names, which frees them
// for new files, then their marks, which frees their bytes. So a file is never gone
// while its row may still come back, and once the commit holds, the file is gone for good:
// a kill between leaves marks that the next start finishes or undoes by whether a row still
// names the file. What a committed step on the file kept (VersionSteps.h) goes with the
// file; a step that never committed is the repair's.
class DataFileRemoval {
public:
    // For the write `transaction`, begun with Transaction::Durability::Durable, that removes
    // the files' rows; made after it, so that it ends first.
    explicit DataFileRemoval(Transaction &transaction) : transaction_(transaction) {}
    // Marks of a transaction that did not commit go (moved ones back to their names) while it
    // still holds the write lock.
    ~DataFileRemoval();
    DataFileRemoval(const DataFileRemoval &) = delete;
    DataFileRemoval &operator=(const DataFileRemoval &) = delete;

    // Marks a file to go. A name IsDataFileName refuses, or a file that is not there, is
    // passed over (true). False when something is there but is no plain file or cannot be
    // marked; it stays, and a plain file (or one that could not be looked at) makes Commit
    // refuse. Throws DbError when the steps' records cannot be read (at the first mark).
    bool Mark(const QString &name);

    // Marks each of `names` as Mark does, on a thread of its own while the transaction goes
    // on with its statements; Commit waits for it. A large purge marks a file for every row
    // it deletes, and the two take as long.
    void MarkInBackground(QStringList names);

    // After the commit, the files go (their names, then their marks) at once, or on a thread
    // of their own that FinishDataFileRemovals waits for: a large purge's user need not wait
    // for them. A name still there meanwhile is passed over by a new document's number
    // (NextDocumentID), as any name taken is.
    enum class Removal { Now, InBackground };

    // Commits the transaction with the marks on disk, then removes the marked files. Throws
    // FilesStay, without committing, when a file could not be marked (an immutable file):
    // the rows go only with their files. Throws DbError when the commit fails, or when the
    // transaction is not durable. The marks go after either.
    void Commit(Removal removal = Removal::Now);

private:
    // How a mark holds its file.
    enum class Held {
        Linked,  // a second name: the file keeps its own until the commit
        Moved,   // where links cannot be made: the file's only name, until it is put back
    };
    struct Marked {
        QString mark;
        Held held = Held::Linked;
        dev_t device = 0;
        ino_t inode = 0;
    };

    bool MarkOne(const QString &name);
    // `entry` is `fileName` itself or what a step on it left (VersionStepRecords::LeftWith).
    bool MarkEntry(const QString &entry, const QString &fileName);
    std::optional<Held> GiveMark(const QString &entry, const QString &mark) const;
    void FinishMarking();
    bool OpenFolders();

    Transaction &transaction_;
    // By the data folder's entry: a purge of a large cabinet marks every file of it.
    QHash<QString, Marked> marked_;
    // Files that may be there but could not be marked.
    QStringList stayed_;
    std::thread marking_;
    bool committed_ = false;
    // This removal's own part of its marks' names: two programs' marks never meet.
    QString id_ = NewTransientId();
    // The data folder and the marks' folder, opened at the first mark: every step goes by
    // names within them, as a purge of a large cabinet takes each of its files twice.
    int folder_ = -1;
    int marks_ = -1;
    // Read with the folders' opening, inside the transaction.
    VersionStepRecords stepRecords_;
};

// Waits until every file that a committed removal of this process left to go in the
// background is gone: before what reads the removals' marks (a repair).
void FinishDataFileRemovals();

// While the returned lock is held, a removal going in the background takes no further mark
// (its files' own names still go): the marks' folder stays as it is for its holder. Let go of it before waiting for
// the removals.
[[nodiscard]] std::unique_lock<std::mutex> HoldDataFileRemovals();
