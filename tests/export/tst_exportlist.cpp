// The export list on the sample filing beside a loaded main window: the export tree's fills
// and unlocks, the list's adds and removes with their counters and labels, the walks over
// locked parts, and the openers of the main window.
#include "support/PasswordPrompt.h"
#include "support/SampleWindow.h"
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "export/ExportList.h"
#include "export/frmExport.h"
#include "intake/DialogTree.h"
#include "mainwindow/frmMain.h"
#include "platform/ImageControl.h"
#include "platform/PictureButton.h"
#include "platform/TreeControl.h"
#include "views/DataGrid.h"
#include "views/GridDataControl.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
void WriteSized(const TestEnvironment &env, const QString &name, qint64 bytes)
{
    QFile file(env.DataFile(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Sparse: a file of gigabytes takes no room.
    QVERIFY(file.resize(bytes));
}

// The sample filing in a loaded main window and the export dialog as its openers load it.
struct Export {
    explicit Export(const QStringList &beforeLoad = {})
    {
        for (const QString &sql : beforeLoad)
            gcnDB.Execute(sql);
        gbUnlockAll = false;
        dialog = std::make_unique<frmExport>(&w.main);
    }
    ~Export() { gbUnlockAll = false; }

    TreeControl *Tree() const { return dialog->ptrvwExport[0]; }
    // Selects a node as a click does, answering a password prompt with `password` if one comes.
    bool Click(const QString &key, const QString &password = QString())
    {
        const auto watch = WhenModalShown([password](QWidget *modal) { Answer(modal, password); });
        dialog->Tree->NodeClick(Tree()->Find(key));
        return watch->Acted();
    }
    void Add(const QString &key)
    {
        Tree()->SelectNode(key);
        dialog->cmdExport_Click(0);
    }
    // The listed documents' IDs, in the grid's order.
    QStringList Listed() const
    {
        QStringList ids;
        for (int row = 0; row < dialog->adatExport->RecordCount(); ++row)
            ids << DocumentIdOfRow(dialog->adatExport->Value(row, "SelectedID").toString());
        return ids;
    }
    QString CountLabel() const { return dialog->lblExport[4]->text(); }
    QString SizeLabel() const { return dialog->lblExport[5]->text(); }

    LoadedSampleWindow w;
    std::unique_ptr<frmExport> dialog;
};
}

class ExportListTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { gbUnlockAll = false; }
    void treeShowsLiveItemsAndTheBrowseTreesUnlocks();
    void lockedNodesAskForThePassword();
    void addsAndRemovesKeepCountersAndLabels();
    void listRowsAndWhatIsNotListed();
    void countersPass2GiB();
    void walksSkipLockedParts_data();
    void walksSkipLockedParts();
    void openersOfTheMainWindow();
    void noCommandInsideAWalk();
    void thumbnailFollowsTheTree();
    void enterActsOnlyOnAFocusedButton();
};

void ExportListTest::treeShowsLiveItemsAndTheBrowseTreesUnlocks()
{
    Export e;
    // Nothing of the holding area, the recycle bin or the deleted items.
    for (const char *key : {"000001C", "000002C", "000005C", "000001F", "00000004O"})
        QVERIFY2(!e.Tree()->Exists(key), key);
    for (const char *key : {"000003C", "000002D", "000002F", "00000001O", "000004C", "00000005O"})
        QVERIFY2(e.Tree()->Exists(key), key);
    // Documents by name within their folder.
    const QTreeWidgetItem *electricity = e.Tree()->Find("000002F");
    QStringList names;
    for (int i = 0; i < electricity->childCount(); ++i)
        names << electricity->child(i)->text(0);
    QCOMPARE(names, (QStringList{"Contract", "Invoice April", "Invoice March"}));
    QVERIFY(TreeControl::HasLockMark(e.Tree()->Find("000004C")));

    // Unlocked in the browse tree first: open here too, with the mirrored picture.
    {
        const auto watch = WhenModalShown([](QWidget *modal) { Answer(modal, "SECRET"); });
        e.w.main.ptrvwVobix_NodeClick(0, e.w.Tree().Find("000004C"), 100, 100);
        QVERIFY(watch->Acted());
    }
    frmExport again(&e.w.main);
    QTreeWidgetItem *cabinet = again.ptrvwExport[0]->Find("000004C");
    QVERIFY(!TreeControl::HasLockMark(cabinet));
    QCOMPARE(cabinet->icon(0).cacheKey(), DialogTree::Pictures().TreeLock(5).cacheKey());
    QVERIFY(TreeControl::HasLockMark(again.ptrvwExport[0]->Find("00000005O")));
}

