#pragma once

#include <QString>

// Creates `databasePath` keyed with `key` and runs the SQL script in it. Returns an
// error text, empty on success. An existing file is left alone and counts as success.
QString BuildDatabaseFile(const QString &schemaPath, const QString &databasePath, const QString &key);
