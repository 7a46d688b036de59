#pragma once

#include <QTemporaryDir>

// Points the user's data and home folders at a temporary folder for one test, so desktop
// entries are written there and nowhere else.
class TemporaryUserFolders {
public:
    TemporaryUserFolders() : savedDataHome_(qgetenv("XDG_DATA_HOME")), savedHome_(qgetenv("HOME"))
    {
        qputenv("XDG_DATA_HOME", (dir_.path() + "/data-home").toUtf8());
        qputenv("HOME", (dir_.path() + "/home").toUtf8());
    }
    ~TemporaryUserFolders()
    {
        qputenv("XDG_DATA_HOME", savedDataHome_);
        qputenv("HOME", savedHome_);
    }
    TemporaryUserFolders(const TemporaryUserFolders &) = delete;
    TemporaryUserFolders &operator=(const TemporaryUserFolders &) = delete;
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray savedDataHome_;
    QByteArray savedHome_;
};
