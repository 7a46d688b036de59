#include "RemovalMarks.h"

#include "DataFiles.h"
#include "TransientNames.h"
#include "VersionSteps.h"
#include "platform/AppFolder.h"
#include "platform/DurableFile.h"
#include "platform/FileNameBytes.h"
#include "platform/FilesByBytes.h"
#include "platform/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {
// The mark `mark` as a name the data folder's file steps take (DataFiles.h).
QString InMarksFolder(const QString &mark) { return kRemovalMarksFolderName + u'/' + mark; }
}

QString RemovalMarksFolder() { return DataFolder() + kRemovalMarksFolderName + u'/'; }

bool MakeRemovalMarksFolder()
{
    if (::mkdir(DataFilePathBytes(kRemovalMarksFolderName).constData(), 0777) == 0)
        return SyncFolderNames(DataFolder());
    if (errno != EEXIST)
        return false;
    const auto there = StatusOf(RemovalMarksFolder(), Links::AsThemselves);
    return there && S_ISDIR(there->st_mode);
}

QStringList RemovalMarks()
{
    QStringList marks;
    ReadFolder(RemovalMarksFolder(), &marks, nullptr);
    return marks;
}

bool IsMarkedForRemoval(const QString &entry)
{
    if (DataFileExists(LegacyRemovalMarkOf(entry)))
        return true;
    const QStringList marks = RemovalMarks();
    return std::any_of(marks.cbegin(), marks.cend(),
                       [&](const QString &mark) { return ParseRemovalMark(mark).file == entry; });
}

void SettleRemovalMarks(Connection &connection)
{
    QStringList settled;
    bool entriesRemoved = false;
    for (const QString &mark : RemovalMarks()) {
        const TransientName name = ParseRemovalMark(mark);
        const auto marked = DataFileStatus(InMarksFolder(mark));
        if (name.kind != TransientKind::Removal || !marked || !S_ISREG(marked->st_mode))
            continue;
        const QString entry = name.file;
        const QString owner = IsVersionStepName(entry) ? ParseTransientName(entry).file : entry;
        const auto inPlace = DataFileStatus(entry);
        if (IsDataFileName(owner) && RowNamesFile(connection, owner)) {
            // Never committed. A mark that was moved, where links cannot be made, goes back;
            // a rename that fails leaves it for the next repair.
            if (!inPlace && !RenameInDataFolder(InMarksFolder(mark), entry, NameSync::Now))
                continue;
            if (inPlace)
                settled << mark;
        } else {
            // Committed: the entry goes where it is still the marked file, not where a new
            // file took its name since.
            if (inPlace && SameFile(*inPlace, *marked)) {
                RemoveFromDataFolder(entry);
                entriesRemoved = true;
            }
            settled << mark;
        }
    }
    // The entries' removal on disk before their marks go: a cut between would leave a file
    // that no row names and no mark tells to go.
    if (entriesRemoved && !SyncFolderNames(DataFolder()))
        return;
    for (const QString &mark : settled)
        RemoveFromDataFolder(InMarksFolder(mark));
}
