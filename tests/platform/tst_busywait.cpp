// A write that meets another program's long write transaction waits for it in a window that
// says whom it waits for, and then succeeds, or fails with its own failure when the user
// cancels. The other program is a real process holding the write lock of the same database
// file.
#include "support/OtherWriter.h"
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "importer/KelpraImport.h"
#include "intake/ImportFiling.h"
#include "platform/DataLock.h"
#include "platform/DbError.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// The wait window's text, or nothing when no such window is up.
QString WaitWindowText()
{
    QWidget *modal = QApplication::activeModalWidget();
    const QLabel *label = modal ? modal->findChild<QLabel *>() : nullptr;
    return label && modal->findChild<QPushButton *>() ? label->text() : QString();
}

QStringList DataFolderEntries(const TestEnvironment &env)
{
    return QDir(env.AppFolder() + "/data").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
}

class BusyWaitTest : public QObject {
    Q_OBJECT
private slots:
    void writeWaitsForTheOtherProgram();
    void cancelEndsTheWriteWithItsFailure_data();
    void cancelEndsTheWriteWithItsFailure();
};

void BusyWaitTest::writeWaitsForTheOtherProgram()
{
    TestEnvironment env;
    SetBusyWaitLimit(std::nullopt);  // the program's own
    // Longer than writers once waited before they failed with "database is locked".
    OtherWriter other(WRITE_LOCK_HOLDER, env.AppFolder(), 7000);
    QVERIFY(other.holding);

    // The wait window each time a timer fires during the wait, and what became of a
    // statement a timer ran on the waiting connection.
    QStringList windows;
    QStringList statements;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&windows, &statements] {
        windows << WaitWindowText();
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
    QVERIFY2(windows.size() >= 5, qPrintable(windows.join(u'|')));
    for (const QString &window : std::as_const(windows))
        QVERIFY2(window.contains(QStringLiteral("another program")), qPrintable(window));
    QCOMPARE(statements, QStringList(windows.size(), QStringLiteral("refused")));
    QCOMPARE(WaitWindowText(), QString());
    QVERIFY(other.process.waitForFinished(10000));
    QCOMPARE(other.process.exitCode(), 0);
}

void BusyWaitTest::cancelEndsTheWriteWithItsFailure_data()
{
    QTest::addColumn<bool>("inKelpra");
    QTest::addColumn<bool>("asKelpra");
    QTest::addColumn<QString>("who");
    QTest::newRow("Vobix waits for Kelpra") << false << true << "Kelpra";
    QTest::newRow("Vobix waits for a program it cannot tell") << false << false << "another program";
    // A Kelpra holds Kelpra's mark itself, so it cannot tell who writes.
    QTest::newRow("Kelpra waits for another Kelpra") << true << true << "another program";
}

void BusyWaitTest::cancelEndsTheWriteWithItsFailure()
{
    QFETCH(bool, inKelpra);
    QFETCH(bool, asKelpra);
    QFETCH(QString, who);
    TestEnvironment env(false);
    env.LoadSampleFiling();
    ConnectDatabase(gcnDB);
    SetBusyWaitLimit(std::nullopt);
    // This process holds the data as a running Kelpra does.
    const std::unique_ptr<DataLock> kelpraRun = inKelpra ? DataLock::ForRun(DataProgram::Kelpra, [] {}) : nullptr;
    QTemporaryDir source;
    QFile letter(source.path() + "/Letter.txt");
    QVERIFY(letter.open(QIODevice::WriteOnly) && letter.write("Dear Sir") == 8);
    letter.close();
    const QString documents = FirstValue("SELECT count(*) FROM Document");
    const QStringList dataFolder = DataFolderEntries(env);

    // Held far longer than the test: only the cancel can end the import in time.
    OtherWriter other(WRITE_LOCK_HOLDER, env.AppFolder(), 60000,
                      asKelpra ? OtherWriter::As::Kelpra : OtherWriter::As::AnyProgram);
    QVERIFY(other.holding);
    QString shown;
    const auto watch = WhenModalShown([&shown](QWidget *window) {
        shown = WaitWindowText();
        QTest::mouseClick(window->findChild<QPushButton *>(), Qt::LeftButton);
    });
    QElapsedTimer importing;
    importing.start();
    const ImportRun run = inKelpra ? Kelpra::ImportFiles(source.path(), {"Letter.txt"}, "000002F", nullptr)
                                   : ImportFiles(source.path(), {"Letter.txt"}, "000002F", nullptr);

    QVERIFY(watch->Acted());
    QVERIFY2(shown.contains(who), qPrintable(shown));
    QVERIFY2(importing.elapsed() < 30000, qPrintable(QString::number(importing.elapsed())));
    QVERIFY(run.stopped);
    QCOMPARE(run.imported, 0);
    // The import's own failure box, with why.
    QCOMPARE(env.boxes.size(), 1);
    QVERIFY2(env.boxes[0].text.startsWith("Error: 5") && env.boxes[0].text.contains("Cancelled") &&
                 env.boxes[0].text.contains(who),
             qPrintable(env.boxes[0].text));
    QCOMPARE(FirstValue("SELECT count(*) FROM Document"), documents);
    QCOMPARE(DataFolderEntries(env), dataFolder);
    QVERIFY(!gcnDB.InTransaction());
}

QTEST_MAIN(BusyWaitTest)
#include "tst_busywait.moc"
