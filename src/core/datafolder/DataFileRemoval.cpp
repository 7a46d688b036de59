#include "DataFileRemoval.h"

#include "DataFiles.h"
#include "RemovalMarks.h"
#include "TransientNames.h"
#include "VersionSteps.h"
#include "platform/AppFolder.h"
#include "platform/Connection.h"
#include "platform/DurableFile.h"
#include "platform/FileNameBytes.h"
#include "platform/Transaction.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// `work` on a thread of its own; done here, and no thread given back, when none can start.
template <typename Work>
std::thread StartOrDoHere(Work work)
{
    try {
        return std::thread(work);
    } catch (const std::system_error &) {
        work();
        return std::thread();
    }
}

// A file that a committed removal marked by a link: its own name goes where it is still the
// marked file, as a new file may have taken the name once it went.
struct LinkedEntry {
    QByteArray name;
    dev_t device = 0;
    ino_t inode = 0;
};

// What a committed removal has left to do: the linked entries' own names go, then, once their
// removal is on disk, the marks, which frees the bytes. A cut between the two would leave a
// file that no row names and no mark tells to go; where that sync fails the marks stay for
// the repair.
struct AfterCommit {
    int dataFolder = -1;
    int marksFolder = -1;
    std::vector<LinkedEntry> entries;
    QStringList marks;

    // `eachMark`, where given, is held while one mark goes.
    void Run(std::mutex *eachMark = nullptr) const
    {
        bool entriesRemoved = false;
        for (const LinkedEntry &entry : entries) {
            struct stat status {};
            if (::fstatat(dataFolder, entry.name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                status.st_dev == entry.device && status.st_ino == entry.inode)
                entriesRemoved = ::unlinkat(dataFolder, entry.name.constData(), 0) == 0 || entriesRemoved;
        }
        if (entriesRemoved && !SyncFolderNames(DataFolder()))
            return;
        for (const QString &mark : marks) {
            std::unique_lock<std::mutex> held;
            if (eachMark)
                held = std::unique_lock(*eachMark);
            ::unlinkat(marksFolder, FileNameBytes(mark).constData(), 0);
        }
    }
};

// The committed removals that go on without the user: one at a time, each waited for before
// the next starts, and the last at the program's end.
class BackgroundRemovals {
public:
    ~BackgroundRemovals() { Finish(); }

    // Takes the two folders of `work` and closes them once it is done.
    void Start(AfterCommit work)
    {
        const std::lock_guard lock(mutex_);
        if (running_.joinable())
            running_.join();
        const auto remove = [this, work = std::move(work)] {
            work.Run(&eachFile_);
            for (const int folder : {work.dataFolder, work.marksFolder})
                ::close(folder);
        };
        running_ = StartOrDoHere(remove);
    }

    void Finish()
    {
        const std::lock_guard lock(mutex_);
        if (running_.joinable())
            running_.join();
    }

    std::unique_lock<std::mutex> Hold() { return std::unique_lock(eachFile_); }

private:
    std::mutex mutex_;
    std::thread running_;
    // Held by the running removal for each mark it takes.
    std::mutex eachFile_;
};

// A purge of a large cabinet may find many: the first few are named.
QString StayingText(const QStringList &names)
{
    constexpr int kNamed = 5;
    QString named = names.mid(0, kNamed).join(QStringLiteral(", "));
    if (names.size() > kNamed)
        named += QStringLiteral(" and %1 more").arg(names.size() - kNamed);
    return QStringLiteral("%1 cannot be removed from the data folder, so nothing was removed.").arg(named);
}

BackgroundRemovals &Removals()
{
    static BackgroundRemovals removals;
    return removals;
}
}

FilesStay::FilesStay(const QStringList &names) : DbError(ErrorNumber::FileIo, StayingText(names)) {}

void FinishDataFileRemovals() { Removals().Finish(); }

std::unique_lock<std::mutex> HoldDataFileRemovals() { return Removals().Hold(); }

DataFileRemoval::~DataFileRemoval()
{
    FinishMarking();
    // Where SQLite ended a commit that failed in doubt, the marks stay: the repair decides
    // by whether the rows are there.
    if (!committed_ && transaction_.Database().InTransaction())
        for (auto entry = marked_.cbegin(); entry != marked_.cend(); ++entry) {
            const QByteArray mark = FileNameBytes(entry->mark);
            if (entry->held == Held::Moved)
                ::renameat(marks_, mark.constData(), folder_, FileNameBytes(entry.key()).constData());
            else
                ::unlinkat(marks_, mark.constData(), 0);
        }
    for (const int folder : {folder_, marks_})
        if (folder >= 0)
            ::close(folder);
}

