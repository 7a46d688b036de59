/*
 * Drives deleting, restoring and purging through the main window's own menu and key handlers, then
 * compares database rows, tree nodes, message boxes and files in the data folder with what each
 * case expects. SampleWindow::Step turns a short text such as "delete 000002F" into a user action,
 * so the data tables can describe whole sequences. Snapshot proves that a refused or failed step
 * changed nothing, while BrokenInvariants checks the rules that hold after a step that went
 * through. The rows are read through the global connection gcnDB. Purged files go on a thread, so
 * FinishDataFileRemovals must run before files are looked at.
 */
#include "support/FileLimit.h"
#include "support/ImageFixtures.h"
#include "support/ImmutableFile.h"
#include "support/SampleWindow.h"

#include "core/datafolder/DataFileRemoval.h"
#include "core/Database.h"
#include "core/datafolder/DataFiles.h"
#include "core/datafolder/DataRepair.h"
#include "core/datafolder/RemovalMarks.h"
#include "core/Lookups.h"
#include "core/datafolder/TransientNames.h"
#include "core/TreeNodes.h"
#include "mainwindow/frmMain.h"
#include "platform/Transaction.h"
#include "platform/TreeControl.h"
#include "recyclebin/RecycleBin.h"
#include "views/BrowseTree.h"
#include "views/GridDataControl.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <optional>
#include <sqlcipher/sqlite3.h>

namespace {
// The sample filing in a loaded main window. Before any step: Home (000003) > Bills
// (000002) > Electricity (000002) holds documents 1, 2, 3 and the deleted 4; Home also
// has Medical (000003) and Bills the locked folder Water (000003); the locked cabinet
// Work & Tax (000004) > Clients (000004) > Acme (000004) holds the locked document 5; the
// cabinet Archive (000005) > Old (000005) > 1999 (000005) is in the recycle bin.
struct SampleWindow : LoadedSampleWindow {
    // One counter serves all four kinds, so a cabinet made after a drawer gets the next number,
    // not the same one. Scenario texts name the resulting ids literally, "delete 000101C" for the
    // first new cabinet, so the start value and the order of the creating steps are part of those
    // cases.
    int nextId = 100;  // new items are 000101, 000102, ...

    // One user step: "delete KEY" (context menu), "key KEY" (the Delete key), "restore
    // KEY", or "folder DRAWERID NAME" / "drawer CABINETID NAME" / "cabinet NAME" / "document
    // FOLDERID NAME": a new live item made meanwhile (row and node).
    void Step(const QString &step)
    {
        // The words are split at single spaces, which is why a name with spaces is joined again
        // below. The key decides what "delete" means: 000005C moves a live cabinet to the bin,
        // 000005CR purges the binned one.
        const QStringList words = step.split(u' ');
        const QString verb = words[0];
        // A failed QVERIFY2 returns from Step alone. The test is marked as failed, but Steps and
        // the calling test go on with their next statement.
        if (verb == u"delete" || verb == u"key" || verb == u"restore") {
            QVERIFY2(Tree().SelectNode(words[1]), qPrintable(step));
            // The list of answers is replaced, not extended, so an answer left over from an
            // earlier step cannot be taken for this confirmation.
            env.answers = {MsgResult::Yes};
            if (verb == u"delete")
                main.mnuPUDel_Click();
            else if (verb == u"key")
                main.ptrvwVobix_KeyUp(0, Qt::Key_Delete, Qt::NoModifier);
            else
                main.mnuPURestore_Click();
            // Returning here keeps the three user actions apart from the creating verbs, which
            // show no box and use up a new id.
            return;
        }
        // A cabinet has no parent, so its name starts at word 1; the others name their parent
        // there and the name starts at word 2. "document 000002 Old Invoice" gives parent 000002
        // and name "Old Invoice". For a cabinet the parent argument is just the first word of its
        // name, and NewItem ignores it.
        NewItem(verb, words.value(1), words.mid(verb == u"cabinet" ? 1 : 2).join(u' '));
    }

    // Runs the steps strictly in order; later ones may rely on ids and bin rows that earlier ones
    // made, as in "drawer 000003 Twin" followed by "delete 000101D".
    void Steps(const QStringList &steps)
    {
        for (const QString &step : steps)
            Step(step);
    }

    // Writes the row straight into the database and adds the node by hand, since no dialog is
    // involved. Both are needed: the next step selects the item by its node, and BrokenInvariants
    // compares the tree with one filled afresh from the rows.
    void NewItem(const QString &kind, const QString &parentId, const QString &name)
    {
        // Documents have eight digits, the other kinds six: the first new item is 00000101 as a
        // document and 000101 as a folder. The counter rises before it is used, so 100 itself is
        // not given out.
        const QString id = QString::number(++nextId).rightJustified(kind == u"document" ? 8 : 6, u'0');
        // The name is turned into an SQL literal here because a case uses O'Brien's, whose
        // apostrophe would otherwise end the text in the middle of the statement.
        const QString n = SqlValue(name, SqlKind::Text);
        if (kind == u"cabinet") {
            gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('" + id + "'," + n + ")");
            AddTreeNode(name, id, "Null", "C", {}, &Tree(), false);
        } else if (kind == u"drawer") {
            gcnDB.Execute("INSERT INTO Drawer (DrawerID, CabinetID, Name) VALUES ('" + id + "','" + parentId + "'," + n + ")");
            AddTreeNode(name, id, parentId, "D", {}, &Tree(), false);
        } else if (kind == u"folder") {
            gcnDB.Execute("INSERT INTO Folder (FolderID, DrawerID, Name) VALUES ('" + id + "','" + parentId + "'," + n + ")");
            AddTreeNode(name, id, parentId, "F", {}, &Tree(), false);
        } else {
            // The file is written before its row, under the name the row will carry.
            // BrokenInvariants demands a file for every Document row, and a purge needs one to
            // remove.
            env.WriteDataFile(id + ".txt", "new");
            gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType) VALUES ('" + id + "','" +
                          parentId + "'," + n + ",'" + id + ".txt',2)");
            AddTreeNode(name, id, parentId, "O", {}, &Tree(), false);
        }
    }
};

// Runs a query and gives each row as one text, its fields joined by a space, so that a whole
// result can be compared with a QStringList. A query without rows gives an empty list. A test that
// must tell NULL from empty text has to do so in the SQL, as copiesAndPictures does with ifnull.
QStringList Column(const QString &sql)
{
    QStringList values;
    Recordset rst;
    rst.Open(sql, gcnDB);
    for (; !rst.Eof(); rst.MoveNext()) {
        QStringList row;
        for (int i = 0; i < rst.FieldCount(); ++i)
            row << rst.Field(i).toString();
        values << row.join(u' ');
    }
    return values;
}

// The recycle bin as rows "table ID Del", sorted.
QStringList BinRows()
{
    // The union puts the four bin tables into one list. Del is 1 for an item that was itself
    // deleted and 0 for a copy of a live ancestor, kept so that the deleted item has a place in
    // the bin's tree: "DelFol 000002 0" is Electricity, still live, above the deleted document 4.
    return Column("SELECT 'DelCab '||CabinetID||' '||Del FROM DelCab UNION ALL SELECT 'DelDra '||DrawerID||' '||Del FROM "
                  "DelDra UNION ALL SELECT 'DelFol '||FolderID||' '||Del FROM DelFol UNION ALL SELECT 'DelDoc '||"
                  "DocumentID||' '||Del FROM DelDoc ORDER BY 1");
}

// The live rows that are in the bin, "C ID", "D ID", "F ID", "O ID", sorted.
QStringList DeletedLiveRows()
{
    // Reads the four live tables, not the bin: a deleted item keeps its row there with Del=1 until
    // it is purged. Ancestor copies have no entry here, because their live rows keep Del=0.
    return Column("SELECT 'C '||CabinetID FROM Cabinet WHERE Del=1 UNION ALL SELECT 'D '||DrawerID FROM Drawer WHERE "
                  "Del=1 UNION ALL SELECT 'F '||FolderID FROM Folder WHERE Del=1 UNION ALL SELECT 'O '||DocumentID FROM "
                  "Document WHERE Del=1 ORDER BY 1");
}

// Every row of every filing table, to show that a failed or refused step changed nothing.
QStringList Everything()
{
    // The tables are read in a fixed order and sorted by their first two columns, so two calls
    // without a change between them give equal lists. SELECT * takes in all columns, so a changed
    // name or file name shows as well as a changed Del.
    QStringList all;
    for (const char *table : {"Cabinet", "Drawer", "Folder", "Document", "DelCab", "DelDra", "DelFol", "DelDoc", "OnHold"})
        all << Column(QString("SELECT * FROM %1 ORDER BY 1, 2").arg(table));
    return all;
}

// Walks the tree with a list of pending nodes instead of recursion. The result is sorted because
// callers compare sets of keys: a node added later may stand elsewhere among its siblings than in
// a fresh fill.
QStringList KeysOf(const TreeControl &tree)
{
    QStringList keys;
    QList<QTreeWidgetItem *> pending;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        pending << tree.topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem *node = pending.takeLast();
        keys << TreeControl::KeyOf(node);
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
    keys.sort();
    return keys;
}

