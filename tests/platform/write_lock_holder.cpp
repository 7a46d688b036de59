// Another program's long write transaction, in a process of its own: it opens the database
// of the application folder, begins a write transaction, adds the cabinet "000098" named
// "Held", prints "holding", keeps the write lock for the milliseconds given, and commits.
// Arguments: the application folder, the milliseconds, and "kelpra" to hold the data lock
// as Kelpra does (with Kelpra's mark) meanwhile. Exit 0 once committed.
#include "core/Database.h"
#include "platform/AppFolder.h"
#include "platform/DataLock.h"
#include "platform/DbError.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3 && arguments.size() != 4)
        return 2;
    SetAppFolder(arguments[1]);
    std::unique_ptr<DataLock> asKelpra;
    if (arguments.value(3) == QStringLiteral("kelpra"))
        asKelpra = DataLock::ForRun(DataProgram::Kelpra, [] {});
    try {
        Connection connection;
        ConnectDatabase(connection);
        connection.BeginTrans();
        connection.Execute(QStringLiteral("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000098', 'Held')"));
        std::printf("holding\n");
        std::fflush(stdout);
        QThread::msleep(arguments[2].toULong());
        connection.CommitTrans();
    } catch (const DbError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description));
        return 1;
    }
    return 0;
}
