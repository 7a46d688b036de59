#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class Connection;
class Transaction;

// A step that puts a data file's new version in its place (DataFileReplacement), and
// everything that pairs the file with the old version the step keeps. The step has a random
// id (NewTransientId): it writes the id under the file's StepBegunName, on disk before anything else; keeps
// the old version under KeptVersionName(id, file); puts the new version in place; and
// records the id in ReplacedFile, all inside one durable write transaction. The step's
// commit held exactly when the file's record holds the id in its kept version's name. Only
// names and the record decide, never device or inode numbers, which a remount, a copy of
// the folder or a file system without real inode numbers changes.

// Before the step `stepId` on `file` keeps anything: its id on disk under the file's
// StepBegunName. False, errno set, when it cannot be written.
bool BeginVersionStep(const QString &file, const QString &stepId);

// Then the file's version kept under KeptVersionName(stepId, file), on disk before the new
// version can take the file's place: a link, or a move where links cannot be made. False,
// errno set, when it cannot be kept (an immutable file, a read-only folder refuses either).
// Throws DbError (FileIo) when the folder's names cannot be synced.
bool KeepVersion(const QString &file, const QString &stepId);

// Inside the step's transaction: the record that tells its commit held.
void RecordVersionStep(Connection &connection, const QString &file, const QString &stepId);

// For the step's rollback, while its transaction still holds the write lock: the old
// version back in the file's place (where the new one took it), then the begun mark gone.
// What fails stays for the next settle.
void UndoVersionStep(const QString &file, const QString &stepId) noexcept;

// Inside `transaction`: settles the step another writer left unfinished on `file` (killed,
// or its commit failed in doubt), found by one look at the file's StepBegunName, never by a
// reading of the folder. Committed, the kept version goes, then the begun mark, then the
// record; not committed, the kept version is put back in the file's place, then the mark
// goes. A step kept by an earlier version of the programs (LegacyKeptVersionName) is
// settled by what a copy of the folder keeps of it: its record's size, and the row's; without
// its record, by the row's alone. Throws DbError (FileIo) when a kept version cannot
// be removed or put back: the record and the mark then stay, so nothing is lost.
void SettleVersionStep(Transaction &transaction, const QString &file);

// Inside `transaction`, before a new file takes the name `file`: what a step left on an earlier
// file of that name (killed before it was settled, the file deleted since) is settled, so
// that no later settle puts that file's old version over the new one. One look at the
// file's StepBegunName, and where there is none at its LegacyKeptVersionName. Where no file
// is in place, a step not committed loses its kept version, or puts it back where a row still
// names the file (the new file then finds the name taken); a committed one loses its kept
// version and its record. A file in place keeps its step. Throws DbError (FileIo) when the
// begun mark or the kept version cannot be looked at, or the kept version cannot be removed
// or put back.
void ClearLeftoverVersionStep(Transaction &transaction, const QString &file);

// For the repair, which holds the data alone: settles every kept version and begun mark of
// `leftovers` (names of the data folder), each kept version by the id in its own name. One
// not committed whose file no row names any more goes rather than coming back. A record goes
// only with its kept version; records that name no kept version at all go too. A kept
// version that cannot be removed or put back stays, its record and mark with it. Throws
// DbError when the database cannot be written.
void SettleEveryVersionStep(Connection &connection, const QStringList &leftovers);

// Whether a name of the data folder is a step's kept version or begun mark, which the
// repair settles after the removals' marks (one of those may bring one back).
bool IsVersionStepName(const QString &name);

// The steps' records as a removal of data files reads them, once, inside its transaction.
class VersionStepRecords {
public:
    // Throws DbError.
    explicit VersionStepRecords(Connection &connection);
    VersionStepRecords() = default;

    // What a step on `file` left that goes with the file: nothing where no record names the
    // file (a step never committed is the repair's), else its kept versions and its begun
    // mark. One look at the mark for each file that has a record.
    QStringList LeftWith(const QString &file) const;

private:
    QHash<QString, QString> recordByFile_;
};
