// The transfer's plain functions through the real database and data folder: the checks of
// a request, the one statement of a move, the filing of a held scan, and moving a node
// with its branch in a tree.
#include "support/DatabaseRows.h"
#include "support/ImageFixtures.h"
#include "support/TestEnvironment.h"

#include "core/datafolder/DataFileReplacement.h"
#include "core/Database.h"
#include "core/ReportedError.h"
#include "intake/DialogTree.h"
#include "platform/DbError.h"
#include "platform/ImageFiles.h"
#include "platform/Transaction.h"
#include "platform/TreeControl.h"
#include "transfer/TransferRules.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <sqlcipher/sqlite3.h>

#include <functional>

namespace {
// Leaves hidden files out and sorts by name, so two listings compare as plain lists. Names alone
// are compared; a test that cares about content reads the bytes itself.
QStringList DataFiles(const TestEnvironment &env) { return QDir(env.DataFile("")).entryList(QDir::Files, QDir::Name); }

// Every row of the three tables a move may write, one text per row.
QStringList Hierarchy()
{
    QStringList rows;
    // The first pair is spelled out to fix the element type for the braces after it. Each query
    // sorts by the row's own key, not by its parent, so a moved row keeps its place and two
    // snapshots can be compared as lists.
    for (const auto &[table, sql] : {std::pair{"Drawer", "SELECT DrawerID, CabinetID, Name, Del FROM Drawer ORDER BY DrawerID"},
                                     {"Folder", "SELECT FolderID, DrawerID, Name, Del FROM Folder ORDER BY FolderID"},
                                     {"Document", "SELECT DocumentID, FolderID, Name, FileName, Del FROM Document "
                                                  "ORDER BY DocumentID"}}) {
        Recordset rst;
        rst.Open(QString::fromLatin1(sql), gcnDB);
        for (; !rst.Eof(); rst.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rst.FieldCount(); ++i)
                fields << rst.Field(i).toString();
            // A drawer reads "Drawer:000002|000004|Bills|0": table and key up to the first bar,
            // then the parent, the rest and the Del flag. The tests of a move rely on this layout.
            rows << QString::fromLatin1(table) + u':' + fields.join(u'|');
        }
    }
    return rows;
}

