// make_fixture SCHEMA.sql APPFOLDER: replaces APPFOLDER/data/VOBIX.db with the sample filing.
#include "DatabaseBuilder.h"
#include "SampleFiling.h"
#include "SampleScan.h"
#include "core/DatabaseKey.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Drawing the sample pages needs fonts, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform plugin in this constructor, so the variable must be set earlier. The
    // constructor also removes Qt's own options from argc, which is why the count is checked
    // afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_fixture SCHEMA.sql APPFOLDER\n");
        return 2;
    }
    const QString data = QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    const QString database = QDir(data).filePath(QStringLiteral("VOBIX.db"));
    // BuildDatabaseFile leaves an existing file alone, so without this the sample rows would be
    // inserted into an already filled database.
    QFile::remove(database);
    QString error = BuildDatabaseFile(QString::fromLocal8Bit(argv[1]), database, QString::fromLatin1(kDatabasePassword));
    if (error.isEmpty())
        error = BuildSampleFiling(data, QString::fromLatin1(kDatabasePassword));
    // Comes last because the letter is filed in a folder that BuildSampleFiling creates.
    if (error.isEmpty())
        error = AddSampleScan(data, QString::fromLatin1(kDatabasePassword));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "make_fixture: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("Sample filing written to %s (program password %s)\n", qPrintable(data), kSamplePassword);
    return 0;
}
