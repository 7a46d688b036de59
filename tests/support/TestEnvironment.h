#pragma once

#include "platform/MsgBox.h"
#include "platform/Termination.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>

// A program the recording shell was asked to start.
struct StartedProgram {
    QString program;
    QStringList arguments;
};

// Thrown where the program would end, so a test can see that it did.
struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(EndStatus status) : std::runtime_error("program ended"), status(status) {}
    EndStatus status;
};

// The help topic that an opened help page leads to; empty when the page is missing or
// leads nowhere.
QString HelpTopicOf(const QUrl &page);

// Builds the shipped database at `path`, where no file is yet, then runs `thenRun` on it, so
// that it differs as a database made by an earlier version or a damaged one does. Empty, or
// what failed.
QString BuildShippedDatabase(const QString &path, const QByteArray &thenRun = {});

class QTimer;

// A wait for a modal dialog, owned by the test that set it: it gives up when it goes out
// of scope (at the latest when the test function returns) or at its deadline, so it never
// acts on a later test's dialog.
class ModalWatch {
public:
    ModalWatch(std::function<void(QWidget *)> action, bool everyDialog);
    ~ModalWatch();
    ModalWatch(const ModalWatch &) = delete;
    ModalWatch &operator=(const ModalWatch &) = delete;
    // How many dialogs came and had the action run on them.
    int Times() const { return times_; }
    bool Acted() const { return times_ > 0; }

private:
    std::function<void(QWidget *)> action_;
    bool everyDialog_;
    QTimer *poll_;
    // The dialogs acted on that are still shown.
    QList<QPointer<QWidget>> shown_;
    int waitedMs_ = 0;
    int times_ = 0;
};

// Acts on the next modal dialog as soon as it is shown (a handler under test opens it with
// exec(), which does not return until the dialog closes). Keep the watch until then.
[[nodiscard]] std::unique_ptr<ModalWatch> WhenModalShown(std::function<void(QWidget *)> action);
// Acts on every modal dialog shown while the watch lives, to count them.
[[nodiscard]] std::unique_ptr<ModalWatch> WhenEachModalShown(std::function<void(QWidget *)> action);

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
    // Puts the sample filing (cabinets Home, Work & Tax, held scans, recycle-bin items) in
    // place of the data folder's database, so it comes before any change to the database.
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
    // Whether a program the recording shell is asked to start takes the request; when not,
    // its refusal runs at once.
    bool programsStart = true;

    QStringList BoxTexts() const;

private:
    // Where VOBIX_TEST_NO_LINKS is set, hard links are refused in the data folder, as on FAT:
    // the test runs with tests/support/nolinks.c preloaded, and fails at once without it.
    void RefuseLinksInDataFolderWhereAsked() const;

    QTemporaryDir dir_;
};