// The tree's nodes as "key caption", in order under each parent: what a failed step must
// leave exactly as it was.
QStringList Nodes(const TreeControl &tree)
{
    // Children are put on the pending list in reverse, and takeLast takes from its end, so nodes
    // come out from top to bottom as the tree shows them. With children B and C under A, C is
    // pushed before B and the result reads A, B, C. Unlike KeysOf, the list is not sorted, so a
    // change of order counts as a difference.
    QStringList nodes;
    QList<QTreeWidgetItem *> pending;
    for (int i = tree.topLevelItemCount() - 1; i >= 0; --i)
        pending << tree.topLevelItem(i);
    while (!pending.isEmpty()) {
        QTreeWidgetItem *node = pending.takeLast();
        nodes << TreeControl::KeyOf(node) + u' ' + node->text(0);
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending << node->child(i);
    }
    return nodes;
}

// Hidden files are included so that leftovers with a hidden name are seen too. Folders are not, so
// the marks' folder does not appear here; DataFolderNames lists that as well.
QStringList DataFolderFiles(const TestEnvironment &env)
{
    return QDir(env.AppFolder() + "/data").entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Everything a refused or failed step must leave as it was: the rows, the tree's nodes
// and selection, the data folder's files.
struct Snapshot {
    // Everything is read at the moment of construction. Take it after the setup steps and after
    // selecting the step's node, because the selected key is part of the comparison and Step
    // selects that node again.
    explicit Snapshot(const SampleWindow &w)
        : rows(Everything()), nodes(Nodes(w.Tree())), selected(w.Tree().SelectedKey()), files(DataFolderFiles(w.env))
    {
    }
    // The defaulted comparison covers all members, so a member added to the struct is compared
    // without further work.
    bool operator==(const Snapshot &) const = default;
    QStringList rows, nodes;
    QString selected;
    QStringList files;
};

// The boxes a step showed besides its confirmation.
QStringList ShownBoxes(const TestEnvironment &env)
{
    // Confirmations are told apart by their Question icon alone. A box with the icon None, such as
    // the one showing a failed statement, stays in the list.
    QStringList shown;
    for (const MsgBoxRequest &request : env.boxes)
        if (request.icon != MsgIcon::Question)
            shown << request.text;
    return shown;
}

// The rules every step keeps; an empty list when all hold.
QStringList BrokenInvariants(const SampleWindow &w)
{
    // Violations are collected instead of stopping at the first, so a failing test prints all of
    // them at once. Callers compare the result with an empty list.
    QStringList broken;
    // Each query selects the rows that break its rule, so no rows means the rule holds. The ids
    // found go into the message after the rule's text.
    auto none = [&](const QString &rule, const QString &sql) {
        const QStringList rows = Column(sql);
        if (!rows.isEmpty())
            broken << rule + ": " + rows.join(", ");
    };
    // The first three rules go down the filing one level at a time: a live item needs a live
    // parent. Together they rule out a live document below a deleted cabinet, since one link on
    // the way would be broken.
    none("live drawer in a cabinet that is not live",
         "SELECT DrawerID FROM Drawer d WHERE Del=0 AND NOT EXISTS (SELECT 1 FROM Cabinet c WHERE "
         "c.CabinetID=d.CabinetID AND c.Del=0)");
    none("live folder in a drawer that is not live",
         "SELECT FolderID FROM Folder f WHERE Del=0 AND NOT EXISTS (SELECT 1 FROM Drawer d WHERE d.DrawerID=f.DrawerID "
         "AND d.Del=0)");
    none("live document in a folder that is not live",
         "SELECT DocumentID FROM Document o WHERE Del=0 AND NOT EXISTS (SELECT 1 FROM Folder f WHERE "
         "f.FolderID=o.FolderID AND f.Del=0)");
    // A bin node hangs below the node of its parent's bin row, so the chain up to the cabinet must
    // be complete. Document 4 in the bin needs DelFol 000002, DelDra 000002 and DelCab 000003,
    // even though all three are live.
    none("Del row without the Del row of its parent",
         "SELECT DrawerID FROM DelDra WHERE CabinetID NOT IN (SELECT CabinetID FROM DelCab) UNION ALL SELECT FolderID "
         "FROM DelFol WHERE DrawerID NOT IN (SELECT DrawerID FROM DelDra) UNION ALL SELECT DocumentID FROM DelDoc "
         "WHERE FolderID NOT IN (SELECT FolderID FROM DelFol)");
    // The opposite of the rule before: a copy with Del=0 is there just to lead to something. When
    // the last item below it is restored or purged, the copy must go too, and in turn the copies
    // above it. Rows with Del=1 may stand empty, since they are deleted items themselves.
    none("ancestor copy with nothing below it",
         "SELECT CabinetID FROM DelCab WHERE Del=0 AND CabinetID NOT IN (SELECT CabinetID FROM DelDra) UNION ALL "
         "SELECT DrawerID FROM DelDra WHERE Del=0 AND DrawerID NOT IN (SELECT DrawerID FROM DelFol) UNION ALL SELECT "
         "FolderID FROM DelFol WHERE Del=0 AND FolderID NOT IN (SELECT FolderID FROM DelDoc)");
    // A bin row and its live row carry the same Del: 1 and 1 for a deleted item, 0 and 0 for an
    // ancestor copy. A folder deleted after one of its documents must therefore change in both
    // tables, from 0 to 1. A purge must remove both rows.
    none("Del row without a live row that agrees on Del",
         "SELECT CabinetID FROM DelCab b WHERE NOT EXISTS (SELECT 1 FROM Cabinet l WHERE l.CabinetID=b.CabinetID AND "
         "l.Del=b.Del) UNION ALL SELECT DrawerID FROM DelDra b WHERE NOT EXISTS (SELECT 1 FROM Drawer l WHERE "
         "l.DrawerID=b.DrawerID AND l.Del=b.Del) UNION ALL SELECT FolderID FROM DelFol b WHERE NOT EXISTS (SELECT 1 "
         "FROM Folder l WHERE l.FolderID=b.FolderID AND l.Del=b.Del) UNION ALL SELECT DocumentID FROM DelDoc b WHERE "
         "NOT EXISTS (SELECT 1 FROM Document l WHERE l.DocumentID=b.DocumentID AND l.Del=b.Del)");
    // Checks the other direction: an item marked as deleted but absent from the bin would be shown
    // nowhere and could not be restored.
    none("live row in the bin without a Del row",
         "SELECT CabinetID FROM Cabinet WHERE Del=1 AND CabinetID NOT IN (SELECT CabinetID FROM DelCab) UNION ALL "
         "SELECT DrawerID FROM Drawer WHERE Del=1 AND DrawerID NOT IN (SELECT DrawerID FROM DelDra) UNION ALL SELECT "
         "FolderID FROM Folder WHERE Del=1 AND FolderID NOT IN (SELECT FolderID FROM DelFol) UNION ALL SELECT "
         "DocumentID FROM Document WHERE Del=1 AND DocumentID NOT IN (SELECT DocumentID FROM DelDoc)");

    // A purge's files go after its commit, on their own: once they have, no mark is left.
    FinishDataFileRemovals();
    // Listed after the removals have finished; a list taken earlier could still hold files that
    // are on their way out.
    const QStringList files = DataFolderFiles(w.env);
    for (const QString &file : files)
        if (file.startsWith(kTransientPrefix))
            broken << "transient file left: " + file;
    // Binned documents count too: their Document rows still exist, and a restore needs the file.
    // Deleting to the bin must therefore leave files alone.
    for (const QString &name : Column("SELECT FileName FROM Document"))
        if (!files.contains(name))
            broken << "document file missing: " + name;
    // Held items name files of the data folder as well, so their names are added before looking
    // for files without a row. IsDataFileName leaves out names that are not those of data files,
    // so they are not reported as orphans.
    const QStringList named = Column("SELECT FileName FROM Document UNION SELECT FileName FROM OnHold");
    for (const QString &file : files)
        if (IsDataFileName(file) && !named.contains(file))
            broken << "file without a row: " + file;

    // After any step the shown tree must hold the same keys as a tree filled anew from the
    // database. Captions and pictures are left out on purpose: an existing node keeps what it had,
    // as copiesAndPictures and refreshOnlyAddsAndSkipsRowsWithoutParentNode show.
    TreeControl fresh;
    FillBrowseTree(fresh, w.main.Pictures);
    if (KeysOf(fresh) != KeysOf(w.Tree()))
        broken << "tree differs from a fresh fill";
    return broken;
}
}

// Slots ending in _data supply the rows for the slot of the same name, which reads them by column
// name with QFETCH; a renamed column must be renamed in both. Every test function builds a
// SampleWindow of its own, so a case must bring about whatever state it needs with its own steps.
class RecycleBinTest : public QObject {
    Q_OBJECT
private slots:
    void confirmations_data();
    void confirmations();
    void theGridFollowsTheSelectionAfterADelete_data();
    void theGridFollowsTheSelectionAfterADelete();
    void scenarios_data();
    void scenarios();
    void refusalsAndMissingRows_data();
    void refusalsAndMissingRows();
    void failureChangesNothing_data();
    void failureChangesNothing();
    void purgeRemovesOnlyUnclaimedPlainFiles_data();
    void purgeRemovesOnlyUnclaimedPlainFiles();
    void purgeKeepsTheRowsOfAFileThatCannotGo_data();
    void purgeKeepsTheRowsOfAFileThatCannotGo();
    void removalAfterAPurgeKeepsItsOwnFiles();
    void purgeAddsNoNameToTheDataFolder();
    void copiesAndPictures();
    void refreshOnlyAddsAndSkipsRowsWithoutParentNode();
    void randomSequenceKeepsTheInvariants();
};

