#include "TestEnvironment.h"

#include "DatabaseBuilder.h"
#include "SampleDataFolder.h"
#include "core/datafolder/DataFileRemoval.h"
#include "core/datafolder/RemovalMarks.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "platform/AppFolder.h"
#include "platform/Shell.h"
#include "platform/Termination.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

namespace {
void CopyFile(const QString &from, const QString &to)
{
    if (!QFile::copy(from, to))
        throw std::runtime_error(QStringLiteral("cannot copy %1 to %2").arg(from, to).toStdString());
}

// The databases are built once in each test process and copied for each test: a build
// runs every statement through the cipher and commits it to disk on its own, which took
// most of a test's second on a loaded machine.
QTemporaryDir &TemplateFolder()
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder");
    return folder;
}

const QString &ShippedDatabaseTemplate()
{
    static const QString path = [] {
        const QString file = TemplateFolder().filePath(QStringLiteral("shipped/") + kDatabaseFileName);
        const QString error = BuildShippedDatabase(file);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        return file;
    }();
    return path;
}

const QString &SampleDataTemplate()
{
    static const QString path = [] {
        const QString sample = TemplateFolder().filePath(QStringLiteral("sample"));
        BuildSampleDataFolder(sample);
        return sample + QStringLiteral("/data");
    }();
    return path;
}

class RecordingShell : public Shell {
public:
    explicit RecordingShell(TestEnvironment &environment) : environment_(environment) {}
    void OpenUrl(const QUrl &url, std::function<void()>) override { environment_.openedUrls << url; }
    void StartProgram(const QString &program, const QStringList &arguments, std::function<void()> refused) override
    {
        environment_.startedPrograms << StartedProgram{program, arguments};
        if (!environment_.programsStart && refused)
            refused();
    }

private:
    TestEnvironment &environment_;
};
}

