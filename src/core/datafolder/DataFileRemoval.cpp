#include "DataFileRemoval.h"

#include "DataFiles.h"
#include "TransientNames.h"
#include "VersionSteps.h"
#include "platform/AppFolder.h"
#include "platform/Connection.h"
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

// The removals after commits that go on without the user: one at a time, each waited for
// before the next starts, and the last at the program's end.
class BackgroundRemovals {
public:
    ~BackgroundRemovals() { Finish(); }

    // Takes `folder` and closes it when the marks of `names` in it are gone.
    void Start(int folder, QSet<QString> names)
    {
        const std::lock_guard lock(mutex_);
        if (running_.joinable())
            running_.join();
        const auto remove = [this, folder, names = std::move(names)] {
            for (const QString &name : names) {
                const std::lock_guard eachFile(eachFile_);
                ::unlinkat(folder, FileNameBytes(RemovalMarkOf(name)).constData(), 0);
            }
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
    // Held by the running removal for each file it takes.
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
        for (const QString &name : marked_)
            RenameInDataFolder(RemovalMarkOf(name), name, NameSync::Later, folder_);
    if (folder_ >= 0)
        ::close(folder_);
}

bool DataFileRemoval::OpenFolder()
{
    if (folder_ >= 0)
        return true;
    // A mark still going from an earlier removal could bear the name of one made now.
    FinishDataFileRemovals();
    stepRecords_ = VersionStepRecords(transaction_.Database());
    folder_ = ::open(DataFilePathBytes(QString()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return folder_ >= 0;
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
    } else if (RenameInDataFolder(entry, RemovalMarkOf(entry), NameSync::Later, folder_)) {
        marked_.insert(entry);
        return true;
    }
    stayed_ << fileName;
    return false;
}

bool DataFileRemoval::Mark(const QString &name)
{
    FinishMarking();
    if (!IsDataFileName(name))
        return true;
    if (!OpenFolder()) {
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
    if (!OpenFolder()) {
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
    // The renames on disk first: a durable commit whose marks a power cut undid would leave
    // the files under their own names with no row, never to be removed.
    if (!marked_.isEmpty())
        transaction_.NamesChangedIn(DataFolder());
    transaction_.Commit();
    committed_ = true;
    if (removal == Removal::Now) {
        for (const QString &name : marked_)
            ::unlinkat(folder_, FileNameBytes(RemovalMarkOf(name)).constData(), 0);
    } else if (!marked_.isEmpty()) {
        Removals().Start(std::exchange(folder_, -1), std::exchange(marked_, {}));
    }
}