// The rows differ in kind, in the way the command is given and in the key. A key ending in R
// belongs to a node in the bin, where the same delete command purges and both question and notice
// read differently.
void RecycleBinTest::confirmations_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("notice");  // after Yes

    QTest::newRow("delete a cabinet") << "delete 000003C"
                                      << "You are about to delete the selected cabinet. Do you want to continue?"
                                      << "Successfully deleted.";
    QTest::newRow("delete a drawer by key") << "key 000003D"
                                            << "You are about to delete the selected drawer. Do you want to continue?"
                                            << "Successfully deleted.";
    QTest::newRow("delete a folder") << "delete 000002F"
                                     << "You are about to delete the selected folder. Do you want to continue?"
                                     << "Successfully deleted.";
    QTest::newRow("delete a document") << "delete 00000001O"
                                       << "You are about to delete the selected document. Do you want to continue?"
                                       << "Successfully deleted.";
    QTest::newRow("purge a cabinet")
        << "delete 000005CR" << "You are about to delete permanently the selected cabinet. Do you want to continue?"
        << "Successfully deleted the selected cabinet.";
    QTest::newRow("purge a document by key")
        << "key 00000004OR" << "You are about to delete permanently the selected document. Do you want to continue?"
        << "Successfully deleted the selected document.";
    QTest::newRow("restore a cabinet") << "restore 000005CR"
                                       << "You are about to restore the selected cabinet. Do you want to continue?"
                                       << "Successfully restored the selected cabinet.";
    QTest::newRow("restore a document")
        << "restore 00000004OR" << "You are about to restore the selected document. Do you want to continue?"
        << "Successfully restored the selected document.";
}

// Does not go through Step, because Step answers Yes by itself and here No has to be tried as
// well.
void RecycleBinTest::confirmations()
{
    QFETCH(QString, step);
    QFETCH(QString, question);
    QFETCH(QString, notice);
    SampleWindow w;
    // Takes everything after the first space: "delete 000003C" gives 000003C.
    const QString key = step.section(u' ', 1);
    // Asked by the same command, No changes nothing.
    w.Tree().SelectNode(key);
    // Taken once the node is selected; otherwise the changed selection alone would make the
    // comparison after No fail.
    const Snapshot unchanged(w);
    // No has to come first: after Yes the node is gone and there would be nothing left to ask
    // about.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        w.Tree().SelectNode(key);
        w.env.answers = {answer};
        // Cleared for each round, so the list compared below holds one question and nothing else.
        w.env.boxes.clear();
        if (step.startsWith("delete"))
            w.main.mnuPUDel_Click();
        else if (step.startsWith("key"))
            w.main.ptrvwVobix_KeyUp(0, Qt::Key_Delete, Qt::NoModifier);
        else
            w.main.mnuPURestore_Click();
        QCOMPARE(w.env.BoxTexts(), QStringList{question});
        QCOMPARE(w.env.boxes[0].icon, MsgIcon::Question);
        QCOMPARE(w.env.boxes[0].buttons, MsgButtons::YesNo);
        // The preselected button is No, so pressing Enter by habit deletes nothing.
        QCOMPARE(w.env.boxes[0].defaultButton, MsgResult::No);
        QCOMPARE(w.env.boxes[0].title, QString("Confirmation"));
        if (answer == MsgResult::No) {
            QVERIFY(w.env.notices.isEmpty());
            QVERIFY(Snapshot(w) == unchanged);
        }
    }
    // Notices are not cleared between the rounds, so a single entry shows both that Yes gave one
    // notice and that No gave none.
    QCOMPARE(w.env.notices, QStringList{notice});
    QVERIFY(!w.Tree().Exists(key));
}

// The listed and the deleted key are separate columns because the grid may show a folder while one
// of its documents is the selected node.
void RecycleBinTest::theGridFollowsTheSelectionAfterADelete_data()
{
    QTest::addColumn<QString>("listed");  // the key whose node the grid listed before
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<int>("rows");        // rows the grid lists afterwards
    // Electricity has three live documents, 1, 2 and 3, so two remain once 3 is gone. Document 4
    // is in the bin already and does not count.
    QTest::newRow("the document it listed: its folder") << "00000003O" << "00000003O" << 2;
    QTest::newRow("a document of the folder it listed") << "000002F" << "00000003O" << 2;
    // Bills holds Electricity and Water; with Electricity deleted, Water is the one row left.
    QTest::newRow("a folder: its drawer") << "000002F" << "000002F" << 1;
    // Home goes: the next cabinet at the top, the holding area, lists its one drawer.
    QTest::newRow("a cabinet") << "000002D" << "000003C" << 1;
}

void RecycleBinTest::theGridFollowsTheSelectionAfterADelete()
{
    QFETCH(QString, listed);
    QFETCH(QString, deleted);
    QFETCH(int, rows);
    SampleWindow w;
    // The click fills the grid, and selecting a node afterwards chooses what the command acts on.
    // The two must stay in this order, or the grid would not list what the row asks for.
    w.main.TreeViewClick(0, w.Tree().Find(listed));
    // Makes sure the grid listed something, so that the count after the delete is known to come
    // from a change.
    QVERIFY(w.main.adatDocs->RecordCount() > 0);
    QVERIFY(w.Tree().SelectNode(deleted));
    w.env.answers = {MsgResult::Yes};
    w.main.mnuPUDel_Click();
    QVERIFY(!w.Tree().Exists(deleted));
    QCOMPARE(w.main.adatDocs->RecordCount(), rows);
    // The id column is joined with the letter O, so this compares with document keys. For a
    // deleted folder or cabinet the row count above is what decides.
    for (int row = 0; row < rows; ++row)
        QVERIFY(w.main.adatDocs->Value(row, GridDataControl::IdColumn).toString() + u'O' != deleted);
}

