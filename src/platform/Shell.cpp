#include "Shell.h"

#include <QProcess>

namespace {
class DesktopShell : public Shell {
public:
    void OpenUrl(const QUrl &url) override
    {
        QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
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