// Every file of the data folder, hidden ones too: what a filing leaves behind.
QStringList AllDataFiles(const TestEnvironment &env)
{
    return QDir(env.DataFile("")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Runs `step` once, as soon as `connection` has run the statement `sql` to its end: what
// another program does at that very moment.
class AfterStatement {
public:
    // Hangs itself on the connection as its trace callback. SQLite keeps one such callback per
    // connection, so a second object on the same connection would replace the first.
    AfterStatement(Connection &connection, const QByteArray &sql, std::function<void()> step)
        : handle_(connection.Handle()), sql_(sql), step_(std::move(step))
    {
        // The profile event comes when a statement has finished, not when it starts, so its result
        // has been read by the time the step runs.
        sqlite3_trace_v2(handle_, SQLITE_TRACE_PROFILE, &AfterStatement::Traced, this);
    }
    // gcnDB outlives this object; without taking the trace off, the next statement would call back
    // into a destroyed object.
    ~AfterStatement() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    // SQLite holds the address of this very object, and a copy's destructor would end the trace of
    // the original, so copying is ruled out.
    AfterStatement(const AfterStatement &) = delete;
    AfterStatement &operator=(const AfterStatement &) = delete;

    // Lets a test prove that its step took place. If the awaited statement were worded
    // differently, the step would silently not run and the test would show nothing.
    bool Ran() const { return ran_; }

private:
    static int Traced(unsigned, void *self, void *statement, void *)
    {
        auto *after = static_cast<AfterStatement *>(self);
        // The text is compared byte for byte with the statement as it was prepared, capitals and
        // spaces included.
        if (!after->ran_ && after->sql_ == sqlite3_sql(static_cast<sqlite3_stmt *>(statement))) {
            // Set before the step, so that the same statement finishing again, even during the
            // step, does not start it a second time.
            after->ran_ = true;
            after->step_();
        }
        return 0;
    }

    sqlite3 *handle_;
    QByteArray sql_;
    std::function<void()> step_;
    bool ran_ = false;
};

// The sample filing in two dialog trees filled from the database, as the transfer dialog
// shows it without a main window: every locked item locked.
struct Trees {
    // The extra rows go in after the sample and before the trees are filled, so both trees show
    // them.
    explicit Trees(const QStringList &extraRows = {})
    {
        env.LoadSampleFiling();
        for (const QString &sql : extraRows)
            gcnDB.Execute(sql);
        DialogTree(&source).Fill();
        DialogTree(&target).Fill();
    }
    // Declared before the trees, so it is built before them and destroyed after them.
    TestEnvironment env;
    TreeControl source;
    TreeControl target;
};
}

// Qt Test runs the private slots as tests; one ending in _data supplies the rows that its namesake
// fetches. Every test sets up its own TestEnvironment, so none depends on what another has
// written.
class TransferRulesTest : public QObject {
    Q_OBJECT
private slots:
    void checksInOrder_data();
    void checksInOrder();
    void routingTakesOnlyHeldScans_data();
    void routingTakesOnlyHeldScans();
    void moveWritesOneParentColumn_data();
    void moveWritesOneParentColumn();
    void refusedMoveLeavesAllAsItWas();
    void filingMakesTheHeldScanADocument();
    void filingOfAGoneHeldRowDoesNothing();
    void filingKeepsAPageBeingAdded();
    void scanFiledMeanwhileByAnotherProgramIsPassedOver();
    void failedFilingLeavesNothingBehind_data();
    void failedFilingLeavesNothingBehind();
    void nodeMovesWithItsBranch();
};

// A key ends in the kind of its item: C cabinet, D drawer, F folder, O document. An empty sentence
// means that the move is allowed. Several rows break more than one rule at once, and the sentence
// they expect fixes which check comes first.
void TransferRulesTest::checksInOrder_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("sentence");
    // The endings name the one kind of parent that each source accepts: a drawer goes into a
    // cabinet, a folder into a drawer, a document into a folder.
    const QString cabinet = ". Please select a cabinet.", drawer = ". Please select a drawer.",
                  folder = ". Please select a folder.";
    QTest::newRow("nothing selected") << "" << "" << "Please select a drawer,folder, or document to be tranferred.";
    QTest::newRow("no destination") << "000002D" << "" << "Please select a cabinet,drawer or folder to be tranferred into.";
    QTest::newRow("cabinet") << "000003C" << "000006C" << "Source item cannot be a cabinet. Please try again.";
    // Cabinet 000004 is locked as well, as the locked destination row below shows, so this fixes
    // the kind of the source as the earlier check.
    QTest::newRow("locked cabinet is a cabinet") << "000004C" << "000003C"
                                                 << "Source item cannot be a cabinet. Please try again.";
    QTest::newRow("locked source") << "000003F" << "000003D" << "Cannot transfer since source item is locked.";
    QTest::newRow("source in a locked cabinet") << "000004F" << "000006D" << "Cannot transfer since source item is locked.";
    QTest::newRow("locked destination") << "000002D" << "000004C" << "Cannot transfer since destination item is locked.";
    QTest::newRow("locked document is locked, not a document")
        << "000002F" << "00000005O" << "Cannot transfer since destination item is locked.";
    QTest::newRow("drawer to drawer") << "000002D" << "000003D" << "Cannot transfer to a drawer" + cabinet;
    QTest::newRow("drawer to folder") << "000002D" << "000006F" << "Cannot transfer to a folder" + cabinet;
    QTest::newRow("drawer to document") << "000002D" << "00000001O" << "Cannot transfer to a document" + cabinet;
    QTest::newRow("folder to cabinet") << "000002F" << "000003C" << "Cannot transfer to a cabinet" + drawer;
    QTest::newRow("folder to folder") << "000002F" << "000006F" << "Cannot transfer to a folder" + drawer;
    QTest::newRow("folder to document") << "000002F" << "00000001O" << "Cannot transfer to a document" + drawer;
    QTest::newRow("document to cabinet") << "00000001O" << "000003C" << "Cannot transfer to a cabinet" + folder;
    QTest::newRow("document to drawer") << "00000001O" << "000003D" << "Cannot transfer to a drawer" + folder;
    QTest::newRow("document to document") << "00000001O" << "00000002O" << "Cannot transfer to a document" + folder;
    // The drawer's own name is already in its cabinet, so this row also puts the check for the
    // same parent ahead of the one for duplicates.
    QTest::newRow("same cabinet") << "000002D" << "000003C" << "Cannot transfer to the same cabinet. Please try again.";
    QTest::newRow("same drawer") << "000002F" << "000002D" << "Cannot transfer to the same drawer. Please try again.";
    QTest::newRow("same folder") << "00000001O" << "000002F" << "Cannot transfer to the same folder. Please try again.";
    QTest::newRow("live namesake with &") << "000007D" << "000003C"
                                          << "Cannot transfer since the transfer will cause a duplicate entry.";
    // Drawer 000009 is called MEDICAL and the target cabinet already has Medical: names that
    // differ in case alone count as the same.
    QTest::newRow("namesake in another case") << "000009D" << "000003C"
                                              << "Cannot transfer since the transfer will cause a duplicate entry.";
    // The target cabinet's Old Stuff, drawer 000010, has Del 1. A deleted namesake does not stand
    // in the way of drawer 000008.
    QTest::newRow("namesake only in the recycle bin") << "000008D" << "000003C" << "";
    QTest::newRow("drawer to another cabinet") << "000002D" << "000006C" << "";
    QTest::newRow("folder to another drawer") << "000002F" << "000006D" << "";
    QTest::newRow("document to another folder") << "00000001O" << "000006F" << "";
}