// Each row gives the complete bin and the complete set of deleted live rows, so an extra row fails
// a case just as a missing one does. The keys in present and absent are samples, since
// BrokenInvariants compares the whole tree anyway.
void RecycleBinTest::scenarios_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("binRows");        // the whole recycle bin afterwards
    QTest::addColumn<QStringList>("deletedLive");    // live rows with Del=1 afterwards
    QTest::addColumn<QStringList>("present");        // node keys that must be in the tree
    QTest::addColumn<QStringList>("absent");         // node keys that must not
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("notice");             // the last notice
    QTest::addColumn<QStringList>("filesGone");

    // The bin before any step. The deleted document 4 accounts for four rows, its own with Del=1
    // and three ancestor copies with Del=0; the cabinet Archive with its drawer and folder
    // accounts for the other three.
    const QStringList sampleBin{"DelCab 000003 0", "DelCab 000005 1", "DelDoc 00000004 1", "DelDra 000002 0",
                                "DelDra 000005 1", "DelFol 000002 0", "DelFol 000005 1"};
    // What remains of the sample bin once document 4 has been restored or purged and its three
    // ancestor copies have gone with it.
    const QStringList archive{"DelCab 000005 1", "DelDra 000005 1", "DelFol 000005 1"};

    // Document 4 has already brought the copies of Electricity, Bills and Home into the bin, so
    // deleting document 1 adds one DelDoc row and must not add those copies again.
    QTest::newRow("second document of a folder: one DelDoc row, no container rows")
        << QStringList{"delete 00000001O"}
        << QStringList(sampleBin) + QStringList{"DelDoc 00000001 1"}
        << QStringList{"C 000005", "D 000005", "F 000005", "O 00000001", "O 00000004"}
        << QStringList{"00000001OR", "00000004OR"} << QStringList{"00000001O"} << "000002F"
        << "Successfully deleted." << QStringList{};
    // The folder's row exists as a copy with Del=0 and has to turn to 1 instead of being inserted
    // twice. Documents 2 and 3 get their rows now, 1 and 4 keep theirs, and the copies of drawer
    // and cabinet stay at 0 because both are still live.
    QTest::newRow("document then its folder: the copy turns deleted, the others stay copies")
        << QStringList{"key 00000001O", "key 000002F"}
        << QStringList{"DelCab 000003 0", "DelCab 000005 1", "DelDoc 00000001 1", "DelDoc 00000002 1",
                       "DelDoc 00000003 1", "DelDoc 00000004 1", "DelDra 000002 0", "DelDra 000005 1",
                       "DelFol 000002 1", "DelFol 000005 1"}
        << QStringList{"C 000005", "D 000005", "F 000002", "F 000005", "O 00000001", "O 00000002", "O 00000003",
                       "O 00000004"}
        << QStringList{"000002FR", "00000003OR"} << QStringList{"000002F", "00000002O"} << "000002D"
        << "Successfully deleted." << QStringList{};
    // The folder Electricity is in the bin with its documents when Bills follows. What is new is
    // the row of Water, and the drawer's copy turns from 0 to 1; Home stays a copy, and as the
    // parent of the deleted drawer it becomes the selected node.
    QTest::newRow("drawer after one of its folders: the folder's rows stay, the rest is copied")
        << QStringList{"delete 000002F", "delete 000002D"}
        << QStringList{"DelCab 000003 0", "DelCab 000005 1", "DelDoc 00000001 1", "DelDoc 00000002 1",
                       "DelDoc 00000003 1", "DelDoc 00000004 1", "DelDra 000002 1", "DelDra 000005 1",
                       "DelFol 000002 1", "DelFol 000003 1", "DelFol 000005 1"}
        << QStringList{"C 000005", "D 000002", "D 000005", "F 000002", "F 000003", "F 000005", "O 00000001",
                       "O 00000002", "O 00000003", "O 00000004"}
        << QStringList{"000003FR", "000002DR"} << QStringList{"000002D", "000003F"} << "000003C"
        << "Successfully deleted." << QStringList{};
    QTest::newRow("locked cabinet: no ancestors, the node before it is selected when it was last")
        << QStringList{"delete 000004C"}
        << QStringList(sampleBin) + QStringList{"DelCab 000004 1", "DelDoc 00000005 1", "DelDra 000004 1",
                                                "DelFol 000004 1"}
        << QStringList{"C 000004", "C 000005", "D 000004", "D 000005", "F 000004", "F 000005", "O 00000004",
                       "O 00000005"}
        << QStringList{"000004CR", "00000005OR"} << QStringList{"000004C", "00000005O"} << "000002C"
        << "Successfully deleted." << QStringList{};
    QTest::newRow("cabinet: the node after it is selected")
        << QStringList{"key 000003C"}
        << QStringList{"DelCab 000003 1", "DelCab 000005 1", "DelDoc 00000001 1", "DelDoc 00000002 1",
                       "DelDoc 00000003 1", "DelDoc 00000004 1", "DelDra 000002 1", "DelDra 000003 1",
                       "DelDra 000005 1", "DelFol 000002 1", "DelFol 000003 1", "DelFol 000005 1"}
        << QStringList{"C 000003", "C 000005", "D 000002", "D 000003", "D 000005", "F 000002", "F 000003",
                       "F 000005", "O 00000001", "O 00000002", "O 00000003", "O 00000004"}
        << QStringList{"000003DR"} << QStringList{"000003C"} << "000001C" << "Successfully deleted."
        << QStringList{};
    // With its single deleted document back, the folder copy leads to nothing, then the drawer
    // copy, then the cabinet copy. All three go, and the selection moves up to the bin's root
    // node, 000002C.
    QTest::newRow("restore the only deleted document: every copy goes, the root is selected")
        << QStringList{"restore 00000004OR"} << archive << QStringList{"C 000005", "D 000005", "F 000005"}
        << QStringList{"00000004O"} << QStringList{"00000004OR", "000002FR", "000002DR", "000003CR"} << "000002C"
        << "Successfully restored the selected document." << QStringList{};
    QTest::newRow("restore one of two documents: the folder copy stays selected")
        << QStringList{"delete 00000001O", "restore 00000004OR"}
        << QStringList{"DelCab 000003 0", "DelCab 000005 1", "DelDoc 00000001 1", "DelDra 000002 0",
                       "DelDra 000005 1", "DelFol 000002 0", "DelFol 000005 1"}
        << QStringList{"C 000005", "D 000005", "F 000005", "O 00000001"}
        << QStringList{"00000004O", "000002FR", "00000001OR"} << QStringList{"00000004OR"} << "000002FR"
        << "Successfully restored the selected document." << QStringList{};
    // sampleBin.mid(0, 1) is the one entry "DelCab 000003 0", the copy of Home that belongs to
    // document 4. Archive's three rows are gone, and the rows of document 4's chain are
    // unaffected.
    QTest::newRow("restore a cabinet: drawer, folder and all below come back")
        << QStringList{"restore 000005CR"}
        << sampleBin.mid(0, 1) + QStringList{"DelDoc 00000004 1", "DelDra 000002 0", "DelFol 000002 0"}
        << QStringList{"O 00000004"} << QStringList{"000005C", "000005D", "000005F"}
        << QStringList{"000005CR"} << "000002C" << "Successfully restored the selected cabinet." << QStringList{};
    // Document 1 was deleted by itself before its folder. Restoring the folder does not remember
    // that: all documents below it come back, document 4 of the original sample included.
    QTest::newRow("restore a folder: documents deleted one by one before come back")
        << QStringList{"delete 00000001O", "delete 000002F", "restore 000002FR"} << archive
        << QStringList{"C 000005", "D 000005", "F 000005"}
        << QStringList{"000002F", "00000001O", "00000004O"} << QStringList{"000002FR", "000003CR"} << "000002C"
        << "Successfully restored the selected folder." << QStringList{};
    QTest::newRow("purge the only deleted document: copies, nodes and file go")
        << QStringList{"delete 00000004OR"} << archive << QStringList{"C 000005", "D 000005", "F 000005"}
        << QStringList{"000005CR"} << QStringList{"00000004OR", "000002FR", "000002DR", "000003CR", "00000004O"}
        << "000002C" << "Successfully deleted the selected document." << QStringList{"00000004.tif"};
    QTest::newRow("purge one of two documents: the folder copy is selected")
        << QStringList{"delete 00000001O", "delete 00000001OR"} << sampleBin
        << QStringList{"C 000005", "D 000005", "F 000005", "O 00000004"} << QStringList{"00000004OR"}
        << QStringList{"00000001OR"} << "000002FR" << "Successfully deleted the selected document."
        << QStringList{"00000001.tif"};
    // Purging the folder takes four documents and their four files. The drawer is a deleted item
    // itself and stays in the bin with its other folder, Water.
    QTest::newRow("purge a folder inside a deleted drawer: the drawer stays selected")
        << QStringList{"delete 000002F", "delete 000002D", "delete 000002FR"}
        << QStringList{"DelCab 000003 0", "DelCab 000005 1", "DelDra 000002 1", "DelDra 000005 1",
                       "DelFol 000003 1", "DelFol 000005 1"}
        << QStringList{"C 000005", "D 000002", "D 000005", "F 000003", "F 000005"} << QStringList{"000003FR"}
        << QStringList{"000002FR", "00000001OR"} << "000002DR" << "Successfully deleted the selected folder."
        << QStringList{"00000001.tif", "00000002.doc", "00000003.jpg", "00000004.tif"};
    QTest::newRow("purge a cabinet: its node goes with all below, the root is selected")
        << QStringList{"delete 000005CR"} << sampleBin.mid(0, 1) + QStringList{"DelDoc 00000004 1", "DelDra 000002 0",
                                                                               "DelFol 000002 0"}
        << QStringList{"O 00000004"} << QStringList{"000003CR"} << QStringList{"000005CR", "000005DR", "000005FR"}
        << "000002C" << "Successfully deleted the selected cabinet." << QStringList{};
    // Medical's own row goes, but the copy of Home stays, since it still leads by way of Bills to
    // document 4. That makes the bin equal to the one before the first step.
    QTest::newRow("purge a drawer: the cabinet copy that still leads to another item stays")
        << QStringList{"delete 000003D", "delete 000003DR"} << sampleBin << QStringList{"C 000005", "D 000005",
                                                                                         "F 000005", "O 00000004"}
        << QStringList{"000003CR"} << QStringList{"000003DR", "000003D"} << "000003CR"
        << "Successfully deleted the selected drawer." << QStringList{};
    QTest::newRow("a name with an apostrophe is deleted and restored")
        << QStringList{"cabinet O'Brien's", "delete 000101C", "restore 000101CR"} << sampleBin
        << QStringList{"C 000005", "D 000005", "F 000005", "O 00000004"} << QStringList{"000101C"}
        << QStringList{"000101CR"} << "000002C" << "Successfully restored the selected cabinet." << QStringList{};
}

// Runs the steps of one row and checks the final state; the states between the steps are not
// looked at.
void RecycleBinTest::scenarios()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, binRows);
    QFETCH(QStringList, deletedLive);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QString, selected);
    QFETCH(QString, notice);
    QFETCH(QStringList, filesGone);
    SampleWindow w;
    const QStringList filesBefore = DataFolderFiles(w.env);
    w.Steps(steps);

    // The expected lists are put together by kind or by appending to sampleBin, so they are sorted
    // here to match the ORDER BY of the queries.
    binRows.sort();
    deletedLive.sort();
    QCOMPARE(BinRows(), binRows);
    QCOMPARE(DeletedLiveRows(), deletedLive);
    for (const QString &key : present)
        QVERIFY2(w.Tree().Exists(key), qPrintable(key));
    for (const QString &key : absent)
        QVERIFY2(!w.Tree().Exists(key), qPrintable(key));
    QCOMPARE(w.Tree().SelectedKey(), selected);
    // Calling last() on an empty list is not allowed, so a missing notice has to fail here first.
    QVERIFY(!w.env.notices.isEmpty());
    QCOMPARE(w.env.notices.last(), notice);
    // Only the confirmations were asked.
    for (const MsgBoxRequest &box : w.env.boxes)
        QCOMPARE(box.icon, MsgIcon::Question);
    // A purge's files go on a thread after its commit.
    FinishDataFileRemovals();
    // Built in the order of filesBefore, which is sorted by name, so filesGone must be written in
    // name order too. Comparing the whole list also catches a file removed without being asked
    // for.
    QStringList gone;
    for (const QString &file : filesBefore)
        if (!QFile::exists(w.env.DataFile(file)))
            gone << file;
    QCOMPARE(gone, filesGone);
    QCOMPARE(BrokenInvariants(w), QStringList{});
}

