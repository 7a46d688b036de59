#include "TestEnvironment.h"

#include "DatabaseBuilder.h"
#include "SampleFiling.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "platform/AppFolder.h"
#include "platform/Shell.h"
#include "platform/Termination.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <memory>
#include <QFile>

namespace {
class RecordingShell : public Shell {
public:
    explicit RecordingShell(TestEnvironment &environment) : environment_(environment) {}
    void OpenUrl(const QUrl &url) override { environment_.openedUrls << url; }
    bool StartProgram(const QString &program, const QStringList &arguments) override
    {
        environment_.startedPrograms << StartedProgram{program, arguments};
        return environment_.programsStart;
    }

private:
    TestEnvironment &environment_;
};
}

void WhenModalShown(std::function<void(QWidget *)> action)
{
    // Gives up after a while, so a dialog that never comes cannot act on a later test's.
    constexpr int kPollMs = 5;
    constexpr int kGiveUpMs = 10000;
    auto *poll = new QTimer;
    poll->setInterval(kPollMs);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, waited, action = std::move(action)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal && (*waited += kPollMs) < kGiveUpMs)
            return;
        poll->stop();
        poll->deleteLater();
        if (modal)
            action(modal);
    });
    poll->start();
}

TestEnvironment::TestEnvironment(bool openDatabase)
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    const QString error = BuildDatabaseFile(QStringLiteral(VOBIX_SCHEMA_PATH), DataFile(QStringLiteral("VOBIX.db")),
                                            QString::fromLatin1(kDatabasePassword));
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    SetAppFolder(dir_.path());

    SetMsgBoxAnswerer([this](const MsgBoxRequest &request) {
        boxes << request;
        if (answers.empty())
            return request.defaultButton;
        const MsgResult answer = answers.front();
        answers.pop_front();
        return answer;
    });
    SetMessageWindowHook([this](const QString &text) { notices << text; });
    SetShell(std::make_unique<RecordingShell>(*this));
    SetEndProgramHandler([] { throw ProgramEnded(); });

    if (openDatabase)
        ConnectDatabase(gcnDB);
}

TestEnvironment::~TestEnvironment()
{
    gcnDB.Close();
    SetMsgBoxAnswerer({});
    SetMessageWindowHook({});
    SetShell(nullptr);
    SetEndProgramHandler({});
    SetAppFolder(QString());
}

void TestEnvironment::LoadSampleFiling() const
{
    const QString error = BuildSampleFiling(dir_.path() + QStringLiteral("/data"), QString::fromLatin1(kDatabasePassword));
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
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