void TransferRulesTest::checksInOrder()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, sentence);
    // Office (unlocked) with drawers named like Home's, one of Home's drawers deleted, and
    // an empty folder Gas in Medical.
    Trees trees({"INSERT INTO Cabinet (CabinetID, Name, CabinetLocked, Del) VALUES ('000006', 'Office', 0, 0)",
                 "INSERT INTO Drawer (CabinetID, DrawerID, Name, Del) VALUES ('000003', '000006', 'Tax & Rates', 0),"
                 " ('000006', '000007', 'Tax & Rates', 0), ('000003', '000010', 'Old Stuff', 1),"
                 " ('000006', '000008', 'Old Stuff', 0), ('000006', '000009', 'MEDICAL', 0)",
                 "INSERT INTO Folder (DrawerID, FolderID, Name, Del) VALUES ('000003', '000006', 'Gas', 0)"});
    // Asking for the refusal must not write, whether the answer is a sentence or empty, so the
    // rows are compared around the call.
    const QStringList before = Hierarchy();
    QCOMPARE(TransferRefusal(trees.source.Find(source), trees.target.Find(target), false), sentence);
    QCOMPARE(Hierarchy(), before);
}

// With the last argument of TransferRefusal true, the source must be a held scan. The first and
// the fifth row show that the checks on a cabinet as source and on the kind of destination still
// answer with their usual sentences.
void TransferRulesTest::routingTakesOnlyHeldScans_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("sentence");
    const QString notHeld = "Only a scan waiting to be filed can be routed. Please select one in the holding folder.";
    QTest::newRow("holding cabinet") << "000001C" << "000002F" << "Source item cannot be a cabinet. Please try again.";
    QTest::newRow("holding drawer") << "000001D" << "000003C" << notHeld;
    QTest::newRow("holding folder") << "000001F" << "000003D" << notHeld;
    // This document lies in the same folder as the held scan, so its place in the tree is not
    // enough to make it one.
    QTest::newRow("document filed in the holding folder") << "00000009O" << "000002F" << notHeld;
    QTest::newRow("held scan into a drawer") << "2O" << "000002D" << "Cannot transfer to a drawer. Please select a folder.";
    QTest::newRow("held scan into a folder") << "2O" << "000002F" << "";
}

void TransferRulesTest::routingTakesOnlyHeldScans()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, sentence);
    Trees trees;
    // The holding area as the routing shows it: a document once filed in the holding
    // folder beside the held scan of SeqNum 2.
    trees.source.clear();
    trees.source.ClearNodes();
    // The first argument is the parent's key, so parents are added before their children.
    trees.source.AddNode("", "000001C", "ONHOLD", QIcon());
    trees.source.AddNode("000001C", "000001D", "Scanned Items", QIcon());
    trees.source.AddNode("000001D", "000001F", "Waiting to be Filed", QIcon());
    trees.source.AddNode("000001F", "00000009O", "Filed here", QIcon());
    // The key is the SeqNum followed by O, with none of the padding of a document's key. The node
    // data is what sets this node apart from 00000009O beside it.
    TreeControl::SetNodeData(trees.source.AddNode("000001F", "2O", "Unknown2", QIcon()), kHeldItemNode);
    QCOMPARE(TransferRefusal(trees.source.Find(source), trees.target.Find(target), true), sentence);
}