// The box texts are compared letter for letter, so they stand here as the program shows them,
// spelling included. An empty box means that the step must end without any message besides its
// question.
void RecycleBinTest::refusalsAndMissingRows_data()
{
    QTest::addColumn<QStringList>("before");  // steps that set the case up
    QTest::addColumn<QString>("step");        // the step refused
    QTest::addColumn<QString>("box");         // its message, or empty for none
    QTest::addColumn<MsgIcon>("icon");

    // Archive was deleted with everything below it. Its drawer alone cannot return, as it would be
    // a live drawer in a cabinet that is not live.
    QTest::newRow("drawer whose cabinet is in the bin")
        << QStringList{} << "restore 000005DR" << "Cannot restore selected drawer since its cabinet doesnot exist."
        << MsgIcon::Critical;
    QTest::newRow("folder whose drawer is in the bin")
        << QStringList{} << "restore 000005FR" << "Cannot restore selected folder since its drawer doesnot exist."
        << MsgIcon::Critical;
    QTest::newRow("document whose folder is in the bin")
        << QStringList{"delete 00000001O", "delete 000002F"} << "restore 00000001OR"
        << "Cannot restore selected document since its folder doesnot exist anymore." << MsgIcon::Critical;
    // The new cabinet is called "archive" and the binned one "Archive": the check for duplicates
    // ignores case.
    QTest::newRow("cabinet named like a live one")
        << QStringList{"cabinet archive"} << "restore 000005CR"
        << "Cannot restore selected cabinet since it causes a duplicate cabient name." << MsgIcon::Critical;
    QTest::newRow("drawer whose name a live drawer has taken")
        << QStringList{"delete 000003D", "drawer 000003 Medical"} << "restore 000003DR"
        << "Cannot restore selected drawer since it causes a duplicate drawer name." << MsgIcon::Critical;
    QTest::newRow("folder whose name a live folder has taken")
        << QStringList{"delete 000003F", "folder 000002 Water"} << "restore 000003FR"
        << "Cannot restore selected folder since it causes a duplicate folder name." << MsgIcon::Critical;
    QTest::newRow("document whose name a live document has taken")
        << QStringList{"document 000002 Old Invoice"} << "restore 00000004OR"
        << "Cannot restore selected document since it causes a duplicate document name." << MsgIcon::Critical;
    // Both drawers are called Twin. The first is deleted before the second is made, so they get
    // the ids 000101 and 000102 in turn. Restoring the first is part of the setup; after that its
    // name is taken and the second is refused.
    QTest::newRow("two recycled drawers of one name: the second is a duplicate")
        << QStringList{"drawer 000003 Twin", "delete 000101D", "drawer 000003 Twin", "delete 000102D",
                       "restore 000101DR"}
        << "restore 000102DR" << "Cannot restore selected drawer since it causes a duplicate drawer name."
        << MsgIcon::Critical;
    QTest::newRow("restore of an item without its Del row") << QStringList{} << "restore 999999FR" << "" << MsgIcon::None;
    // Folder 000005 has a row, but with Del=1, so it has no live node. The test adds one to stand
    // for a window that has not heard of the deletion yet.
    QTest::newRow("delete of an item no longer live")
        << QStringList{} << "delete 000005F" << "Nothing was deleted since the selected folder no longer exists."
        << MsgIcon::Information;
}

void RecycleBinTest::refusalsAndMissingRows()
{
    QFETCH(QStringList, before);
    QFETCH(QString, step);
    QFETCH(QString, box);
    QFETCH(MsgIcon, icon);
    SampleWindow w;
    w.Steps(before);
    const QString key = step.section(u' ', 1);
    // A key with no node stands for a stale one: give it a node to select.
    if (!w.Tree().Exists(key))
        w.Tree().AddNode("", key, "stale", {});
    w.Tree().SelectNode(key);
    const Snapshot unchanged(w);
    // The setup steps showed questions and notices of their own; without clearing them the checks
    // below would count those.
    w.env.boxes.clear();
    w.env.notices.clear();

    w.Step(step);

    QCOMPARE(ShownBoxes(w.env), box.isEmpty() ? QStringList{} : QStringList{box});
    if (!box.isEmpty())
        QCOMPARE(w.env.boxes.last().icon, icon);
    QVERIFY(w.env.notices.isEmpty());
    // A refusal may come after the transaction was begun, and it must not leave that transaction
    // open: later statements would join it and be lost with it.
    QVERIFY(!gcnDB.InTransaction());
    QVERIFY(Snapshot(w) == unchanged);
}

// Each trigger is aimed at a statement in the middle of the step, so that earlier statements have
// already changed rows that must be put back. statementBox tells whether the program first shows
// the failing statement in a box of its own.
void RecycleBinTest::failureChangesNothing_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("trigger");  // makes one statement of the step fail midway
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("statementBox");

    const QString liveFolder = "BEFORE UPDATE OF Del ON Folder";
    const QString binCabinetGone = "BEFORE DELETE ON DelCab";
    // Documents are marked before their folder, so when the update of Folder fails there are
    // already changes to undo.
    QTest::newRow("delete a drawer: its documents were marked already") << QStringList{} << liveFolder
                                                                         << "delete 000002D" << false;
    QTest::newRow("delete a cabinet") << QStringList{} << "BEFORE INSERT ON DelCab" << "delete 000004C" << false;
    // Document 4 is restored first so that the copies of its ancestors leave the bin. Deleting
    // document 1 then has to insert them anew, which is what fires the trigger on DelDra; in the
    // untouched sample they would be there already.
    QTest::newRow("delete a document: its ancestors cannot be copied")
        << QStringList{"restore 00000004OR"} << "BEFORE INSERT ON DelDra" << "delete 00000001O" << false;
    QTest::newRow("purge a document: its copies cannot go") << QStringList{} << binCabinetGone
                                                            << "delete 00000004OR" << true;
    QTest::newRow("purge a folder") << QStringList{"delete 000002F", "delete 000002D"} << "BEFORE DELETE ON DelFol"
                                    << "delete 000002FR" << true;
    QTest::newRow("purge a drawer after its files were listed")
        << QStringList{"delete 000002D"} << "BEFORE DELETE ON Drawer" << "delete 000002DR" << false;
    QTest::newRow("purge a cabinet") << QStringList{} << "BEFORE DELETE ON Cabinet" << "delete 000005CR" << false;
    QTest::newRow("restore a document: its copies cannot go") << QStringList{} << binCabinetGone
                                                              << "restore 00000004OR" << false;
    QTest::newRow("restore a cabinet") << QStringList{} << "BEFORE UPDATE OF Del ON Cabinet" << "restore 000005CR"
                                       << false;
}

void RecycleBinTest::failureChangesNothing()
{
    QFETCH(QStringList, before);
    QFETCH(QString, trigger);
    QFETCH(QString, step);
    QFETCH(bool, statementBox);
    SampleWindow w;
    w.Steps(before);
    w.Tree().SelectNode(step.section(u' ', 1));
    // Created after the setup steps, which would otherwise fail as well. RAISE(ABORT) undoes just
    // the failing statement and leaves the transaction open, so undoing the earlier statements is
    // up to the program.
    gcnDB.Execute("CREATE TRIGGER Injected " + trigger + " BEGIN SELECT RAISE(ABORT, 'injected'); END");
    const Snapshot unchanged(w);
    w.env.boxes.clear();
    w.env.notices.clear();

    w.Step(step);

    const QStringList shown = ShownBoxes(w.env);
    // Besides the question there is one box for the failed request, and in some purges another
    // before it with the statement.
    QCOMPARE(shown.size(), statementBox ? 2 : 1);
    // 19 is SQLITE_CONSTRAINT, the code SQLite reports when a trigger raises ABORT.
    QCOMPARE(shown.last(), QString("Error: 19 Failed to process the user request."));
    QCOMPARE(w.env.boxes.last().icon, MsgIcon::Critical);
    if (statementBox) {
        QVERIFY2(shown.first().startsWith("DELETE FROM", Qt::CaseInsensitive), qPrintable(shown.first()));
        // The boxes are then question, statement and error, so the statement is the last but one:
        // index 1 of 3.
        QCOMPARE(w.env.boxes[w.env.boxes.size() - 2].icon, MsgIcon::None);
    }
    QVERIFY(w.env.notices.isEmpty());
    QVERIFY(!gcnDB.InTransaction());
    QVERIFY(Snapshot(w) == unchanged);
}