void ExportListTest::lockedNodesAskForThePassword()
{
    Export e;
    // Refused: still locked, nothing listed.
    QVERIFY(e.Click("000004C"));
    QVERIFY(TreeControl::HasLockMark(e.Tree()->Find("000004C")));
    e.dialog->cmdExport_Click(0);
    QVERIFY(e.Listed().isEmpty());
    // Accepted: the cabinet opens; its locked document still stays out.
    QVERIFY(e.Click("000004C", "SECRET"));
    QVERIFY(!TreeControl::HasLockMark(e.Tree()->Find("000004C")));
    e.Add("000004C");
    QVERIFY(e.Listed().isEmpty());
    QVERIFY(e.Click("00000005O", "SECRET"));
    e.Add("000004C");
    QCOMPARE(e.Listed(), QStringList{"00000005"});
    // The unlock stayed in this dialog: the next opening shows the cabinet locked again.
    frmExport again(&e.w.main);
    QVERIFY(TreeControl::HasLockMark(again.ptrvwExport[0]->Find("000004C")));
}

void ExportListTest::addsAndRemovesKeepCountersAndLabels()
{
    Export e;
    WriteSized(e.w.env, "00000001.tif", 1500);
    WriteSized(e.w.env, "00000002.doc", 2500);
    WriteSized(e.w.env, "00000003.jpg", 0);
    // Empty until the first change.
    QCOMPARE(e.CountLabel(), QString());
    QCOMPARE(e.SizeLabel(), QString());

    const struct {
        const char *action;  // "+key" adds a node, "-n" removes grid row n, "<" removes with no row chosen
        QStringList listed;
        const char *count;
        const char *size;
    } steps[] = {
        {"+00000003O", {"00000003"}, "1", " Bytes"},
        {"+00000001O", {"00000003", "00000001"}, "2", "1,500 Bytes"},
        // Listed already: the table refuses it and nothing changes.
        {"+00000001O", {"00000003", "00000001"}, "2", "1,500 Bytes"},
        {"+000002F", {"00000003", "00000001", "00000002"}, "3", "4,000 Bytes"},
        {"-1", {"00000003", "00000002"}, "2", "2,500 Bytes"},
        {"-1", {"00000003"}, "1", "0 Bytes"},
        {"-0", {}, "0", "0 Bytes"},
        // An empty list has no current row: "<" does nothing.
        {"<", {}, "0", "0 Bytes"},
    };
    for (const auto &step : steps) {
        const QString action = QString::fromLatin1(step.action);
        if (action.startsWith(u'+')) {
            e.Add(action.mid(1));
        } else if (action.startsWith(u'-')) {
            e.dialog->tdbgrdExport->SetRow(action.mid(1).toInt());
            e.dialog->cmdExport_Click(1);
        } else {
            e.dialog->cmdExport_Click(1);
        }
        QCOMPARE(e.Listed(), step.listed);
        QCOMPARE(e.CountLabel(), QString::fromLatin1(step.count));
        QCOMPARE(e.SizeLabel(), QString::fromLatin1(step.size));
        QCOMPARE(e.dialog->Counters.mlFileCount, qint64(step.listed.size()));
        QCOMPARE(FirstValue("select count(*) from Export").toInt(), step.listed.size());
    }
    QVERIFY(e.w.env.boxes.isEmpty());
    QVERIFY(e.dialog->result() != QDialog::Accepted);
}