// changedRow is the whole row as Hierarchy() gives it after the move, with the parent in its
// second field. The destinations lie in the locked cabinet on purpose: MoveItem does not repeat
// the checks of TransferRefusal, so a caller has to ask that first.
void TransferRulesTest::moveWritesOneParentColumn_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("changedRow");
    QTest::addColumn<QString>("notice");
    QTest::newRow("drawer") << "000002D" << "000004C" << "Drawer:000002|000004|Bills|0"
                            << "Successfully transferred a drawer to a cabinet.";
    QTest::newRow("folder") << "000002F" << "000004D" << "Folder:000002|000004|Electricity|0"
                            << "Successfully transferred a folder to a drawer.";
    QTest::newRow("document") << "00000002O" << "000004F" << "Document:00000002|000004|Contract|00000002.doc|0"
                              << "Successfully transferred a document to a folder.";
}

void TransferRulesTest::moveWritesOneParentColumn()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, changedRow);
    QFETCH(QString, notice);
    TestEnvironment env;
    env.LoadSampleFiling();
    const QStringList before = Hierarchy();
    const QStringList files = DataFiles(env);
    QCOMPARE(MoveItem(source, target), notice);
    QStringList after = Hierarchy();
    QVERIFY(after.contains(changedRow));
    QCOMPARE(after.size(), before.size());
    after.removeOne(changedRow);
    // The text before the first bar, such as "Drawer:000002", identifies the row whatever its
    // parent is. It is dropped here and its new form was dropped from the other list, so what
    // remains must be equal row for row.
    QStringList unchanged = before;
    // The one row that changed, as it was.
    for (const QString &row : before)
        if (row.section(u'|', 0, 0) == changedRow.section(u'|', 0, 0))
            unchanged.removeOne(row);
    QCOMPARE(after, unchanged);
    // Moving a document changes its row alone; its file keeps its name and place.
    QCOMPARE(DataFiles(env), files);
    QVERIFY(!gcnDB.InTransaction());
}