// A purge may remove a file only if its name is a plain one inside the data folder and no
// remaining row names it. The column removed speaks of 00000004.tif and is read just for the rows
// without a victim.
void RecycleBinTest::purgeRemovesOnlyUnclaimedPlainFiles_data()
{
    QTest::addColumn<QString>("fileName");  // the purged document's FileName
    QTest::addColumn<QString>("claimedBy"); // a row still naming the file, or empty
    QTest::addColumn<QString>("victim");    // a file that must survive, relative to the app folder
    QTest::addColumn<bool>("removed");

    QTest::newRow("plain name") << "00000004.tif" << "" << "" << true;
    QTest::newRow("a live document names it too") << "00000004.tif" << "document" << "" << false;
    QTest::newRow("a held item names it too") << "00000004.tif" << "onhold" << "" << false;
    // Names are compared without regard to case here, so 00000004.TIF in another row protects
    // 00000004.tif.
    QTest::newRow("a live document names it in other case") << "00000004.tif" << "document in capitals" << ""
                                                              << false;
    QTest::newRow("a document in the bin outside the purge names it too") << "00000004.tif" << "binned document"
                                                                           << "" << false;
    // The name leads out of the data folder. The rows are purged all the same, but the file it
    // points to must survive.
    QTest::newRow("path outside the data folder") << "../outside.txt" << "" << "outside.txt" << false;
    QTest::newRow("the database itself") << "VOBIX.db" << "" << "data/VOBIX.db" << false;
    QTest::newRow("the data folder") << "." << "" << "data" << false;
    // A name without its file: the rows go without a message; the sample's file, which
    // the row no longer names, is not touched.
    QTest::newRow("file already missing") << "gone.tif" << "" << "" << false;
}

void RecycleBinTest::purgeRemovesOnlyUnclaimedPlainFiles()
{
    QFETCH(QString, fileName);
    QFETCH(QString, claimedBy);
    QFETCH(QString, victim);
    QFETCH(bool, removed);
    SampleWindow w;
    // Made for every row, though one alone points to it, so the file exists to be lost if a path
    // were followed.
    QFile outside(w.env.AppFolder() + "/outside.txt");
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.close();
    // The file name is kept in both the bin row and the live row; both are changed so that they
    // agree.
    gcnDB.Execute("UPDATE DelDoc SET FileName=" + SqlValue(fileName, SqlKind::Text) + " WHERE DocumentID='00000004'");
    gcnDB.Execute("UPDATE Document SET FileName=" + SqlValue(fileName, SqlKind::Text) + " WHERE DocumentID='00000004'");
    if (claimedBy == u"document")
        gcnDB.Execute("UPDATE Document SET FileName='00000004.tif' WHERE DocumentID='00000001'");
    if (claimedBy == u"onhold")
        gcnDB.Execute("UPDATE OnHold SET FileName='00000004.tif' WHERE SeqNum=1");
    if (claimedBy == u"document in capitals")
        gcnDB.Execute("UPDATE Document SET FileName='00000004.TIF' WHERE DocumentID='00000001'");
    // Document 1 has to be in the bin before its rows are changed, since its DelDoc row does not
    // exist until then. The notice of that step is cleared because the purge below must show
    // exactly one.
    if (claimedBy == u"binned document") {
        w.Step("delete 00000001O");
        for (const char *table : {"Document", "DelDoc"})
            gcnDB.Execute(QString("UPDATE %1 SET FileName='00000004.tif' WHERE DocumentID='00000001'").arg(table));
        w.env.notices.clear();
    }

    w.Step("delete 00000004OR");

    QCOMPARE(w.env.notices, QStringList{"Successfully deleted the selected document."});
    QCOMPARE(Column("SELECT DocumentID FROM Document WHERE DocumentID='00000004'"), QStringList{});
    // The existence checks below would mean nothing while the thread is still removing files.
    FinishDataFileRemovals();
    if (!victim.isEmpty())
        QVERIFY(QFileInfo::exists(w.env.AppFolder() + "/" + victim));
    else
        QCOMPARE(QFile::exists(w.env.DataFile("00000004.tif")), !removed);
    // The file of document 1 must outlive the purge even in the cases where its row now names
    // another file: a purge looks at the names of its own documents and does not sweep the folder.
    QVERIFY(QFile::exists(w.env.DataFile("00000001.tif")));
}

// With an immutable file the box names that one file, even if the purge covers many. With a folder
// that cannot be opened no file can go, so all of them are named.
void RecycleBinTest::purgeKeepsTheRowsOfAFileThatCannotGo_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QStringList>("staying");  // the files the box names
    QTest::newRow("purge a document") << QStringList{} << "delete 00000004OR" << "immutable file"
                                      << QStringList{"00000004.tif"};
    QTest::newRow("purge a folder of several files")
        << QStringList{"delete 000002F"} << "delete 000002FR" << "immutable file" << QStringList{"00000004.tif"};
    // As many files as the large purge that met an immutable one.
    QStringList manyDocuments;
    // 298 new documents and the four of the sample make the 302 of the row's name.
    for (int i = 0; i < 298; ++i)
        manyDocuments << QString("document 000002 Filed %1").arg(i);
    QTest::newRow("purge a folder of 302 documents")
        << manyDocuments + QStringList{"delete 000002F"} << "delete 000002FR" << "immutable file"
        << QStringList{"00000004.tif"};
    QTest::newRow("purge a document, the data folder unopenable")
        << QStringList{} << "delete 00000004OR" << "unopenable folder" << QStringList{"00000004.tif"};
    QTest::newRow("purge a folder, the data folder unopenable")
        << QStringList{"delete 000002F"} << "delete 000002FR" << "unopenable folder"
        << QStringList{"00000001.tif", "00000002.doc", "00000003.jpg", "00000004.tif"};
}

// A file that cannot be removed would stay in the data folder for good, in every backup,
// once no row named it: nothing is purged, and the box names the file. So with an immutable
// file, and with a data folder that cannot be opened to remove any.
void RecycleBinTest::purgeKeepsTheRowsOfAFileThatCannotGo()
{
    QFETCH(QStringList, before);
    QFETCH(QString, step);
    QFETCH(QString, obstacle);
    QFETCH(QStringList, staying);
    SampleWindow w;
    w.Steps(before);
    // Selected before the snapshot is taken, as Step will select the same node.
    w.Tree().SelectNode(step.section(u' ', 1));
    {
        // Lives in the inner block alone: when the block ends the obstacle is gone, and the same
        // step is tried again below. The optional lets the other cases run without it.
        std::optional<ImmutableFile> stuck;
        if (obstacle == "immutable file") {
            stuck.emplace(w.env.DataFile("00000004.tif"));
            // Without the obstacle in place the purge would succeed and the case would fail for
            // the wrong reason, so setting it is checked by itself.
            QVERIFY(stuck->set);
        }
        const Snapshot unchanged(w);
        w.env.boxes.clear();
        w.env.notices.clear();
        {
            // No new file can be opened, the data folder neither; the open database works on.
            std::optional<NoNewOpenFiles> noFolder;
            // The limit covers just the step. The snapshots before and after have to read the data
            // folder, which needs newly opened files.
            if (obstacle == "unopenable folder") {
                noFolder.emplace();
                QVERIFY(noFolder->set);
            }
            w.Step(step);
        }

        // One box besides the question: the purge stops with a single message however many files
        // are in the way.
        const QStringList shown = ShownBoxes(w.env);
        QCOMPARE(shown.size(), 1);
        const QString failed = "Error: 75 Failed to process the user request.\n";
        const QString nothingRemoved = " cannot be removed from the data folder, so nothing was removed.";
        // The fixed beginning and end are checked first, because the names are cut out by the
        // lengths of these two texts. What is left reads like "00000001.tif, 00000002.doc" and is
        // split at the commas.
        QVERIFY2(shown[0].startsWith(failed) && shown[0].endsWith(nothingRemoved), qPrintable(shown[0]));
        // Named in the order the purge found them.
        QStringList named = shown[0].mid(failed.size(), shown[0].size() - failed.size() - nothingRemoved.size()).split(", ");
        // Sorted, as the order of the names in the box is not fixed, while the expected list is in
        // name order.
        named.sort();
        QCOMPARE(named, staying);
        QCOMPARE(w.env.boxes.last().icon, MsgIcon::Critical);
        QVERIFY(w.env.notices.isEmpty());
        QVERIFY(!gcnDB.InTransaction());
        QVERIFY(Snapshot(w) == unchanged);
    }
    // Once the file can go, the rows go with it.
    w.Step(step);
    // The notices were cleared before the failed attempt, which added none, so the one here
    // belongs to the second attempt.
    QCOMPARE(w.env.notices.size(), 1);
    FinishDataFileRemovals();
    QVERIFY(!QFile::exists(w.env.DataFile("00000004.tif")));
    QCOMPARE(BrokenInvariants(w), QStringList{});
}

