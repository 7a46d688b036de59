#include "Shell.h"

#include "HandlerGuard.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {
class DesktopShell : public Shell {
public:
    void OpenUrl(const QUrl &url, std::function<void()> refused) override
    {
        // xdg-open may run the program in the foreground until the user closes it, so the
        // program is not waited for; only an answer that comes at once counts as a refusal.
        auto *process = new QProcess;
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer running;
        running.start();
        QObject::connect(process, &QProcess::finished, process,
                         Guarded([process, running, refused](int exitCode, QProcess::ExitStatus status) {
                             process->deleteLater();
                             if ((status != QProcess::NormalExit || exitCode != 0) && running.elapsed() < kHandOverMs)
                                 refused();
                         }));
        QObject::connect(process, &QProcess::errorOccurred, process,
                         Guarded([process, refused](QProcess::ProcessError error) {
                             if (error != QProcess::FailedToStart)
                                 return;
                             process->deleteLater();
                             refused();
                         }));
        process->start(QStringLiteral("xdg-open"), {url.toString()});
    }

    bool StartProgram(const QString &program, const QStringList &arguments) override
    {
        // A program that fails at once (xdg-email without a mail client) says so by its exit
        // status; one still running after a while has taken the request over and runs on.
        auto *process = new QProcess;
        process->start(program, arguments);
        if (!process->waitForStarted()) {
            delete process;
            return false;
        }
        if (process->waitForFinished(kHandOverMs)) {
            const bool handedOver = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
            delete process;
            return handedOver;
        }
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }

private:
    static constexpr int kHandOverMs = 5000;
};

std::unique_ptr<Shell> &Current()
{
    static std::unique_ptr<Shell> shell = std::make_unique<DesktopShell>();
    return shell;
}
}

Shell &TheShell() { return *Current(); }

void SetShell(std::unique_ptr<Shell> shell)
{
    Current() = shell ? std::move(shell) : std::make_unique<DesktopShell>();
}
