// A write that meets another program's long write transaction waits for it and then
// succeeds, the busy cursor shown while it waits. The other program is a real process
// holding the write lock of the same database file.
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "platform/DbError.h"

#include <QApplication>
#include <QCursor>
#include <QProcess>
#include <QTimer>
#include <QtTest>

class BusyWaitTest : public QObject {
    Q_OBJECT
private slots:
    void writeWaitsForTheOtherProgram();
};

void BusyWaitTest::writeWaitsForTheOtherProgram()
{
    TestEnvironment env;
    SetBusyWaitLimit(std::nullopt);  // the program's own
    QProcess other;
    // Longer than writers once waited before they failed with "database is locked".
    other.start(QStringLiteral(WRITE_LOCK_HOLDER), {env.AppFolder(), QStringLiteral("7000")});
    QVERIFY(other.waitForReadyRead(10000));
    QCOMPARE(other.readLine().trimmed(), QByteArray("holding"));

    // The cursor each time a timer fires during the wait, and what became of a statement a
    // timer ran on the waiting connection (SQLite forbids entering it then).
    QStringList cursors;
    QStringList statements;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&cursors, &statements] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        cursors << (!cursor ? QStringLiteral("none") : cursor->shape() == Qt::WaitCursor ? QStringLiteral("busy")
                                                                                          : QStringLiteral("other"));
        try {
            FirstValue(QStringLiteral("SELECT count(*) FROM Cabinet"));
            statements << QStringLiteral("ran");
        } catch (const DbError &) {
            statements << QStringLiteral("refused");
        }
    });
    timer.start(1000);
    try {
        gcnDB.Execute(QStringLiteral("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000099', 'Waited')"));
    } catch (const DbError &error) {
        QFAIL(qPrintable(QStringLiteral("the write failed: %1 %2").arg(error.number).arg(error.description)));
    }
    timer.stop();

    // It went in after the other program's commit, which it waited for.
    QCOMPARE(FirstValue(QStringLiteral("SELECT Name FROM Cabinet WHERE CabinetID='000098'")), QString("Held"));
    QCOMPARE(FirstValue(QStringLiteral("SELECT Name FROM Cabinet WHERE CabinetID='000099'")), QString("Waited"));
    QVERIFY2(cursors.size() >= 5, qPrintable(cursors.join(u' ')));
    QCOMPARE(cursors, QStringList(cursors.size(), QStringLiteral("busy")));
    QCOMPARE(statements, QStringList(cursors.size(), QStringLiteral("refused")));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(other.exitCode(), 0);
}

QTEST_MAIN(BusyWaitTest)
#include "tst_busywait.moc"