QString HelpTopicOf(const QUrl &page)
{
    QFile file(page.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    static const QRegularExpression leadsTo(QStringLiteral("url=vobix\\.html#(\\d+)"));
    return leadsTo.match(QString::fromUtf8(file.readAll())).captured(1);
}

ModalWatch::ModalWatch(std::function<void(QWidget *)> action, bool everyDialog)
    : action_(std::move(action)), everyDialog_(everyDialog), poll_(new QTimer),
      // A watch set while a dialog is up waits for the next one: the poll may run before
      // the next dialog shows, and must not act on the one already there.
      shown_{QPointer<QWidget>(QApplication::activeModalWidget())}
{
    constexpr int kPollMs = 5;
    // Long enough for a slow, loaded machine to reach the dialog (a scan before it can take
    // seconds): a watch that gave up too early leaves the dialog waiting for a person.
    constexpr int kGiveUpMs = 120000;
    poll_->setInterval(kPollMs);
    QObject::connect(poll_, &QTimer::timeout, [this] {
        // A dialog acted on stays so while it is shown: one that a box opened over it is
        // the active one again when the box closes, and is not a new dialog.
        shown_.removeIf([](const QPointer<QWidget> &dialog) { return !dialog || !dialog->isVisible(); });
        QWidget *modal = QApplication::activeModalWidget();
        if (shown_.contains(modal))
            modal = nullptr;
        if (!modal) {
            if (!everyDialog_ && (waitedMs_ += kPollMs) >= kGiveUpMs)
                poll_->stop();
            return;
        }
        if (!everyDialog_)
            poll_->stop();
        shown_ << modal;
        ++times_;
        action_(modal);
    });
    poll_->start();
}

ModalWatch::~ModalWatch() { delete poll_; }

QString BuildShippedDatabase(const QString &path, const QByteArray &thenRun)
{
    const QString key = QString::fromLatin1(kDatabasePassword);
    if (thenRun.isEmpty())
        return BuildDatabaseFile(QStringLiteral(VOBIX_SCHEMA_PATH), path, key);
    QFile shipped(QStringLiteral(VOBIX_SCHEMA_PATH));
    QTemporaryFile schema;
    if (!shipped.open(QIODevice::ReadOnly) || !schema.open() || schema.write(shipped.readAll() + '\n' + thenRun) < 0 ||
        !schema.flush())
        return QStringLiteral("cannot write the changed schema");
    return BuildDatabaseFile(schema.fileName(), path, key);
}

std::unique_ptr<ModalWatch> WhenModalShown(std::function<void(QWidget *)> action)
{
    return std::make_unique<ModalWatch>(std::move(action), false);
}

std::unique_ptr<ModalWatch> WhenEachModalShown(std::function<void(QWidget *)> action)
{
    return std::make_unique<ModalWatch>(std::move(action), true);
}

void TestEnvironment::RefuseLinksInDataFolderWhereAsked() const
{
    if (!qEnvironmentVariableIsSet("VOBIX_TEST_NO_LINKS"))
        return;
    // Read by tests/support/nolinks.c at each link, which this process must preload.
    const QString data = QDir::cleanPath(DataFile(""));
    qputenv("VOBIX_NO_LINKS_IN", QFile::encodeName(data));
    const QByteArray probe = QFile::encodeName(data + "/.link-probe");
    const bool refused = ::link(QFile::encodeName(DataFile(kDatabaseFileName)).constData(), probe.constData()) != 0 &&
                         errno == EPERM;
    ::unlink(probe.constData());
    if (!refused)
        throw std::runtime_error("links are not refused in the data folder: preload tests/support/nolinks.c");
}

TestEnvironment::TestEnvironment(bool openDatabase)
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    CopyFile(ShippedDatabaseTemplate(), DataFile(kDatabaseFileName));
    SetAppFolder(dir_.path());
    // As every start's repair makes it.
    if (!MakeRemovalMarksFolder())
        throw std::runtime_error("cannot make the removals' marks folder");
    RefuseLinksInDataFolderWhereAsked();
    // The help file and its topic pages, as the build places them beside the program: linked,
    // not copied, as nothing writes them and some thirty copies took longer than the rest.
    const QDir built(QStringLiteral(VOBIX_BUILT_APP_FOLDER));
    for (const QString &help : built.entryList({QStringLiteral("vobix*.html")}, QDir::Files))
        if (!QFile::link(built.filePath(help), dir_.filePath(help)))
            throw std::runtime_error("cannot link the help pages");

    SetMsgBoxAnswerer([this](const MsgBoxRequest &request) {
        // A box waits for the user: shown inside a write transaction, it would keep the
        // other program's writes waiting as long. Every test checks this of every box.
        if (gcnDB.IsOpen() && gcnDB.InTransaction())
            qFatal("A message box was shown while a write transaction was open: %s", qPrintable(request.text));
        boxes << request;
        if (answers.empty())
            return request.defaultButton;
        const MsgResult answer = answers.front();
        answers.pop_front();
        return answer;
    });
    SetMessageWindowHook([this](const QString &text) { notices << text; });
    SetShell(std::make_unique<RecordingShell>(*this));
    SetEndProgramHandler([](EndStatus status) { throw ProgramEnded(status); });
    // A test that holds the write lock on a connection of its own looks for the failure the
    // wait ends in; the program's own wait lasts minutes.
    SetBusyWaitLimit(std::chrono::seconds(5));

    if (openDatabase)
        ConnectDatabase(gcnDB);
}

TestEnvironment::~TestEnvironment()
{
    // Files a purge left to go are gone before the folder is.
    FinishDataFileRemovals();
    gcnDB.Close();
    SetMsgBoxAnswerer({});
    SetMessageWindowHook({});
    SetShell(nullptr);
    SetEndProgramHandler({});
    SetBusyWaitLimit(std::nullopt);
    SetAppFolder(QString());
}

void TestEnvironment::LoadSampleFiling() const
{
    // A connection left open on the database file that the copy replaces would go on
    // reading the old one.
    const bool wasOpen = gcnDB.IsOpen();
    gcnDB.Close();
    const QDir sample(SampleDataTemplate());
    for (const QString &name : sample.entryList(QDir::Files)) {
        QFile::remove(DataFile(name));
        CopyFile(sample.filePath(name), DataFile(name));
    }
    if (wasOpen)
        ConnectDatabase(gcnDB);
}

QString TestEnvironment::DataFile(const QString &name) const { return dir_.path() + QStringLiteral("/data/") + name; }

void TestEnvironment::WriteDataFile(const QString &name, const QByteArray &content) const
{
    QFile file(DataFile(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write test file");
}

QStringList TestEnvironment::BoxTexts() const
{
    QStringList texts;
    for (const MsgBoxRequest &box : boxes)
        texts << box.text;
    return texts;
}
