#include "support/TestEnvironment.h"

#include "core/Application.h"
#include "core/Database.h"
#include "core/HandlerGuard.h"
#include "core/ReportedError.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtConcurrent/QtConcurrentMap>
#include <QtTest>

#include <new>
#include <stdexcept>

namespace {

// A handler that forgets its error handling in the middle of a change.
void FailHalfway(const QString &failure)
{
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
}

// What the program looked like after one failed event.
struct AfterFailure {
    int runs = 0;
    QList<MsgBoxRequest> boxes;
    bool inTransaction = false;
    QString halfWrittenRows;
};

AfterFailure Look(int runs, const TestEnvironment &env)
{
    return {runs, env.boxes, gcnDB.InTransaction(),
            FirstValue("SELECT count(*) FROM Cabinet WHERE CabinetID='000003'")};
}

// A window whose key handler is an event override, guarded as the program's are.
class KeyWindow : public QWidget {
public:
    std::function<void()> onKey;

protected:
    void keyPressEvent(QKeyEvent *) override
    try {
        onKey();
    } catch (...) {
        EndHandlerFailure();
    }
};

// A filter on another control's events, guarded as the program's are.
class KeyFilter : public QObject {
public:
    std::function<void()> onA;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    try {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_A)
            onA();
        return QObject::eventFilter(watched, event);
    } catch (...) {
        EndHandlerFailure();
        return true;
    }
};

// A form's slot that takes fewer arguments than its signal gives.
class NodeForm : public QObject {
public:
    std::function<void()> onNode;
    QStringList clicked;

    void NodeClick(QTreeWidgetItem *node)
    {
        clicked << node->text(0);
        onNode();
    }
};

// A handler of Qt's own that has no guard of ours.
class UnguardedWidget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent *) override
    {
        gcnDB.BeginTrans();
        gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000003', 'Half written')");
        throw std::bad_alloc();
    }
};

// Paint code that spreads its work over Qt's thread pool, one of whose workers fails.
class PoolPaintingWidget : public QWidget {
public:
    std::function<void()> workerFailure;

protected:
    void paintEvent(QPaintEvent *) override
    {
        std::vector<int> bands(8);
        QtConcurrent::blockingMap(bands, [this, &bands](int &band) {
            if (&band == &bands.back())
                workerFailure();
        });
    }
};

}

// Runs under the program's own application object, so that events pass through its
// dispatch as they do in the program.
class ApplicationTest : public QObject {
    Q_OBJECT
private slots:
    void failureEndsWhereTheHandlerStarts_data();
    void failureEndsWhereTheHandlerStarts();
    void failedOpenGateKeepsTheNodeClosed();
    void memoryRunningOutInUnguardedCodeIsTold();
    void workerFailureInPaintCodeIsTold_data();
    void workerFailureInPaintCodeIsTold();
};

void ApplicationTest::failureEndsWhereTheHandlerStarts_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("box");
    const struct {
        const char *failure;
        const char *box;
    } failures[] = {
        {"reported", "^Failed to create new document\\.$"},
        {"database", "^Error: \\d+ no such table: NoSuchTable$"},
        {"memory", "^Error: 7 Out of memory$"},
        {"other", "^Error: 5 The scanner went away\\.$"},
    };
    for (const char *entry : {"button", "node click", "key", "filter", "modal dialog"}) {
        for (const auto &failure : failures)
            QTest::addRow("%s, %s", entry, failure.failure) << entry << failure.failure << failure.box;
    }
}