namespace {
// `count` documents in the sample's binned cabinet, numbered from 50000000, each with a file.
void BinDocumentsWithFiles(const TestEnvironment &env, int count)
{
    // One transaction around all inserts saves a commit for each row, which counts with thousands
    // of documents.
    Transaction filling(gcnDB);
    for (int n = 0; n < count; ++n) {
        const QString id = QString::number(50000000 + n);
        env.WriteDataFile(id + ".txt", "purged");
        // A binned document has a row in both tables with Del=1. No tree nodes are added; the
        // tests purge the cabinet above them, so the rows are found through folder 000005.
        for (const char *table : {"Document", "DelDoc"})
            gcnDB.Execute(QString("INSERT INTO %1 (DocumentID, FolderID, Name, FileName, FileType, Del) VALUES "
                                  "('%2', '000005', 'Doc %2', '%2.txt', 2, 1)")
                              .arg(table, id));
    }
    filling.Commit();
}
}

// A purge's files go on a thread after its commit: their names first, then their marks. A
// removal that follows may mark a new file under the name of one whose mark is still going:
// it must not be taken for the purged one.
void RecycleBinTest::removalAfterAPurgeKeepsItsOwnFiles()
{
    SampleWindow w;
    // Enough files in the binned cabinet that their removal, once let go, is still going
    // while the new files are marked.
    constexpr int kFiles = 3000;
    // The files hold "purged" while the later ones hold "new", so the content tells which of two
    // files of the same name survived.
    BinDocumentsWithFiles(w.env, kFiles);

    // The purge's files go in the order of a set of their names. The test goes the same way,
    // so that each new file is marked just ahead of the removal.
    QSet<QString> purged;
    // The order of a QSet depends on a hash seed chosen per process, so it cannot be written down
    // beforehand. Building the same set here gives the order at run time, and the first 200 names
    // are the ones whose marks go first.
    for (int n = 0; n < kFiles; ++n)
        purged.insert(QString::number(50000000 + n) + ".txt");
    const QStringList names = QStringList(purged.cbegin(), purged.cend()).mid(0, 200);

    // The purge's files stay marked until the test lets their removal go, however fast the
    // machine.
    std::unique_lock removalsHeld = HoldDataFileRemovals();
    // The purge commits and returns although its removals are held back. The names can still
    // vanish from the folder, which the loop below waits for; the marks stay.
    w.Step("delete 000005CR");
    QCOMPARE(w.env.notices, QStringList{"Successfully deleted the selected cabinet."});
    for (const QString &name : names) {
        // The name goes; the mark still holds the purged file.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(w.env.DataFile(name)), 60000);
        // Confirms the situation the test is about: the name is free for a new file while the old
        // file's mark still exists.
        QVERIFY(IsMarkedForRemoval(name));
        w.env.WriteDataFile(name, "new");
    }
    {
        // Each new file marked while the purge's own are going; marked and rolled back, the
        // new files come back.
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        // No Commit follows, so leaving the block undoes the marking. Being declared after the
        // transaction, the removal is destroyed before it.
        DataFileRemoval removal(transaction);
        // Let go once the new removal is set up and just before the first mark, so that the thread
        // takes away old marks while new ones are made under the same names.
        removalsHeld.unlock();
        for (const QString &name : names)
            QVERIFY(removal.Mark(name));
    }
    FinishDataFileRemovals();
    // Compares contents, not just existence: a purged file brought back under the name would hold
    // "purged" and count as lost.
    QStringList lost;
    for (const QString &name : names)
        if (FileBytes(w.env.DataFile(name)) != "new")
            lost << name;
    QCOMPARE(lost, QStringList{});
}

