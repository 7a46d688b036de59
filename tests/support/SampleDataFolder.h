#pragma once

#include "DatabaseBuilder.h"
#include "SampleFiling.h"
#include "core/Database.h"
#include "platform/DbError.h"

#include <QDir>

// Makes `appFolder`'s data folder: the shipped database (VOBIX_SCHEMA_PATH, which the test's
// target defines) with the sample filing in it. Throws DbError.
inline void BuildSampleDataFolder(const QString &appFolder)
{
    const QString data = appFolder + QStringLiteral("/data");
    QDir().mkpath(data);
    const QString key = QString::fromLatin1(kDatabasePassword);
    for (const QString &error : {BuildDatabaseFile(QStringLiteral(VOBIX_SCHEMA_PATH), data + u'/' + kDatabaseFileName, key),
                                 BuildSampleFiling(data, key)})
        if (!error.isEmpty())
            throw DbError(ErrorNumber::FileIo, error);
}
