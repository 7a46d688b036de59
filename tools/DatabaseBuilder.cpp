#include "DatabaseBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

QString BuildDatabaseFile(const QString &schemaPath, const QString &databasePath, const QString &key)
{
    if (QFileInfo::exists(databasePath))
        return QString();
    QFile schema(schemaPath);
    if (!schema.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(schemaPath);
    const QByteArray script = schema.readAll();
    QDir().mkpath(QFileInfo(databasePath).absolutePath());

    // Build under a temporary name so that a failure never leaves a half-made database.
    const QString partial = databasePath + QStringLiteral(".partial");
    QFile::remove(partial);
    sqlite3 *db = nullptr;
    QString error;
    if (sqlite3_open(partial.toUtf8().constData(), &db) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        const QByteArray keyBytes = key.toUtf8();
        char *message = nullptr;
        if (sqlite3_key(db, keyBytes.constData(), keyBytes.size()) != SQLITE_OK ||
            sqlite3_exec(db, script.constData(), nullptr, nullptr, &message) != SQLITE_OK ||
            // The file ships in the journal mode the programs use, so their first open
            // need not switch it.
            sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &message) != SQLITE_OK) {
            error = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_free(message);
        }
    }
    sqlite3_close(db);
    if (error.isEmpty() && !QFile::rename(partial, databasePath))
        error = QStringLiteral("cannot place %1").arg(databasePath);
    if (!error.isEmpty())
        QFile::remove(partial);
    return error;
}
