#pragma once

#include "platform/MsgBox.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <deque>
#include <functional>
#include <stdexcept>

// A program the recording shell was asked to start.
struct StartedProgram {
    QString program;
    QStringList arguments;
};

// Thrown where the program would end, so a test can see that it did.
struct ProgramEnded : std::runtime_error {
    ProgramEnded() : std::runtime_error("program ended") {}
};

class QWidget;

// Acts on the next modal dialog as soon as it is shown (a handler under test opens it with
// exec(), which does not return until the dialog closes).
void WhenModalShown(std::function<void(QWidget *)> action);

// A fresh application folder with a new copy of the shipped database, opened on the
// program's connection, and recorders in place of message boxes, the message window,
// the shell and the program's end. One per test function.
class TestEnvironment {
public:
    explicit TestEnvironment(bool openDatabase = true);
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    QString AppFolder() const { return dir_.path(); }
    // Adds the sample filing (cabinets Home, Work & Tax, held scans, recycle-bin items).
    void LoadSampleFiling() const;
    QString DataFile(const QString &name) const;
    // Writes a file into the data folder.
    void WriteDataFile(const QString &name, const QByteArray &content) const;

    // Message boxes take these answers in turn; when none is left they take their default.
    std::deque<MsgResult> answers;
    QList<MsgBoxRequest> boxes;
    QStringList notices;
    QList<QUrl> openedUrls;
    QList<StartedProgram> startedPrograms;
    // What the recording shell answers when asked to start a program.
    bool programsStart = true;

    QStringList BoxTexts() const;

private:
    QTemporaryDir dir_;
};
