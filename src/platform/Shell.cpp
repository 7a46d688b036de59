#include "Shell.h"

#include "HandlerGuard.h"

#include <QProcess>

namespace {
class DesktopShell : public Shell {
public:
    void OpenUrl(const QUrl &url, std::function<void()> refused) override
    {
        StartProgram(QStringLiteral("xdg-open"), {url.toString()}, std::move(refused));
    }

    void StartProgram(const QString &program, const QStringList &arguments, std::function<void()> refused) override
    {
        // The helper is never waited for: xdg-open and xdg-email may run the program in the
        // foreground until the user closes it, or try one program after another for many
        // seconds before they give up. Its failure is told whenever it comes. The process
        // belongs to no window, which may be closed by then; it goes when it has ended.
        auto *process = new QProcess;
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        const auto ended = [process, refused = std::move(refused)](bool handedOver) {
            process->deleteLater();
            if (!handedOver && refused)
                refused();
        };
        QObject::connect(process, &QProcess::finished, process,
                         Guarded([ended](int exitCode, QProcess::ExitStatus status) {
                             ended(status == QProcess::NormalExit && exitCode == 0);
                         }));
        // Queued, as the end is: a program that cannot start is told from the event loop
        // too, not inside this call.
        QObject::connect(process, &QProcess::errorOccurred, process, Guarded([ended](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart)
                                 ended(false);
                         }),
                         Qt::QueuedConnection);
        process->start(program, arguments);
    }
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
