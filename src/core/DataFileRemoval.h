#pragma once

#include <QSet>
#include <QString>

class Transaction;

// Files of the data folder that a write transaction removes for good with its commit (a
// purge, a held item deleted or filed). Each file is marked inside the transaction: renamed
// to a hidden name of its own. The marks are on disk before the commit, the commit is
// durable before the first file goes, and the files go after it. So a file is never gone
// while its row may still come back, and once the commit holds, the file is gone for good:
// a kill between leaves marks that the next start finishes or undoes by whether a row still
// names the file (RepairDataFiles).
class DataFileRemoval {
public:
    DataFileRemoval() = default;
    // Marks of a transaction that did not commit are put back.
    ~DataFileRemoval();
    DataFileRemoval(const DataFileRemoval &) = delete;
    DataFileRemoval &operator=(const DataFileRemoval &) = delete;

    // Marks a file to go. A name IsDataFileName refuses, or a file that is not there, is
    // passed over (true). False when something is there but is no plain file or cannot be
    // marked; it stays.
    bool Mark(const QString &name);

    // Commits `transaction` (begun with Transaction::Durability::Durable) with the marks on disk,
    // then removes the marked files. Throws DbError when the commit fails: the marks are put
    // back then.
    void Commit(Transaction &transaction);

private:
    // A set: a purge of a large cabinet marks every file of it.
    QSet<QString> marked_;
    bool committed_ = false;
    // The data folder, opened at the first mark: every step goes by names within it, as a
    // purge of a large cabinet takes each of its files twice.
    int folder_ = -1;
};
