/*
 * Keeps one override path that the folder lookups consult on each call, so a change takes effect
 * at once.
 */
#include "AppFolder.h"

#include <QCoreApplication>

namespace {
QString &Override()
{
    static QString path;
    return path;
}
}

QString AppFolder()
{
    return Override().isEmpty() ? QCoreApplication::applicationDirPath() : Override();
}

QString DataFolder() { return AppFolder() + QStringLiteral("/data/"); }

void SetAppFolder(const QString &path) { Override() = path; }