bool DataFileRemoval::OpenFolders()
{
    if (folder_ >= 0 && marks_ >= 0)
        return true;
    if (folder_ < 0) {
        stepRecords_ = VersionStepRecords(transaction_.Database());
        folder_ = ::open(DataFilePathBytes(QString()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (folder_ >= 0 && MakeRemovalMarksFolder())
        marks_ = ::openat(folder_, FileNameBytes(kRemovalMarksFolderName).constData(),
                          O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return folder_ >= 0 && marks_ >= 0;
}

bool DataFileRemoval::MarkOne(const QString &name)
{
    if (!IsDataFileName(name) || marked_.contains(name))
        return true;
    const QStringList leftByStep = stepRecords_.LeftWith(name);
    return std::all_of(leftByStep.cbegin(), leftByStep.cend(),
                       [&](const QString &entry) { return MarkEntry(entry, name); }) &&
           MarkEntry(name, name);
}

bool DataFileRemoval::MarkEntry(const QString &entry, const QString &fileName)
{
    struct stat status {};
    if (::fstatat(folder_, FileNameBytes(entry).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
    } else if (!S_ISREG(status.st_mode)) {
        return false;
    } else {
        const QString mark = RemovalMarkName(id_, entry);
        if (const auto held = GiveMark(entry, mark)) {
            marked_.insert(entry, {mark, *held, status.st_dev, status.st_ino});
            return true;
        }
    }
    stayed_ << fileName;
    return false;
}

std::optional<DataFileRemoval::Held> DataFileRemoval::GiveMark(const QString &entry, const QString &mark) const
{
    const QByteArray from = FileNameBytes(entry), to = FileNameBytes(mark);
    if (::linkat(folder_, from.constData(), marks_, to.constData(), 0) == 0)
        return Held::Linked;
    // An immutable file refuses the move too.
    if (LinksUnsupported(errno) && ::renameat(folder_, from.constData(), marks_, to.constData()) == 0)
        return Held::Moved;
    return std::nullopt;
}

bool DataFileRemoval::Mark(const QString &name)
{
    FinishMarking();
    if (!IsDataFileName(name))
        return true;
    if (!OpenFolders()) {
        stayed_ << name;
        return false;
    }
    return MarkOne(name);
}

void DataFileRemoval::MarkInBackground(QStringList names)
{
    FinishMarking();
    if (names.isEmpty())
        return;
    if (!OpenFolders()) {
        // Unmarked, they would stay for good once their rows went.
        for (const QString &name : names)
            if (IsDataFileName(name))
                stayed_ << name;
        return;
    }
    const auto mark = [this, names = std::move(names)] {
        for (const QString &name : names)
            MarkOne(name);
    };
    marking_ = StartOrDoHere(mark);
}

void DataFileRemoval::FinishMarking()
{
    if (marking_.joinable())
        marking_.join();
}

void DataFileRemoval::Commit(Removal removal)
{
    transaction_.RequireDurable();
    FinishMarking();
    if (!stayed_.isEmpty())
        throw FilesStay(stayed_);
    // The marks on disk first: a durable commit whose marks a power cut undid would leave the
    // files with no row, never to be removed. Moved files left the data folder's names too.
    if (!marked_.isEmpty())
        transaction_.NamesChangedIn(RemovalMarksFolder());
    if (std::any_of(marked_.cbegin(), marked_.cend(), [](const Marked &entry) { return entry.held == Held::Moved; }))
        transaction_.NamesChangedIn(DataFolder());
    transaction_.Commit();
    committed_ = true;
    if (marked_.isEmpty())
        return;
    AfterCommit work{folder_, marks_, {}, {}};
    for (auto entry = marked_.cbegin(); entry != marked_.cend(); ++entry) {
        if (entry->held == Held::Linked)
            work.entries.push_back({FileNameBytes(entry.key()), entry->device, entry->inode});
        work.marks << entry->mark;
    }
    if (removal == Removal::Now) {
        work.Run();
        return;
    }
    // The folders go with the work.
    folder_ = marks_ = -1;
    Removals().Start(std::move(work));
}
