#pragma once

#include <QByteArray>

#include <optional>

// The folder entry through which the desktop starts Kelpra, kept as the settings' box says.
// One change of the entry that can be taken back when the settings that go with it cannot
// be stored, so the stored flag and the entry never disagree.
class FolderMenuChange {
public:
    // Wanted: writes the entry when none is there; an entry that is there, whatever program
    // it names (another installation's), is left as it is. Not wanted: removes the entry,
    // whether or not there is one. False when the entry could not be changed (nothing was).
    bool Apply(bool wanted);
    // Puts the entry back as it was before Apply.
    void Undo();

private:
    // The entry file's bytes before the change; nothing when there was no file.
    std::optional<QByteArray> before_;
};
