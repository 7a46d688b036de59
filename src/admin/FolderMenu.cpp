#include "FolderMenu.h"

#include "core/FolderMenuEntry.h"

#include <QFile>
#include <QSaveFile>

namespace {
std::optional<QByteArray> EntryFile()
{
    QFile file(FolderMenuEntryPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool RegisterFolderMenu()
{
    // Which program a present entry names is not compared.
    if (FindFolderMenuEntry())
        return true;
    return WriteFolderMenuEntry();
}
}

bool FolderMenuChange::Apply(bool wanted)
{
    before_ = EntryFile();
    return wanted ? RegisterFolderMenu() : RemoveFolderMenuEntry();
}

void FolderMenuChange::Undo()
{
    if (EntryFile() == before_)
        return;
    if (!before_) {
        RemoveFolderMenuEntry();
        return;
    }
    // Best effort: the failure being undone is already reported.
    QSaveFile file(FolderMenuEntryPath());
    if (file.open(QIODevice::WriteOnly) && file.write(*before_) == before_->size())
        file.commit();
}