void ApplicationTest::failureEndsWhereTheHandlerStarts()
{
    QFETCH(QString, entry);
    QFETCH(QString, failure);
    QFETCH(QString, box);
    TestEnvironment env;
    // No number is left for a new document.
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name) VALUES ('99999999', '000001', 'Last')");

    int runs = 0;
    const auto handler = [&] {
        ++runs;
        FailHalfway(failure);
    };
    // One real event that reaches the handler.
    std::function<void()> deliver;
    // What a later event shows of the program going on.
    std::function<bool()> goesOn = [] { return true; };

    QPushButton button("Save");
    KeyWindow keyWindow;
    QLineEdit edit;
    KeyFilter filter;
    QTreeWidget tree;
    NodeForm form;
    QDialog dialog;
    auto *dialogButton = new QPushButton("Save", &dialog);
    QWidget *window = nullptr;
    if (entry == "button") {
        QObject::connect(&button, &QPushButton::clicked, &button, Guarded(handler));
        window = &button;
        deliver = [&] { QTest::mouseClick(&button, Qt::LeftButton); };
    } else if (entry == "node click") {
        form.onNode = handler;
        QObject::connect(&tree, &QTreeWidget::itemClicked, &form, Guarded(&form, &NodeForm::NodeClick));
        auto *node = new QTreeWidgetItem(&tree, {"Home"});
        window = &tree;
        deliver = [&tree, node] {
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
        };
        goesOn = [&] { return form.clicked == QStringList{"Home", "Home"}; };
    } else if (entry == "key") {
        keyWindow.onKey = handler;
        window = &keyWindow;
        deliver = [&] { QTest::keyClick(&keyWindow, Qt::Key_F5); };
    } else if (entry == "filter") {
        filter.onA = handler;
        edit.installEventFilter(&filter);
        window = &edit;
        deliver = [&] { QTest::keyClick(&edit, Qt::Key_A); };
        // The failed keys counted as handled; the next one reaches the box.
        goesOn = [&] {
            QTest::keyClick(&edit, Qt::Key_B);
            return edit.text() == "b";
        };
    } else {
        QObject::connect(dialogButton, &QPushButton::clicked, &dialog, Guarded(handler));
        deliver = [&] { QTest::mouseClick(dialogButton, Qt::LeftButton); };
    }
    if (window) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    // Each entry fails twice: the second shows the program went on after the first.
    QList<AfterFailure> seen;
    const auto failTwice = [&] {
        for (int time = 0; time < 2; ++time) {
            deliver();
            seen << Look(runs, env);
        }
    };
    if (entry == "modal dialog") {
        // The clicks come while the dialog runs its own event loop; it stays open after them.
        QTimer::singleShot(0, &dialog, [&] {
            failTwice();
            if (dialog.isVisible())
                dialog.accept();
        });
        const int result = dialog.exec();
        goesOn = [result] { return result == QDialog::Accepted; };
    } else {
        failTwice();
    }

    QCOMPARE(seen.size(), 2);
    for (int time = 1; time <= 2; ++time) {
        const AfterFailure &after = seen[time - 1];
        QCOMPARE(after.runs, time);
        // One box for each failure, the failure's own.
        QCOMPARE(after.boxes.size(), time);
        QVERIFY2(QRegularExpression(box).match(after.boxes.last().text).hasMatch(),
                 qPrintable(after.boxes.last().text));
        QCOMPARE(after.boxes.last().icon, MsgIcon::Critical);
        QVERIFY(!after.inTransaction);
        QCOMPARE(after.halfWrittenRows, QString("0"));
    }
    QVERIFY(goesOn());
    QCOMPARE(env.boxes.size(), 2);
}

void ApplicationTest::failedOpenGateKeepsTheNodeClosed()
{
    TestEnvironment env;
    TreeControl tree;
    QTreeWidgetItem *locked = tree.AddNode({}, "1C", "Private", {}, Qt::black, true);
    tree.AddNode("1C", "2D", "Letters", {});
    int asked = 0;
    tree.SetOpenGate(Guarded([&](QTreeWidgetItem *) {
        ++asked;
        FailHalfway("database");
        return true;
    }));
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.setCurrentItem(locked);

    QTest::keyClick(&tree, Qt::Key_Right);
    QCOMPARE(asked, 1);
    QCOMPARE(env.boxes.size(), 1);
    QVERIFY2(env.boxes[0].text.startsWith("Error: "), qPrintable(env.boxes[0].text));
    QVERIFY(!gcnDB.InTransaction());
    QCOMPARE(FirstValue("SELECT count(*) FROM Cabinet WHERE CabinetID='000003'"), QString("0"));
    // A failed gate answers no: the locked node's children stay hidden.
    QVERIFY(!locked->isExpanded());
}

void ApplicationTest::memoryRunningOutInUnguardedCodeIsTold()
{
    TestEnvironment env;
    UnguardedWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    QTest::keyClick(&widget, Qt::Key_F5);
    QCOMPARE(env.BoxTexts(), QStringList{"Error: 7 Out of memory"});
    QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
    QVERIFY(!gcnDB.InTransaction());
    QCOMPARE(FirstValue("SELECT count(*) FROM Cabinet WHERE CabinetID='000003'"), QString("0"));
}

void ApplicationTest::workerFailureInPaintCodeIsTold_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("box");
    QTest::newRow("memory") << "memory" << "Error: 7 Out of memory";
    QTest::newRow("other") << "other" << "Error: 5 A band could not be reduced.";
}

void ApplicationTest::workerFailureInPaintCodeIsTold()
{
    QFETCH(QString, failure);
    QFETCH(QString, box);
    TestEnvironment env;
    PoolPaintingWidget widget;
    widget.workerFailure = [failure] {
        if (failure == "memory")
            throw std::bad_alloc();
        throw std::runtime_error("A band could not be reduced.");
    };
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTRY_VERIFY(!env.boxes.isEmpty());
    QCOMPARE(env.boxes.last().text, box);
    QCOMPARE(env.boxes.last().icon, MsgIcon::Critical);

    // The program goes on: the next paint fails and is told the same way.
    const qsizetype told = env.boxes.size();
    widget.repaint();
    QCOMPARE(env.boxes.size(), told + 1);
    QCOMPARE(env.boxes.last().text, box);
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
