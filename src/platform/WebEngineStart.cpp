#include "WebEngineStart.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <unistd.h>

namespace {
constexpr char kChromiumFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char kDisableSandbox[] = "QTWEBENGINE_DISABLE_SANDBOX";

void AddChromiumFlag(const QByteArray &flag)
{
    const QByteArray flags = qgetenv(kChromiumFlags);
    qputenv(kChromiumFlags, flags.isEmpty() ? flag : flags + ' ' + flag);
}
}

void PrepareWebEngine()
{
    const bool rootWithSandbox = geteuid() == 0 && !qEnvironmentVariableIsSet(kDisableSandbox);
    if (qEnvironmentVariableIsSet("VOBIX_WEB_LOG")) {
        // As the engine tells it, the sandbox notice included.
        if (rootWithSandbox)
            qputenv(kDisableSandbox, QByteArrayLiteral("1"));
        return;
    }
    // On Chromium's command line the sandbox goes without the notice that the variable prints
    // at every start.
    if (rootWithSandbox && !qgetenv(kChromiumFlags).contains("--no-sandbox"))
        AddChromiumFlag(QByteArrayLiteral("--no-sandbox"));
    if (!qgetenv(kChromiumFlags).contains("--log-level"))
        AddChromiumFlag(QByteArrayLiteral("--log-level=3"));  // fatal errors only
    // Rules in QT_LOGGING_RULES come after these and win.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}