void TransferRulesTest::refusedMoveLeavesAllAsItWas()
{
    TestEnvironment env;
    env.LoadSampleFiling();
    // The trigger makes SQLite itself refuse the update, so the failure arises inside the running
    // move. It stands on Drawer alone, which lets the folder's move at the end go through.
    gcnDB.Execute("CREATE TRIGGER refuse BEFORE UPDATE ON Drawer BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QStringList before = Hierarchy();
    QVERIFY_THROWS_EXCEPTION(DbError, MoveItem("000002D", "000004C"));
    QCOMPARE(Hierarchy(), before);
    QVERIFY(!gcnDB.InTransaction());
    // The next change commits normally.
    QCOMPARE(MoveItem("000002F", "000003D"), QString("Successfully transferred a folder to a drawer."));
    // Read back from the table, because the notice alone would not show that the row was written.
    QCOMPARE(FirstValue("SELECT DrawerID FROM Folder WHERE FolderID='000002'"), QString("000003"));
}

void TransferRulesTest::filingMakesTheHeldScanADocument()
{
    TestEnvironment env;
    env.LoadSampleFiling();
    // The doubled quote is SQL for a single one, so the name is Bill & Co's. The size of 1234 is
    // deliberately not that of the file, to show which of the two the document gets.
    gcnDB.Execute("UPDATE OnHold SET Name='Bill & Co''s', FileSize=1234, FileType=1 WHERE SeqNum=2");
    // Both files are read now, since filing takes them away from their held names.
    const QByteArray jpg = FileBytes(env.DataFile("z2.jpg"));
    const QByteArray tif = FileBytes(env.DataFile("z1.tif"));
    QVERIFY(!jpg.isEmpty() && !tif.isEmpty());

    const std::optional<FiledDocument> first = FileHeldDocument(2, "000002");
    QVERIFY(first);
    // The sample's documents end at 00000005, so the next number is 6, padded to eight digits.
    QCOMPARE(first->documentId, QString("00000006"));
    QCOMPARE(first->name, QString("Bill & Co's"));
    // The size is the file's own: a held row's size may have stopped at a scan's first page.
    QCOMPARE(Row("SELECT FolderID, Name, FileName, FileType, FileSize, DocDate, DocumentLocked, Del FROM Document "
                 "WHERE DocumentID='00000006'"),
             (QVariantList{"000002", "Bill & Co's", "00000006.tif", 1, jpg.size(),
                           QDate::currentDate(), 0, 0}));
    QCOMPARE(FirstValue("SELECT count(*) FROM OnHold WHERE SeqNum=2").toInt(), 0);
    // The held file was a .jpg and is now named .tif, yet its bytes are the same: filing renames
    // the scan and does not convert it.
    QCOMPARE(FileBytes(env.DataFile("00000006.tif")), jpg);
    QVERIFY(!QFile::exists(env.DataFile("z2.jpg")));

    // The next one takes the next number.
    const std::optional<FiledDocument> second = FileHeldDocument(1, "000003");
    QVERIFY(second);
    QCOMPARE(second->documentId, QString("00000007"));
    QCOMPARE(FileBytes(env.DataFile("00000007.tif")), tif);
    QVERIFY(!QFile::exists(env.DataFile("z1.tif")));
    QCOMPARE(FirstValue("SELECT count(*) FROM OnHold").toInt(), 0);
    QVERIFY(!gcnDB.InTransaction());
}

void TransferRulesTest::filingOfAGoneHeldRowDoesNothing()
{
    TestEnvironment env;
    env.LoadSampleFiling();
    const QStringList before = Hierarchy();
    const QStringList files = DataFiles(env);
    // No held row has SeqNum 7. That gives an empty result and no exception, unlike a row that is
    // there but cannot be filed.
    QVERIFY(!FileHeldDocument(7, "000002"));
    QCOMPARE(Hierarchy(), before);
    QCOMPARE(DataFiles(env), files);
    QVERIFY(!gcnDB.InTransaction());
}

// The scanning program, on its own connection, adds a page to the held scan after the filing
// took the file and while the filing waits for the write lock. Filed then, the scan would
// lose its page with the held item: nothing is filed, and filed again it has its page.
void TransferRulesTest::filingKeepsAPageBeingAdded()
{
    TestEnvironment env;
    env.LoadSampleFiling();
    const QString held = env.DataFile("z1.tif");
    Connection scanning;
    ConnectDatabase(scanning);
    // Keeps the write lock with the scanning side, so that the filing started below has to wait
    // for it.
    scanning.BeginTrans();
    QByteArray twoPages;
    bool pageAdded = false;
    // A timer fires only when this thread handles events, and nothing but the filing does so
    // before pageAdded is checked. The step therefore runs inside the filing's own wait for the
    // lock.
    QTimer::singleShot(50, [&] {
        // Gives up the lock first: the step opens its own transaction on this same connection
        // further down.
        scanning.RollbackTrans();
        DataFileReplacement withPage(DataFileVersion("z1.tif"));
        QImage page(40, 30, QImage::Format_RGB32);
        page.fill(Qt::darkCyan);
        WriteImageFile(withPage.Path(), {page, page}, "tiff", {});
        // The new file is written and synced before the transaction begins, so the lock is held
        // just for putting it in place and updating the row.
        const qint64 size = withPage.Synced();
        Transaction transaction(scanning, Transaction::Durability::Durable);
        withPage.PutInPlace(transaction);
        scanning.Execute(QStringLiteral("UPDATE OnHold SET FileSize=%1 WHERE SeqNum=1").arg(size));
        transaction.Commit();
        twoPages = FileBytes(held);
        pageAdded = true;
    });
    const QStringList before = Hierarchy();

    // The held file is no longer the one the filing took, so the filing must fail as a whole and
    // not file the one-page scan.
    QVERIFY_THROWS_EXCEPTION(DbError, FileHeldDocument(1, "000002"));
    QVERIFY(pageAdded);
    QCOMPARE(Hierarchy(), before);
    QVERIFY(!gcnDB.InTransaction());

    // The failed attempt must leave the newer file under the held name, not put back the older one
    // it had taken.
    QCOMPARE(FileBytes(held), twoPages);
    const std::optional<FiledDocument> filed = FileHeldDocument(1, "000002");
    QVERIFY(filed);
    QCOMPARE(FileBytes(env.DataFile(filed->documentId + ".tif")), twoPages);
    QVERIFY(!QFile::exists(held));
    // Names that begin with a dot are hidden, so without QDir::Hidden a leftover working file
    // would not be listed.
    QCOMPARE(QDir(env.DataFile("")).entryList({".vobix-*"}, QDir::Files | QDir::Hidden), QStringList{});
}

// Another Vobix files the same held scan just after this one read the held file's name:
// its document row is in, the held row and the held file are gone before this one takes
// the file. The scan is filed already, once: nothing more is written, nothing reported.
void TransferRulesTest::scanFiledMeanwhileByAnotherProgramIsPassedOver()
{
    TestEnvironment env;
    env.LoadSampleFiling();
    const QByteArray held = FileBytes(env.DataFile("z2.jpg"));
    // Hidden files are included, so that a working file left behind by the abandoned filing would
    // show up.
    QStringList files = AllDataFiles(env);
    Connection other;
    ConnectDatabase(other);
    // Uses its own connection, as another program would. The trace watches gcnDB alone, so these
    // statements do not set it off again.
    const auto otherFiling = [&] {
        Transaction transaction(other, Transaction::Durability::Durable);
        other.Execute(QStringLiteral("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) "
                                     "VALUES ('00000006', '000003', 'Filed there', '00000006.tif', 0, %1, 0)")
                          .arg(held.size()));
        other.Execute("DELETE FROM OnHold WHERE SeqNum=2");
        transaction.Commit();
        // Done after the commit, so the document's row is visible before its file has its final
        // name. A failing QVERIFY here leaves just the lambda, not the test.
        QVERIFY(QFile::rename(env.DataFile("z2.jpg"), env.DataFile("00000006.tif")));
    };
    // The text must match the filing's own query exactly, down to the capital in Where; the check
    // of Ran() below fails if the two drift apart.
    const AfterStatement nameRead(gcnDB, "SELECT FileName FROM OnHold Where SeqNum=2", otherFiling);

    // Caught here so that a failure reports the error's number and description.
    try {
        QVERIFY(!FileHeldDocument(2, "000002"));
    } catch (const DbError &error) {
        QFAIL(qPrintable(QStringLiteral("DbError %1 %2").arg(error.number).arg(error.description)));
    }
    QVERIFY(nameRead.Ran());
    QVERIFY(env.boxes.isEmpty());
    QVERIFY(!gcnDB.InTransaction());
    // One new document, in folder 000003: the other program's. A second filing by this one would
    // have added a row in folder 000002.
    QCOMPARE(Row("SELECT count(*), min(DocumentID), min(FolderID) FROM Document WHERE DocumentID > '00000005'"),
             (QVariantList{1, "00000006", "000003"}));
    // The expected listing is the old one with the held name exchanged for the document's, sorted
    // again because AllDataFiles() sorts by name.
    files.removeOne("z2.jpg");
    files << "00000006.tif";
    files.sort();
    QCOMPARE(AllDataFiles(env), files);
    QCOMPARE(FileBytes(env.DataFile("00000006.tif")), held);
}

// Each setup makes the filing fail for a different reason. The reported column tells the two kinds
// of failure apart: true where the user has already seen a message box, false where a DbError goes
// to the caller with no box shown.
void TransferRulesTest::failedFilingLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("reported");
    QTest::newRow("insert refused") << "CREATE TRIGGER refuse BEFORE INSERT ON Document BEGIN SELECT RAISE(ABORT, 'no'); END"
                                    << false;
    // The document's row and the removal of the held one belong together: if the held row cannot
    // go, no document may stay, or the scan would exist twice.
    QTest::newRow("delete refused") << "CREATE TRIGGER refuse BEFORE DELETE ON OnHold BEGIN SELECT RAISE(ABORT, 'no'); END"
                                    << false;
    QTest::newRow("held file missing") << "UPDATE OnHold SET FileName='z9.jpg' WHERE SeqNum=2" << false;
    // The name climbs out of the data folder to another file, so the filing must refuse it and not
    // move that file in as a document.
    QTest::newRow("held name outside the data folder") << "UPDATE OnHold SET FileName='../VOBIX.db' WHERE SeqNum=2"
                                                       << false;
    // All eight digits are used up, so there is no number after this one.
    QTest::newRow("no new number") << "INSERT INTO Document (DocumentID, FolderID, Name) VALUES ('99999999', '000002', 'x')"
                                   << true;
}