namespace {
// Every name of the data folder, hidden ones and folders included; the database's own aside.
QStringList DataFolderNames(const TestEnvironment &env)
{
    // DataFile("") is the data folder itself. Folders and special entries are listed too, since
    // any new name matters here. Everything that begins with the database's name is dropped,
    // because SQLite keeps its journal files beside the database under such names, and they come
    // and go with transactions.
    QStringList names = QDir(env.DataFile("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                         QDir::NoDotAndDotDot, QDir::Name);
    names.removeIf([](const QString &name) { return name.startsWith(kDatabaseFileName); });
    return names;
}

// What the data folder and the removals' marks held when the purge committed.
struct AtTheCommit {
    // Filled in by the commit hook, which gets just one pointer: env must be set before the hook
    // is installed, and the object must outlive it.
    const TestEnvironment *env = nullptr;
    bool seen = false;
    QStringList names;
    QStringList marked;
};

// SQLite calls this just before a commit takes effect. It looks at names and marks and runs no
// statement, since a commit hook must not use the connection that called it.
int LookAtTheCommit(void *watched)
{
    auto *at = static_cast<AtTheCommit *>(watched);
    // Keeps what the first commit saw; further commits during the step would otherwise overwrite
    // it after files had begun to go.
    if (!at->seen) {
        at->seen = true;
        at->names = DataFolderNames(*at->env);
        for (const QString &mark : RemovalMarks())
            at->marked << ParseRemovalMark(mark).file;
    }
    // Zero lets the commit go on; any other value would turn it into a rollback.
    return 0;
}
}

// On a file system without a journal, a power cut while a folder gains names can take names
// nobody touched: a purge of hundreds of documents gives no name to the folder that holds
// every document's file. Its marks are in a folder of their own, made at the start.
void RecycleBinTest::purgeAddsNoNameToTheDataFolder()
{
    SampleWindow w;
    constexpr int kFiles = 300;
    BinDocumentsWithFiles(w.env, kFiles);
    // A data folder of an earlier version has no marks' folder: the program's start makes it.
    QVERIFY(QDir(w.env.DataFile("")).rmdir(kRemovalMarksFolderName));
    // Stands for the program's start, which has to make the marks' folder before any purge. The
    // list of names is taken after this, so the folder counts as one that was there before.
    RepairDataFiles();
    const QStringList before = DataFolderNames(w.env);

    AtTheCommit at;
    at.env = &w.env;
    sqlite3_commit_hook(gcnDB.Handle(), LookAtTheCommit, &at);
    w.Step("delete 000005CR");
    // Taken off again before the removals finish and before the local object it points to goes out
    // of scope.
    sqlite3_commit_hook(gcnDB.Handle(), nullptr, nullptr);
    FinishDataFileRemovals();

    QCOMPARE(w.env.notices, QStringList{"Successfully deleted the selected cabinet."});
    // Without this, a hook that was not called would leave an empty list of names, and the check
    // for added names would pass without having looked.
    QVERIFY(at.seen);
    // Names at the commit less the names before the step; the difference has to be empty.
    QStringList added = at.names;
    added.removeIf([&](const QString &name) { return before.contains(name); });
    QCOMPARE(added, QStringList());
    // Every file that went was marked by the commit, and only those.
    const QStringList after = DataFolderNames(w.env);
    // Names before less names after gives the files that went. It keeps the order by name of the
    // listing, so the marked names are sorted to match.
    QStringList gone = before;
    gone.removeIf([&](const QString &name) { return after.contains(name); });
    QVERIFY(gone.size() >= kFiles);
    at.marked.sort();
    QCOMPARE(at.marked, gone);
    QCOMPARE(RemovalMarks(), QStringList());
    QCOMPARE(BrokenInvariants(w), QStringList{});
}

void RecycleBinTest::copiesAndPictures()
{
    SampleWindow w;
    // Prepares one field for each rule of copying: blanks alone, empty text, NULL, text with
    // blanks around it, a missing amount, and a name with an ampersand, which a menu or label
    // would treat specially.
    gcnDB.Execute("UPDATE Document SET Description='  ', DocRef='', Field1=NULL, Field2=' x ', DocAmt=NULL, "
                  "Name='A & B' WHERE DocumentID='00000005'");
    // The row was changed behind the window's back, so the caption is brought into line by hand.
    w.Tree().Find("00000005O")->setText(0, "A & B");
    w.Step("delete 00000005O");

    // Empty texts become Null, texts are trimmed, the lock flag is copied.
    QCOMPARE(Column("SELECT ifnull(Description,'<null>'), ifnull(DocRef,'<null>'), ifnull(Field1,'<null>'), Field2, "
                    "ifnull(DocAmt,'<null>'), DocumentLocked, FileName FROM DelDoc WHERE DocumentID='00000005'"),
             QStringList{"<null> <null> <null> x <null> 1 00000005.pdf"});
    QVERIFY(QFile::exists(w.env.DataFile("00000005.pdf")));
    // A new bin node: red picture for the deleted item, ordinary ones for the copies, no
    // lock mark although the items are locked.
    QTreeWidgetItem *document = w.Tree().Find("00000005OR");
    QVERIFY(document);
    QCOMPARE(document->text(0), QString("A & B"));
    // Icons have no equality operator; copies of one icon share its cacheKey, so equal keys mean
    // the same picture. The array deleted counts kinds from 0 and Tree() from 1: a document is 3
    // in the one and 4 in the other, a cabinet is 1 in Tree().
    QCOMPARE(document->icon(0).cacheKey(), w.main.Pictures.deleted[3].cacheKey());
    QCOMPARE(document->foreground(0).color(), KindColour::Document);
    QVERIFY(!TreeControl::HasLockMark(document));
    // The cabinet is a copy of a live ancestor, not a deleted item, and therefore shows its
    // ordinary picture.
    QTreeWidgetItem *cabinet = w.Tree().Find("000004CR");
    QCOMPARE(cabinet->icon(0).cacheKey(), w.main.Pictures.Tree(1).cacheKey());
    QVERIFY(!TreeControl::HasLockMark(cabinet));
    // The parents are checked too: the document hangs below the copy of its folder, and the
    // cabinet copy directly below the bin's root.
    QCOMPARE(TreeControl::KeyOf(document->parent()), QString("000004FR"));
    QCOMPARE(TreeControl::KeyOf(cabinet->parent()), QString("000002C"));

    // Restored, the locked document comes back with its locked picture and the mark.
    w.Step("restore 00000005OR");
    QTreeWidgetItem *live = w.Tree().Find("00000005O");
    QVERIFY(live);
    QCOMPARE(TreeControl::KeyOf(live->parent()), QString("000004F"));
    QCOMPARE(live->icon(0).cacheKey(), w.main.Pictures.TreeLock(4).cacheKey());
    QVERIFY(TreeControl::HasLockMark(live));
    QCOMPARE(live->text(0), QString("A & B"));

    // A live item without a node (filed meanwhile by the importer) gets one at the next
    // restore; an existing node keeps its caption.
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName) VALUES ('00000099','000004','Late','x')");
    // The row says "Renamed" while the node still says "Acme", so the check at the end can tell a
    // kept caption from a refreshed one.
    gcnDB.Execute("UPDATE Folder SET Name='Renamed' WHERE FolderID='000004'");
    // Restores a document of a different folder: the refresh that follows covers the whole tree,
    // not just the branch of the restored item.
    w.Step("restore 00000004OR");
    QVERIFY(w.Tree().Exists("00000099O"));
    QCOMPARE(w.Tree().Find("000004F")->text(0), QString("Acme"));
}

// The refresh after a step adds nodes for rows that have none, and leaves existing nodes alone
// even when their row has changed or gone. BrokenInvariants is not used here, because the stray
// row and the node without a row break its rules by design.
void RecycleBinTest::refreshOnlyAddsAndSkipsRowsWithoutParentNode()
{
    SampleWindow w;
    // A recycle-bin row whose folder has no row and so no node.
    gcnDB.Execute("INSERT INTO DelDoc (DocumentID, FolderID, Name, Del) VALUES ('00000077', '999999', 'Stray', 1)");
    // A node whose row has gone meanwhile.
    w.Tree().AddNode("000002C", "000077CR", "Gone", {});

    // Electricity's copy is shown already; deleting the folder itself turns its row
    // deleted, but its node keeps the picture it has and takes the new documents.
    w.Step("delete 000002F");

    // A row without a parent node must be passed over quietly and not make the whole step fail.
    QVERIFY(w.env.BoxTexts().filter("Failed").isEmpty());
    QVERIFY(!w.Tree().Exists("00000077OR"));
    QVERIFY(w.Tree().Exists("000077CR"));
    QTreeWidgetItem *folder = w.Tree().Find("000002FR");
    // The folder is now a deleted item, but its node was made when it was a copy, so it still
    // shows the ordinary folder picture. A tree filled afresh is not compared here for pictures.
    QCOMPARE(folder->icon(0).cacheKey(), w.main.Pictures.Tree(3).cacheKey());
    QStringList children;
    for (int i = 0; i < folder->childCount(); ++i)
        children << TreeControl::KeyOf(folder->child(i));
    children.sort();
    QCOMPARE(children, (QStringList{"00000001OR", "00000002OR", "00000003OR", "00000004OR"}));
    // This node is new, so it gets the picture of a deleted item at once, unlike its folder.
    QCOMPARE(w.Tree().Find("00000001OR")->icon(0).cacheKey(), w.main.Pictures.deleted[3].cacheKey());
}

// Picks steps at random from what the tree offers at that moment and checks all rules after each
// one, to reach sequences that nobody wrote down as a scenario.
void RecycleBinTest::randomSequenceKeepsTheInvariants()
{
    // The seed is printed in any case, so a failing run can be repeated: the same seed draws the
    // same numbers and so the same steps.
    const quint32 seed = qEnvironmentVariableIsSet("RECYCLE_SEED") ? qEnvironmentVariableIntValue("RECYCLE_SEED")
                                                                   : QRandomGenerator::global()->generate();
    qInfo("random sequence seed %u (replay with RECYCLE_SEED=%u)", seed, seed);
    QRandomGenerator random(seed);
    SampleWindow w;
    QMap<QString, int> kinds;
    // One of these is picked when a failure is injected, whether or not the step runs such a
    // statement; a step it does not touch simply succeeds.
    const char *const failures[] = {"BEFORE UPDATE OF Del ON Folder", "BEFORE INSERT ON DelDoc",
                                    "BEFORE DELETE ON DelFol", "BEFORE DELETE ON Document",
                                    "BEFORE UPDATE OF Del ON Drawer", "BEFORE DELETE ON DelCab"};
    for (int i = 0; i < 60; ++i) {
        QStringList live, binned;
        // Nodes of the holding area and the bin's root, which belong to the program and are not
        // ordinary items to delete.
        const QStringList system{"000001C", "000002C", "000001D", "000001F"};
        for (const QString &key : KeysOf(w.Tree())) {
            // Ancestor copies in the bin also end in R, but they are not deleted items and cannot
            // be restored or purged by themselves, so IsDeletedItem sorts them out.
            if (key.endsWith(u'R') && IsDeletedItem(key))
                binned << key;
            else if (!key.endsWith(u'R') && !key.endsWith(u'H') && !system.contains(key))
                live << key;
        }
        QString step;
        // Of ten values, 0 to 3 delete a live item, 4 to 6 restore, 7 and 8 purge, and 9 makes a
        // new item. If the list for a choice is empty, the next branch that fits takes over: 2
        // without live items restores if the bin has something.
        const int choice = random.bounded(10);
        if (choice < 4 && !live.isEmpty()) {
            step = "delete " + live[random.bounded(live.size())];
        } else if (choice < 7 && !binned.isEmpty()) {
            step = "restore " + binned[random.bounded(binned.size())];
        } else if (choice < 9 && !binned.isEmpty()) {
            step = "delete " + binned[random.bounded(binned.size())];
        } else {
            // A new live item named like a recycled one under the same live parent.
            const QStringList bin = Column(
                "SELECT 'drawer '||b.CabinetID||' '||ifnull(b.Name,'x') FROM DelDra b JOIN Cabinet c ON "
                "c.CabinetID=b.CabinetID AND c.Del=0 UNION ALL SELECT 'folder '||b.DrawerID||' '||ifnull(b.Name,'x') "
                "FROM DelFol b JOIN Drawer d ON d.DrawerID=b.DrawerID AND d.Del=0 UNION ALL SELECT 'cabinet '||"
                "ifnull(Name,'x') FROM DelCab");
            // The query builds texts in the form Step reads, such as "drawer 000003 Medical". The
            // new item takes the name of a recycled one, so that a later restore of that one meets
            // a duplicate and must be refused.
            step = bin.isEmpty() ? "cabinet New" : bin[random.bounded(bin.size())];
        }
        if (step.isEmpty())
            continue;
        // About one step in eight. The steps that make items are left out, because they write
        // their rows directly and are not program steps with a rollback to test. The number is
        // drawn first, so it is used up whatever the step is.
        const bool inject = random.bounded(8) == 0 && !step.startsWith("cabinet") && !step.startsWith("drawer") &&
                            !step.startsWith("folder");
        if (inject)
            gcnDB.Execute(QString("CREATE TRIGGER Injected %1 BEGIN SELECT RAISE(ABORT, 'injected'); END")
                              .arg(failures[random.bounded(int(std::size(failures)))]));
        const QStringList rowsBefore = Everything();
        w.env.boxes.clear();
        w.Step(step);
        // Counts by kind for the summary at the end. "delete" with a key ending in R is listed as
        // a purge, as in "delete (purge)".
        ++kinds[step.section(u' ', 0, 0) + (step.endsWith(u'R') && step.startsWith("delete") ? " (purge)" : "") +
                (inject ? " (failure injected)" : "")];
        if (inject) {
            // Dropped before the rules are checked and before the next step, which must run
            // without it.
            gcnDB.Execute("DROP TRIGGER Injected");
            // The box tells whether the trigger really met a statement of the step. If not, the
            // step went through and the rows are allowed to differ.
            const bool failed = w.env.BoxTexts().join(u'|').contains("Failed to process");
            if (failed)
                QVERIFY2(Everything() == rowsBefore, qPrintable(QString("seed %1 step %2: %3").arg(seed).arg(i).arg(step)));
        }
        // Checked after every step, be it done, refused or failed. The message carries seed, step
        // number and step, which is what is needed to repeat the run.
        const QStringList broken = BrokenInvariants(w);
        QVERIFY2(broken.isEmpty(),
                 qPrintable(QString("seed %1 step %2 (%3): %4").arg(seed).arg(i).arg(step, broken.join("; "))));
    }
    QStringList summary;
    for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind)
        summary << QString("%1 %2").arg(kind.key()).arg(kind.value());
    // Shows what the run covered, since a random run may by chance contain few purges or injected
    // failures.
    qInfo("steps: %s", qPrintable(summary.join(", ")));
}

// The widgets need a full QApplication, which this macro creates. The .moc file is included
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(RecycleBinTest)
#include "tst_recyclebin.moc"
