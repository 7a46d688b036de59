#include "DataRepair.h"

#include "DataFileRemoval.h"
#include "DataFiles.h"
#include "RemovalMarks.h"
#include "core/Database.h"
#include "TransientNames.h"
#include "VersionSteps.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/DurableFile.h"
#include "platform/FilesByBytes.h"
#include "platform/FolderListing.h"

#include <QFile>

#include <cerrno>

#include <optional>
#include <sys/stat.h>

namespace {
// The leftovers of the data folder, each with the repair its kind needs. The database is
// asked only where a leftover's fate depends on a row.
class Repair {
public:
    explicit Repair(Connection *connection) : connection_(connection) {}

    // Without the database, only what no row can decide is repaired; the rest stays.
    void Of(const QString &leftover)
    {
        const TransientName name = ParseTransientName(leftover);
        const auto status = DataFileStatus(leftover);
        if (!status || !S_ISREG(status->st_mode) || name.kind == TransientKind::None)
            return;
        if (name.kind == TransientKind::Incoming || name.kind == TransientKind::Save ||
            name.kind == TransientKind::Staging) {
            // Never given a name: nothing but the temporary is there to go.
            RemoveFromDataFolder(leftover);
            return;
        }
        if (!connection_)
            return;
        switch (name.kind) {
        case TransientKind::IncomingNamed:
            Named(leftover, name.file, *status);
            break;
        case TransientKind::Naming:
            Moved(leftover, name.file);
            break;
        case TransientKind::Removal:
            Marked(leftover, name.file);
            break;
        case TransientKind::Replacement:
            Replaced(leftover, name.file, status->st_size);
            break;
        case TransientKind::Kept:
        case TransientKind::Previous:
        case TransientKind::StepBegun:
            versionSteps_ << leftover;
            break;
        default:
            break;
        }
    }

    // What version steps left, once the removals' marks are settled (one may have been put
    // back): each kept version settled by its step's record.
    void OfVersionSteps()
    {
        if (connection_)
            SettleEveryVersionStep(*connection_, versionSteps_);
    }

private:
    // A temporary given `file` as its final name in a transaction that a kill may have cut
    // short: that name (when it is still the same file) stays only where a row names it.
    void Named(const QString &temporary, const QString &file, const struct stat &status)
    {
        const auto named = IsDataFileName(file) ? DataFileStatus(file) : std::nullopt;
        if (named && SameFile(*named, status) && !RowNamesFile(*connection_, file))
            RemoveFromDataFolder(file);
        RemoveFromDataFolder(temporary);
    }

    // Where links cannot be made, a move to `file` was recorded with the file's size.
    void Moved(const QString &record, const QString &file)
    {
        QFile recorded;
        bool sizeRead = false;
        const qint64 size = OpenToRead(recorded, DataFolder() + record) ? recorded.readAll().toLongLong(&sizeRead) : -1;
        const auto moved = IsDataFileName(file) ? DataFileStatus(file) : std::nullopt;
        if (sizeRead && moved && S_ISREG(moved->st_mode) && moved->st_size == size && !RowNamesFile(*connection_, file))
            RemoveFromDataFolder(file);
        RemoveFromDataFolder(record);
    }

    // A file marked to go as earlier versions marked it, beside it in the data folder. One
    // whose row is still there belongs to a removal that never
    // committed: it is put back. Otherwise the removal committed and the file goes. What a
    // version step left went with its file, and comes back with it.
    void Marked(const QString &mark, const QString &file)
    {
        const bool leftByStep = IsVersionStepName(file);
        const QString owner = leftByStep ? ParseTransientName(file).file : file;
        if (IsDataFileName(owner) && !DataFileStatus(file) && RowNamesFile(*connection_, owner)) {
            RenameInDataFolder(mark, file, NameSync::Later);
            if (leftByStep)
                versionSteps_ << file;
        } else {
            RemoveFromDataFolder(mark);
        }
    }

    // A file's new version as earlier versions of the programs wrote it, whose row was to
    // record its size before it took the name: with that size recorded, the commit held and
    // the rename is finished. A new version as long as the file itself cannot be told from
    // it and needs nothing. The programs now put a new version in place inside its
    // transaction (VersionSteps.h); only a data folder they left behind holds these.
    void Replaced(const QString &replacement, const QString &file, qint64 size)
    {
        const auto current = IsDataFileName(file) ? DataFileStatus(file) : std::nullopt;
        // Recorded, not in place: its commit held, its rename was still to come.
        if (current && S_ISREG(current->st_mode) && RecordedNotInPlace(*connection_, file, size, current->st_size)) {
            // A rename that fails leaves it for the next repair.
            RenameInDataFolder(replacement, file, NameSync::Now);
        } else {
            RemoveFromDataFolder(replacement);
        }
    }

    Connection *connection_;
    QStringList versionSteps_;
};

// The data folder's files under the programs' transient names.
QStringList TransientEntries()
{
    QStringList transients;
    ReadFolder(DataFolder(), &transients, nullptr);
    transients.removeIf([](const QString &name) { return !name.startsWith(kTransientPrefix); });
    return transients;
}
}

void RepairDataFiles()
{
    // This process's own removals end first: their marks are no leftovers of a kill.
    FinishDataFileRemovals();
    // Made now, while the data folder is this program's alone, rather than by the first
    // removal: a removal adds no name to the data folder. Where it cannot be made, the first
    // removal tries again and is refused if it still cannot.
    MakeRemovalMarksFolder();
    const bool marked = !RemovalMarks().isEmpty();
    if (!marked && TransientEntries().isEmpty())
        return;
    Connection connection;
    std::optional<DbError> unreadable;
    try {
        ConnectDatabase(connection);
    } catch (const DbError &error) {
        unreadable = error;
    }
    // What was read of the database is on disk before the first file step that follows from
    // it: a commit whose journal a power cut could still take back decides nothing here.
    if (!unreadable && !SyncFile(DatabasePath() + QStringLiteral("-wal")) && errno != ENOENT)
        unreadable = SystemFailure(errno);
    // The marks first: one put back brings an entry that the folder's reading below must see.
    if (!unreadable && marked)
        SettleRemovalMarks(connection);
    Repair repair(unreadable ? nullptr : &connection);
    for (const QString &leftover : TransientEntries())
        repair.Of(leftover);
    repair.OfVersionSteps();
    if (unreadable)
        throw *unreadable;
}