void ExportListTest::listRowsAndWhatIsNotListed()
{
    Export e({"UPDATE Document SET Name='R&D' WHERE DocumentID='00000003'"});
    // A row left from an earlier opening is gone.
    gcnDB.Execute("INSERT INTO Export (SelectedID, Name, FileSize) VALUES ('x', 'y', 1)");
    frmExport dialog(&e.w.main);
    QCOMPARE(FirstValue("select count(*) from Export").toInt(), 0);

    QFile::remove(e.w.env.DataFile("00000002.doc"));
    // The folder deleted after the tree was filled: listed with an empty name there.
    gcnDB.Execute("UPDATE Folder SET Del=1 WHERE FolderID='000002'");
    dialog.ptrvwExport[0]->SelectNode("000002F");
    dialog.cmdExport_Click(0);
    QCOMPARE(dialog.adatExport->RecordCount(), 2);
    QCOMPARE(dialog.adatExport->Value(0, "Name").toString(), QString("\\\\Home\\Bills\\\\Invoice March"));
    QCOMPARE(dialog.adatExport->Value(1, "Name").toString(), QString("\\\\Home\\Bills\\\\R&&D"));
    QCOMPARE(dialog.adatExport->Value(1, "SelectedID").toString(), QString("000003~000002~000002~00000003"));
    QCOMPARE(dialog.adatExport->Value(1, "FileSize").toLongLong(), QFileInfo(e.w.env.DataFile("00000003.jpg")).size());
    // The document without its file is left out without a word.
    QCOMPARE(dialog.Counters.mlFileCount, qint64(2));
    QVERIFY(e.w.env.boxes.isEmpty());

    // No selection, and a key of no kind the list knows: nothing.
    dialog.ptrvwExport[0]->clearSelection();
    dialog.ptrvwExport[0]->setCurrentItem(nullptr);
    dialog.cmdExport_Click(0);
    QCOMPARE(dialog.adatExport->RecordCount(), 2);
}

void ExportListTest::countersPass2GiB()
{
    Export e;
    const qint64 large = qint64(3) << 30;
    WriteSized(e.w.env, "00000001.tif", large);
    WriteSized(e.w.env, "00000003.jpg", 100);
    e.Add("00000001O");
    e.Add("00000003O");
    QCOMPARE(e.Listed(), (QStringList{"00000001", "00000003"}));
    QCOMPARE(e.dialog->Counters.mlFileSize, large + 100);
    QCOMPARE(e.SizeLabel(), QString("3,221,225,572 Bytes"));
}

void ExportListTest::walksSkipLockedParts_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("unlocked");  // opened in the dialog's tree first
    QTest::addColumn<QStringList>("listed");
    // Added for the cases: a document in the locked folder Water, a locked one in Electricity.
    QTest::newRow("folder") << "000002F" << QStringList{} << QStringList{"00000002", "00000003", "00000001"};
    QTest::newRow("cabinet skips a locked folder")
        << "000003C" << QStringList{} << QStringList{"00000002", "00000003", "00000001"};
    QTest::newRow("drawer with the folder unlocked")
        << "000002D" << QStringList{"000003F"} << QStringList{"00000002", "00000003", "00000001", "00000006"};
    QTest::newRow("locked document unlocked")
        << "000002F" << QStringList{"00000007O"}
        << QStringList{"00000002", "00000003", "00000001", "00000007"};
    QTest::newRow("locked cabinet") << "000004C" << QStringList{} << QStringList{};
    QTest::newRow("empty drawer") << "000003D" << QStringList{} << QStringList{};
    QTest::newRow("locked folder itself") << "000003F" << QStringList{} << QStringList{};
}

void ExportListTest::walksSkipLockedParts()
{
    QFETCH(QString, selected);
    QFETCH(QStringList, unlocked);
    QFETCH(QStringList, listed);
    Export e({"INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, DocumentLocked, Del) VALUES "
              "('00000006', '000003', 'Water bill', '00000006.tif', 1, 0, 0), "
              "('00000007', '000002', 'Secret', '00000007.tif', 1, 1, 0)"});
    e.w.env.WriteDataFile("00000006.tif", "six");
    e.w.env.WriteDataFile("00000007.tif", "seven");
    for (const QString &key : unlocked)
        QVERIFY(e.Click(key, "SECRET"));
    e.Add(selected);
    QCOMPARE(e.Listed(), listed);
    QCOMPARE(e.CountLabel(), listed.isEmpty() ? QString() : QString::number(listed.size()));
}

