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
        return QProcess::startDetached(program, arguments);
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
