// make_database SCHEMA.sql DATABASE: creates the keyed database file unless it exists.
#include "DatabaseBuilder.h"
#include "core/DatabaseKey.h"

#include <QCoreApplication>

#include <cstdio>

// Exits with 2 for a wrong argument count, 1 when the build fails, with the reason on stderr, and
// 0 when the database was made or already existed.
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_database SCHEMA.sql DATABASE\n");
        return 2;
    }
    const QString error = BuildDatabaseFile(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                                            QString::fromLatin1(kDatabasePassword));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "make_database: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