void ExportListTest::openersOfTheMainWindow()
{
    LoadedSampleWindow w;
    struct Seen {
        QStringList listed;
        QString count;
    };
    const auto open = [&](const std::function<void()> &command) {
        Seen seen;
        const auto watch = WhenModalShown([&seen](QWidget *modal) {
            auto *dialog = qobject_cast<frmExport *>(modal);
            QVERIFY(dialog);
            for (int row = 0; row < dialog->adatExport->RecordCount(); ++row)
                seen.listed << DocumentIdOfRow(dialog->adatExport->Value(row, "SelectedID").toString());
            seen.count = dialog->lblExport[4]->text();
            dialog->cmdExport_Click(6);
        });
        command();
        if (!watch->Acted())
            seen.count = "(not shown)";
        return seen;
    };
    w.Tree().SelectNode("000003C");
    Seen seen = open([&] { w.main.mnuPUExport->trigger(); });
    QCOMPARE(seen.listed, (QStringList{"00000002", "00000003", "00000001"}));
    QCOMPARE(seen.count, QString("3"));
    w.Tree().SelectNode("00000003O");
    QCOMPARE(open([&] { w.main.mnuPUExport->trigger(); }).listed, QStringList{"00000003"});
    // A held scan or the holding folder is not in the export tree: an empty list.
    w.Tree().SelectNode("000001F");
    seen = open([&] { w.main.mnuPUExport_Click(); });
    QVERIFY(seen.listed.isEmpty());
    QCOMPARE(seen.count, QString());
    // The menu and the toolbar start with an empty list, whatever is selected.
    w.Tree().SelectNode("000002F");
    QVERIFY(open([&] { w.main.mnuToolsExport->trigger(); }).listed.isEmpty());
    seen = open([&] { w.main.cmdTBarBtns[7]->click(); });
    QVERIFY(seen.listed.isEmpty());
    QCOMPARE(seen.count, QString());
}

void ExportListTest::noCommandInsideAWalk()
{
    Export e;
    int closed = 0;
    QObject::connect(e.dialog.get(), &QDialog::rejected, [&closed] { ++closed; });
    // Whatever reaches the buttons while the walk pauses for repaints.
    int pressed = 0;
    QTimer::singleShot(0, e.dialog.get(), [&] {
        ++pressed;
        e.dialog->cmdExport_Click(6);
        e.dialog->cmdExport_Click(1);
    });
    e.Add("000003C");
    QCOMPARE(pressed, 1);
    QCOMPARE(closed, 0);
    QCOMPARE(e.Listed(), (QStringList{"00000002", "00000003", "00000001"}));
    // After the walk the buttons act again.
    e.dialog->cmdExport_Click(6);
    QCOMPARE(closed, 1);
}

void ExportListTest::thumbnailFollowsTheTree()
{
    Export e;
    QVERIFY(!e.Click("00000001O"));
    QCOMPARE(e.dialog->imgCtrlExport->FileName(), e.w.env.DataFile("00000001.tif"));
    // A container, and a file no image control shows, leave it empty.
    e.Click("000002F");
    QCOMPARE(e.dialog->imgCtrlExport->FileName(), QString());
    e.Click("00000001O");
    e.Click("00000002O");
    QCOMPARE(e.dialog->imgCtrlExport->FileName(), QString());
    // A refused password empties it too.
    e.Click("00000001O");
    QVERIFY(!e.dialog->imgCtrlExport->FileName().isEmpty());
    QVERIFY(e.Click("00000005O"));
    QCOMPARE(e.dialog->imgCtrlExport->FileName(), QString());
}

void ExportListTest::enterActsOnlyOnAFocusedButton()
{
    Export e;
    WriteSized(e.w.env, "00000001.tif", 1500);
    WriteSized(e.w.env, "00000002.doc", 2500);
    frmExport &dialog = *e.dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    // The user's choice: a document selected in the tree, which has the focus.
    e.Tree()->SelectNode("00000001O");
    e.Tree()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(e.Tree()->hasFocus());

    // Enter in the tree and on the thumbnail lists nothing and closes nothing.
    for (const char *stop : {"ptrvwExport0", "imgCtrlExport"}) {
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(stop));
        press(Qt::Key_Return);
        QVERIFY2(dialog.isVisible(), stop);
        QVERIFY2(e.Listed().isEmpty(), stop);
        press(Qt::Key_Tab);
    }
    // ">" with the focus lists the choice.
    QCOMPARE(QApplication::focusWidget(), dialog.cmdExport[0]);
    press(Qt::Key_Return);
    QCOMPARE(e.Listed(), QStringList{"00000001"});
    // In the list, with another document chosen in the tree, Enter lists nothing either.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.tdbgrdExport);
    e.Tree()->SelectNode("00000002O");
    press(Qt::Key_Return);
    QCOMPARE(e.Listed(), QStringList{"00000001"});
    QVERIFY(dialog.isVisible());
    // "<" with the focus takes the row off; Cancel with the focus closes the dialog.
    press(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), dialog.cmdExport[1]);
    press(Qt::Key_Return);
    QVERIFY(e.Listed().isEmpty());
    for (const char *stop : {"tdbgrdExport", "cmdExport4", "cmdExport5", "cmdExport6"}) {
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(stop));
    }
    press(Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QVERIFY(e.w.env.boxes.isEmpty());
}

QTEST_MAIN(ExportListTest)
#include "tst_exportlist.moc"
