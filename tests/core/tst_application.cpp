#include "support/TestEnvironment.h"

#include "core/Application.h"
#include "core/Database.h"
#include "core/ReportedError.h"
#include "platform/MsgBox.h"

#include <QPushButton>
#include <QtTest>

#include <new>
#include <stdexcept>

// Runs under the program's own application object, so that events pass through its
// dispatch as they do in the program.
class ApplicationTest : public QObject {
    Q_OBJECT
private slots:
    void failureEscapingAHandlerIsCaught_data();
    void failureEscapingAHandlerIsCaught();
};

void ApplicationTest::failureEscapingAHandlerIsCaught_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("box");
    QTest::newRow("ReportedError: its own box only") << "reported" << "^Failed to create new document\\.$";
    QTest::newRow("DbError: shown here") << "database" << "^Error: \\d+ no such table: NoSuchTable$";
    QTest::newRow("memory runs out") << "memory" << "^Error: 7 Out of memory$";
    QTest::newRow("any other exception") << "other" << "^Error: 5 The scanner went away\\.$";
}

void ApplicationTest::failureEscapingAHandlerIsCaught()
{
    QFETCH(QString, failure);
    QFETCH(QString, box);
    TestEnvironment env;
    // No number is left for a new document.
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name) VALUES ('99999999', '000001', 'Last')");

    // A handler that forgets its error handling, in the middle of a change.
    QPushButton button("Save");
    int runs = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++runs;
        // A failure that has been told already (after its own transaction rolled back).
        if (failure == "reported")
            MsgBox("Failed to create new document.", MsgIcon::Critical);
        gcnDB.BeginTrans();
        gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000003', 'Half written')");
        if (failure == "reported")
            throw ReportedError("no new document ID");
        else if (failure == "database")
            gcnDB.Execute("INSERT INTO NoSuchTable VALUES (1)");
        else if (failure == "memory")
            throw std::bad_alloc();
        else
            throw std::runtime_error("The scanner went away.");
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    for (int click = 1; click <= 2; ++click) {
        QTest::mouseClick(&button, Qt::LeftButton);
        // Still running: the second click reaches the handler again.
        QCOMPARE(runs, click);
        QCOMPARE(env.boxes.size(), click);
        QVERIFY2(QRegularExpression(box).match(env.boxes.last().text).hasMatch(), qPrintable(env.boxes.last().text));
        QCOMPARE(env.boxes.last().icon, MsgIcon::Critical);
        QVERIFY(!gcnDB.InTransaction());
        QCOMPARE(FirstValue("SELECT count(*) FROM Cabinet WHERE CabinetID='000003'"), QString("0"));
    }
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
