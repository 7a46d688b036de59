// A write that meets another program's long write transaction waits for it in a window that
// says whom it waits for, and then succeeds; or the user cancels it, and is back where the
// command started. The other program is a real process holding the write lock of the same
// database file.
#include "support/ImportFixtures.h"
#include "support/OtherWriter.h"
#include "support/SampleWindow.h"

#include "containers/frmCreate.h"
#include "core/Database.h"
#include "core/TextBox.h"
#include "importer/KelpraWindows.h"
#include "intake/frmImport.h"
#include "platform/DataLock.h"
#include "platform/DbError.h"
#include "platform/PictureButton.h"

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

// Every row of every table, each as its values joined.
QStringList FilingRows()
{
    QStringList rows;
    Recordset tables;
    tables.Open(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"), gcnDB);
    for (; !tables.Eof(); tables.MoveNext()) {
        Recordset table;
        table.Open(QStringLiteral("SELECT * FROM ") + tables.Text(0), gcnDB);
        for (; !table.Eof(); table.MoveNext()) {
            QStringList values{tables.Text(0)};
            for (int i = 0; i < table.FieldCount(); ++i)
                values << table.Field(i).toString();
            rows << values.join(u'|');
        }
    }
    rows.sort();
    return rows;
}
}

class BusyWaitTest : public QObject {
    Q_OBJECT
private slots:
    void writeWaitsForTheOtherProgram();
    void cancelLeavesTheUserWhereTheyWere_data();
    void cancelLeavesTheUserWhereTheyWere();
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

void BusyWaitTest::cancelLeavesTheUserWhereTheyWere_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("asKelpra");
    QTest::addColumn<QString>("who");
    QTest::newRow("importing, Vobix waits for Kelpra") << "import" << true << "Kelpra";
    QTest::newRow("importing, Vobix waits for a program it cannot tell") << "import" << false << "another program";
    // A Kelpra holds Kelpra's mark itself, so it cannot tell who writes.
    QTest::newRow("Kelpra importing") << "Kelpra's import" << true << "another program";
    QTest::newRow("purging a folder") << "purge 000005FR" << false << "another program";
    QTest::newRow("purging a document") << "purge 00000004OR" << false << "another program";
    QTest::newRow("restoring a folder") << "restore 000005FR" << false << "another program";
    QTest::newRow("creating a cabinet") << "cabinet" << false << "another program";
}

// Cancel in the wait window is the user's choice, not a failure: no box tells of an error,
// nothing is written, and the user is where the command started, in the window it came from.
void BusyWaitTest::cancelLeavesTheUserWhereTheyWere()
{
    QFETCH(QString, command);
    QFETCH(bool, asKelpra);
    QFETCH(QString, who);
    LoadedSampleWindow w;
    SetBusyWaitLimit(std::nullopt);
    const bool inKelpra = command == "Kelpra's import";
    // This process holds the data as a running Kelpra does.
    const std::unique_ptr<DataLock> kelpraRun = inKelpra ? DataLock::ForRun(DataProgram::Kelpra, [] {}) : nullptr;
    QTemporaryDir source;
    WriteFile(source.path() + "/Letter.txt", "Dear Sir");

    // Each command as the user starts it: the window is open and filled in, and the click
    // is the window's own button or menu entry.
    std::unique_ptr<frmImport> importer;
    std::unique_ptr<frmCreate> cabinet;
    std::function<void()> click;
    QWidget *window = &w.main;
    if (command == "import" || inKelpra) {
        importer = inKelpra ? std::make_unique<Kelpra::frmImport>(source.path()) : std::make_unique<frmImport>();
        if (!inKelpra)
            QVERIFY(importer->fileImport->SetPath(source.path()));
        SelectFiles(*importer, {"Letter.txt"});
        SelectTarget(*importer, "000002F");
        click = [&importer] { importer->cmdImport[0]->click(); };
        window = importer.get();
    } else if (command == "cabinet") {
        cabinet = std::make_unique<frmCreate>(&w.main);
        cabinet->PrepareToCreate();
        cabinet->txtCreate[0]->setText("Garden");
        click = [&cabinet] { cabinet->cmdCrCab[0]->click(); };
        window = cabinet.get();
    } else {
        const QString key = command.section(u' ', 1);
        QVERIFY2(w.Tree().SelectNode(key), qPrintable(key));
        w.env.answers = {MsgResult::Yes};
        QAction *entry = command.startsWith("purge") ? w.main.mnuPUDel : w.main.mnuPURestore;
        click = [entry] { entry->trigger(); };
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QStringList rows = FilingRows();
    const QStringList dataFolder = DataFolderEntries(w.env);
    const QString selected = w.Tree().SelectedKey();
    const int nodes = int(w.Tree().findItems("*", Qt::MatchWildcard | Qt::MatchRecursive).size());
    const qsizetype asked = w.env.answers.size();

    // Held far longer than the test: only the cancel can end the command in time.
    OtherWriter other(WRITE_LOCK_HOLDER, w.env.AppFolder(), 60000,
                      asKelpra ? OtherWriter::As::Kelpra : OtherWriter::As::AnyProgram);
    QVERIFY(other.holding);
    QString shown;
    const auto watch = WhenModalShown([&shown](QWidget *waitWindow) {
        shown = WaitWindowText();
        QTest::mouseClick(waitWindow->findChild<QPushButton *>(), Qt::LeftButton);
    });
    QElapsedTimer running;
    running.start();
    click();

    QVERIFY(watch->Acted());
    QVERIFY2(shown.contains(who), qPrintable(shown));
    QVERIFY2(running.elapsed() < 30000, qPrintable(QString::number(running.elapsed())));
    // Only the command's own question before it, if it asks one.
    QCOMPARE(w.env.boxes.size(), asked);
    QCOMPARE(w.env.notices, QStringList());
    QCOMPARE(FilingRows(), rows);
    QCOMPARE(DataFolderEntries(w.env), dataFolder);
    QVERIFY(!gcnDB.InTransaction());
    QCOMPARE(w.Tree().SelectedKey(), selected);
    QCOMPARE(int(w.Tree().findItems("*", Qt::MatchWildcard | Qt::MatchRecursive).size()), nodes);
    QVERIFY(window->isVisible());
    if (cabinet)
        QCOMPARE(cabinet->txtCreate[0]->text(), QString("Garden"));
}

QTEST_MAIN(BusyWaitTest)
#include "tst_busywait.moc"