void TransferRulesTest::failedFilingLeavesNothingBehind()
{
    QFETCH(QString, setup);
    QFETCH(bool, reported);
    TestEnvironment env;
    env.LoadSampleFiling();
    // Runs before the snapshots are taken, so the rows it changes count as the state to be kept.
    gcnDB.Execute(setup);
    const QStringList before = Hierarchy();
    const QVariantList held = Row("SELECT * FROM OnHold WHERE SeqNum=2");
    const QStringList files = DataFiles(env);
    if (reported) {
        QVERIFY_THROWS_EXCEPTION(ReportedError, FileHeldDocument(2, "000002"));
        QCOMPARE(env.BoxTexts(), QStringList{"Failed to create new document."});
    } else {
        QVERIFY_THROWS_EXCEPTION(DbError, FileHeldDocument(2, "000002"));
        QVERIFY(env.boxes.isEmpty());
    }
    QCOMPARE(Hierarchy(), before);
    QCOMPARE(Row("SELECT * FROM OnHold WHERE SeqNum=2"), held);
    QCOMPARE(DataFiles(env), files);
    QVERIFY(!gcnDB.InTransaction());
}

void TransferRulesTest::nodeMovesWithItsBranch()
{
    TestEnvironment env;
    env.LoadSampleFiling();
    TreeControl tree;
    DialogTree(&tree).Fill();
    QTreeWidgetItem *bills = tree.Find("000002D");
    QTreeWidgetItem *water = tree.Find("000003F");
    const QIcon waterPicture = water->icon(0);
    const QBrush colour = water->foreground(0);
    // An arbitrary value, put on a node below the one that moves, to show that node data travels
    // with the branch.
    TreeControl::SetNodeData(water, 7);
    tree.SelectNode("000002D");

    QVERIFY(tree.MoveNode("000002D", "000004C"));
    QCOMPARE(bills->parent(), tree.Find("000004C"));
    // The same item, not a new one with the same key, so pointers held by callers stay valid
    // across a move.
    QCOMPARE(tree.Find("000002D"), bills);
    // In caption order among the new siblings.
    QCOMPARE(tree.Find("000004C")->child(0), bills);
    QCOMPARE(tree.Find("000004C")->child(1), tree.Find("000004D"));
    // The branch came along, every node still found by its key, as it was.
    QCOMPARE(water->parent(), bills);
    QCOMPARE(tree.Find("000003F"), water);
    // Two levels up, from the document through its folder to the drawer: the inner structure of
    // the branch is kept.
    QCOMPARE(tree.Find("00000001O")->parent()->parent(), bills);
    QVERIFY(TreeControl::HasLockMark(water));
    // QIcon has no equality operator; equal cache keys mean that it is still the same picture.
    QCOMPARE(water->icon(0).cacheKey(), waterPicture.cacheKey());
    QCOMPARE(water->foreground(0), colour);
    QCOMPARE(TreeControl::NodeData(water).toInt(), 7);
    QCOMPARE(tree.SelectedKey(), QString("000002D"));
    // Neither lost nor doubled: taking the branch out and putting it in again leaves the count as
    // it was.
    QCOMPARE(tree.NodeCount(), 12);

    // Refused: a missing node, a missing parent, a node into its own branch.
    QVERIFY(!tree.MoveNode("000099D", "000003C"));
    QVERIFY(!tree.MoveNode("000002D", "000099C"));
    // Folder 000002 lies inside drawer 000002; hanging the drawer below it would cut the whole
    // branch off from the tree.
    QVERIFY(!tree.MoveNode("000002D", "000002F"));
    QCOMPARE(bills->parent(), tree.Find("000004C"));
    // And back.
    QVERIFY(tree.MoveNode("000002D", "000003C"));
    QCOMPARE(bills->parent(), tree.Find("000003C"));
}

// The tests create tree widgets, which need the application object that this main sets up. The
// .moc file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TransferRulesTest)
#include "tst_transferrules.moc"
