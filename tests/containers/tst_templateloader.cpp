/*
 * Runs LoadTemplate on small template files and checks what it leaves in the database, the browse
 * tree and the message boxes. A test creates a TestEnvironment first, then a tree, writes a
 * template into the application folder and loads it. UserRows reads the stored items back as plain
 * lines, and where nodes are counted the tree must have gained one for each line. The tests share
 * the global connection gcnDB, and their expected IDs count from the same start each time, so they
 * rely on fresh data per environment. WritesWatch hooks into SQLite to see commits and row writes
 * as they happen.
 */
#include "support/TestEnvironment.h"

#include "containers/TemplateLoader.h"
#include "core/Database.h"
#include "platform/TreeControl.h"

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QtTest>

#include <sqlcipher/sqlite3.h>

namespace {
// Picture n is filled with a grey of its own, so a node shows which one it got.
PictureList TreePictures()
{
    PictureList pictures;
    for (int n = 1; n <= 4; ++n) {
        QPixmap picture(16, 16);
        // The greys run 40, 80, 120, 160, so comparing a single pixel is enough to tell the
        // pictures apart.
        picture.fill(QColor(n * 40, n * 40, n * 40));
        pictures << picture;
    }
    return pictures;
}

// The browse tree as the main window shows the shipped database.
void FillSystemNodes(TreeControl &tree)
{
    // A key is the item's six-digit ID followed by C, D or F for its kind, and an empty parent key
    // puts the node at the top level. The node counts in the tests add 4 for these nodes, so a
    // node added here changes those sums too.
    tree.AddNode("", "000001C", "ONHOLD", {});
    tree.AddNode("", "000002C", "RECYCLE", {});
    tree.AddNode("000001C", "000001D", "Scanned Items", {});
    tree.AddNode("000001D", "000001F", "Waiting to be Filed", {});
}

// A NULL column becomes the word Null, which keeps it apart from an empty string: that would leave
// the row ending in a bare space.
QString Text(const QVariant &value) { return value.isNull() ? QString("Null") : value.toString(); }

// Every cabinet, drawer and folder that is no system item, one line each:
// "C id name description", "D id cabinet name description", "F id drawer name description".
QStringList UserRows()
{
    // Rows come out as cabinets, then drawers, then folders, each sorted by ID, so expected lists
    // follow that order and not the order of the template's lines. No query looks at Del, so
    // deleted items are listed too.
    QStringList rows;
    // The bounds leave out cabinets 000001 and 000002, drawer 000001 and folder 000001. The IDs
    // are compared as text, which agrees with their numeric order only while they are zero-padded
    // to one width.
    const QString queries[] = {
        "SELECT 'C', CabinetID, Name, Description FROM Cabinet WHERE CabinetID > '000002' ORDER BY CabinetID",
        "SELECT 'D', DrawerID, CabinetID, Name, Description FROM Drawer WHERE DrawerID > '000001' ORDER BY DrawerID",
        "SELECT 'F', FolderID, DrawerID, Name, Description FROM Folder WHERE FolderID > '000001' ORDER BY FolderID",
    };
    for (const QString &sql : queries) {
        Recordset rst;
        for (rst.Open(sql, gcnDB); !rst.Eof(); rst.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rst.FieldCount(); ++i)
                fields << Text(rst.Field(i));
            rows << fields.join(' ');
        }
    }
    return rows;
}

// What the connection writes while it lives: its commits, and the cursor shown at each row
// written (Qt::ArrowCursor where none overrides it).
class WritesWatch {
public:
    // The connection must stay open for as long as the watch lives, because the destructor uses
    // the raw handle again.
    explicit WritesWatch(Connection &connection) : handle_(connection.Handle())
    {
        // SQLite keeps one commit hook and one update hook per connection, and setting one
        // replaces the last. Two watches on the same connection would therefore disturb each
        // other.
        sqlite3_commit_hook(handle_, &WritesWatch::Committed, this);
        sqlite3_update_hook(handle_, &WritesWatch::Written, this);
    }
    ~WritesWatch()
    {
        // The hooks hold a pointer to this object, so they must be gone before it is; a later
        // write would otherwise call into a dead object.
        sqlite3_commit_hook(handle_, nullptr, nullptr);
        sqlite3_update_hook(handle_, nullptr, nullptr);
    }
    // A copy would not be registered itself, yet its destructor would remove the hooks of the
    // original.
    WritesWatch(const WritesWatch &) = delete;
    WritesWatch &operator=(const WritesWatch &) = delete;

    int commits = 0;
    QList<Qt::CursorShape> cursors;

private:
    static int Committed(void *self)
    {
        ++static_cast<WritesWatch *>(self)->commits;
        // Zero lets the commit go ahead; any other value makes SQLite turn it into a rollback.
        return 0;
    }
    // SQLite calls this while the writing statement is still running, once per row inserted,
    // updated or deleted, so it must not touch the connection.
    static void Written(void *self, int, const char *, const char *, sqlite3_int64)
    {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        static_cast<WritesWatch *>(self)->cursors << (cursor ? cursor->shape() : Qt::ArrowCursor);
    }

    sqlite3 *handle_;
};

QString WriteTemplate(const TestEnvironment &env, const QByteArray &content)
{
    // The name is fixed, so a second call in the same environment overwrites the first file.
    // Opening without the Text flag keeps the bytes as given, which the rows on line ends and code
    // pages depend on.
    const QString path = env.AppFolder() + "/structure.tpl";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write template");
    return path;
}
}

class TemplateLoaderTest : public QObject {
    Q_OBJECT
private slots:
    void linesBecomeRows_data();
    void linesBecomeRows();
    void createdItemsJoinTheTree();
    void liveItemsAreReusedDeletedOnesAreNot();
    void descriptionColumns();
    void oneTransactionUnderTheWaitCursor();
    void failuresStopTheLoad_data();
    void failuresStopTheLoad();
    void whatIsNoTemplateIsRefused_data();
    void whatIsNoTemplateIsRefused();
};

void TemplateLoaderTest::linesBecomeRows_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("rows");

    // New items take the next free ID after the system ones: cabinet 000003, drawer 000002, folder
    // 000002. The drawer and folder lines carry their parent's ID as the third field.
    const QStringList homeTax2003{"C 000003 Home Null", "D 000002 000003 Tax Null", "F 000002 000002 2003 Null"};
    QTest::newRow("cabinet, drawer, folder") << QByteArray("C:Home\r\nD:Tax\r\nF:2003\r\n") << homeTax2003;
    QTest::newRow("lower case prefixes, last line without end")
        << QByteArray("c:Home\r\nd:Tax\r\nf:2003") << homeTax2003;
    QTest::newRow("line feed ends") << QByteArray("C:Home\nD:Tax\nF:2003\n") << homeTax2003;
    QTest::newRow("carriage return ends") << QByteArray("C:Home\rD:Tax\rF:2003") << homeTax2003;
    QTest::newRow("names are trimmed") << QByteArray("C:  Home \r\nD: Tax\r\nF:2003  ") << homeTax2003;
    // The near misses are a leading space, a longer word before the colon, an unknown letter, an
    // empty line and a C without a colon. That last one stands between Home and Tax, and Tax still
    // lands in 000003, so an ignored line does not end the current cabinet.
    QTest::newRow("other lines are ignored")
        << QByteArray(" C:Indented\r\nCabinet:Work\r\nX:Y\r\n\r\nC:Home\r\nC\r\nD:Tax\r\nF:2003")
        << homeTax2003;
    // Only the first colon separates; later ones belong to the description. An empty description,
    // as in "D:Tax:", is stored as NULL.
    QTest::newRow("description after the first colon")
        << QByteArray("C:Home:Family papers: since 2001\r\nD:Tax:\r\nF:2003: a : b :")
        << QStringList{"C 000003 Home Family papers: since 2001", "D 000002 000003 Tax Null",
                       "F 000002 000002 2003 a : b :"};
    // Bank and Car must vanish along with the reserved cabinets above them instead of falling into
    // Home, the last cabinet that was accepted.
    QTest::newRow("reserved cabinet names in any case")
        << QByteArray("C:Home\r\nD:Tax\r\nC: onhold \r\nD:Bank\r\nC:Recycle\r\nC:RECYCLE:bin\r\nD:Car")
        << QStringList{"C 000003 Home Null", "D 000002 000003 Tax Null"};
    // The line C:Work must also forget the drawer Tax, or Receipts would be filed in a drawer of
    // Home.
    QTest::newRow("a folder after a cabinet line needs a drawer of that cabinet")
        << QByteArray("C:Home\r\nD:Tax\r\nC:Work\r\nF:Receipts")
        << QStringList{"C 000003 Home Null", "C 000004 Work Null", "D 000002 000003 Tax Null"};
    // The literal is split because a hex escape takes in every hex digit that follows, and the C
    // of "C:" is one. If the mark stayed in the text, the first line would not begin with "C:" and
    // Home would be lost with all below it.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "C:Home\r\nD:Tax\r\nF:2003") << homeTax2003;
    QTest::newRow("single-byte code page") << QByteArray("C:Caf\xE9") << QStringList{"C 000003 Caf\u00e9 Null"};
    // Bytes 80, 93, 94 and 96 are control codes in Latin-1 but the euro sign, quotes and dash in
    // Windows-1252, so this row tells the two decodings apart where the E9 of the row before
    // cannot.
    QTest::newRow("Windows code page keeps typographic quotes")
        << QByteArray("C:\x93Quoted\x94 \x80:caf\xe9 \x96 dash")
        << QStringList{"C 000003 \u201cQuoted\u201d \u20ac caf\u00e9 \u2013 dash"};
    QTest::newRow("a nameless cabinet line ends the cabinet and its drawer")
        << QByteArray("C:Tax\r\nD:2023\r\nC:\r\nD:Receipts\r\nF:Jan")
        << QStringList{"C 000003 Tax Null", "D 000002 000003 2023 Null"};
    // Jan is skipped instead of going into 2023. Skipped lines use up no number, so Feb still
    // becomes folder 000002.
    QTest::newRow("a nameless drawer line ends the drawer")
        << QByteArray("C:Tax\r\nD:2023\r\nD: :no name\r\nF:Jan\r\nD:2024\r\nF:Feb")
        << QStringList{"C 000003 Tax Null", "D 000002 000003 2023 Null", "D 000003 000003 2024 Null",
                       "F 000002 000003 Feb Null"};
    // Loose has a cabinet but no drawer yet, which is not enough for a folder.
    QTest::newRow("drawer and folder without a parent are skipped")
        << QByteArray("D:Tax\r\nF:2003\r\nC:Home\r\nF:Loose\r\nD:Bank\r\nF:Jan")
        << QStringList{"C 000003 Home Null", "D 000002 000003 Bank Null", "F 000002 000002 Jan Null"};
    QTest::newRow("entries without a name are skipped")
        << QByteArray("C:\r\nC: :no name\r\nC:Home\r\nD:\r\nF:2003")
        << QStringList{"C 000003 Home Null"};
    // Names match without regard to case and the first spelling stays. The repeated lines still
    // select the existing items, so 2003 goes into drawer 000002.
    QTest::newRow("the same name twice is one item")
        << QByteArray("C:Home\r\nD:Tax\r\nC:HOME\r\nD:tax\r\nF:2003")
        << QStringList{"C 000003 Home Null", "D 000002 000003 Tax Null", "F 000002 000002 2003 Null"};
    QTest::newRow("quotes and ampersands are stored as written")
        << QByteArray("C:O'Brien & Sons:it's theirs")
        << QStringList{"C 000003 O'Brien & Sons it's theirs"};
}

void TemplateLoaderTest::linesBecomeRows()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, rows);
    TestEnvironment env;
    TreeControl tree;
    FillSystemNodes(tree);
    const QString path = WriteTemplate(env, content);

    LoadTemplate(path, tree, TreePictures());
    QCOMPARE(UserRows(), rows);
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(tree.NodeCount(), 4 + rows.size());

    // A second load finds everything in place.
    LoadTemplate(path, tree, TreePictures());
    // The IDs are part of the rows, so this also catches items that were deleted and created anew.
    QCOMPARE(UserRows(), rows);
    QCOMPARE(tree.NodeCount(), 4 + rows.size());
    QVERIFY(env.boxes.isEmpty());
}

void TemplateLoaderTest::createdItemsJoinTheTree()
{
    TestEnvironment env;
    TreeControl tree;
    FillSystemNodes(tree);
    const PictureList pictures = TreePictures();
    LoadTemplate(WriteTemplate(env, "C:R&D\r\nD:Tax\r\nF:2003"), tree, pictures);

    // Each kind of item has its own text colour and picture number. The ampersand in R&D must
    // reach the node text undoubled.
    const struct {
        const char *key;
        const char *parentKey;
        const char *text;
        QColor colour;
        int picture;
    } expected[] = {
        {"000003C", "", "R&D", QColor(62, 62, 0), 1},
        {"000002D", "000003C", "Tax", QColor(0, 54, 108), 2},
        {"000002F", "000002D", "2003", QColor(0, 62, 0), 3},
    };
    for (const auto &e : expected) {
        QTreeWidgetItem *node = tree.Find(e.key);
        QVERIFY2(node, e.key);
        // A top-level item has a null parent(), for which KeyOf has to give the empty key expected
        // for the cabinet.
        QCOMPARE(TreeControl::KeyOf(node->parent()), QString(e.parentKey));
        QCOMPARE(node->text(0), QString(e.text));
        QCOMPARE(node->foreground(0).color(), e.colour);
        QVERIFY(!TreeControl::HasLockMark(node));
        QCOMPARE(node->icon(0).pixmap(16).toImage().pixelColor(8, 8),
                 Picture(pictures, e.picture).toImage().pixelColor(8, 8));
    }
}

void TemplateLoaderTest::liveItemsAreReusedDeletedOnesAreNot()
{
    TestEnvironment env;
    TreeControl tree;
    FillSystemNodes(tree);
    // Home is live and Work is deleted (Del = 1), but Work still occupies ID 000004.
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name, Del) VALUES ('000003', 'Home', 0), ('000004', 'Work', 1)");
    gcnDB.Execute("INSERT INTO Drawer (CabinetID, DrawerID, Name) VALUES ('000003', '000002', 'Tax')");
    // Only the live items get nodes, as the tree would show them before the load.
    tree.AddNode("", "000003C", "Home", {});
    tree.AddNode("000003C", "000002D", "Tax", {});

    // The first two lines match Home and its Tax despite their case, so only 2003 and Bank are new
    // there. The deleted Work is passed over and a new one gets 000005. The last Tax becomes
    // drawer 000004, since a drawer's name is matched only within its own cabinet.
    LoadTemplate(WriteTemplate(env, "C:home\r\nD:TAX\r\nF:2003\r\nD:Bank\r\nC:Work\r\nD:Tax"), tree, TreePictures());

    QCOMPARE(UserRows(), (QStringList{"C 000003 Home Null", "C 000004 Work Null", "C 000005 Work Null",
                                      "D 000002 000003 Tax Null", "D 000003 000003 Bank Null",
                                      "D 000004 000005 Tax Null", "F 000002 000002 2003 Null"}));
    QVERIFY(tree.Exists("000002F"));
    QCOMPARE(TreeControl::KeyOf(tree.Find("000003D")->parent()), QString("000003C"));
    QVERIFY(!tree.Exists("000004C"));  // the deleted cabinet stays in the recycle bin
    QCOMPARE(TreeControl::KeyOf(tree.Find("000004D")->parent()), QString("000005C"));
}

void TemplateLoaderTest::descriptionColumns()
{
    TestEnvironment env;
    TreeControl tree;
    // Two spaces and 60 letters make 62 characters. The first 50 are two spaces and 48 letters,
    // hence 48 after trimming; trimming first would leave 50.
    const QString description = "  " + QString(60, 'x');
    LoadTemplate(WriteTemplate(env, "C:Home:" + description.toUtf8()), tree, TreePictures());

    Recordset rst;
    rst.Open("SELECT Description, Desc50, CreatedDate, CabinetLocked, FileType FROM Cabinet WHERE CabinetID='000003'",
             gcnDB);
    QCOMPARE(rst.Field("Description").toString(), QString(60, 'x'));
    QCOMPARE(rst.Field("Desc50").toString(), QString(48, 'x'));  // first 50 as typed, then trimmed
    QCOMPARE(rst.Field("CreatedDate").toDate(), QDate::currentDate());
    QCOMPARE(rst.Field("CabinetLocked").toInt(), 0);
    QCOMPARE(rst.Field("FileType").toInt(), 21);
}

// A commit of its own for each line waited for the disk each time: a large template took
// minutes. The whole file is one transaction, and the wait cursor shows while it runs.
void TemplateLoaderTest::oneTransactionUnderTheWaitCursor()
{
    TestEnvironment env;
    TreeControl tree;
    FillSystemNodes(tree);
    QByteArray content;
    for (int cabinet = 1; cabinet <= 3; ++cabinet) {
        content += "C:Cabinet " + QByteArray::number(cabinet) + "\r\n";
        for (int drawer = 1; drawer <= 3; ++drawer) {
            content += "D:Drawer " + QByteArray::number(drawer) + "\r\n";
            for (int folder = 1; folder <= 3; ++folder)
                content += "F:Folder " + QByteArray::number(folder) + "\r\n";
        }
    }
    const QString path = WriteTemplate(env, content);
    constexpr int kCreated = 3 + 9 + 27;
    {
        const WritesWatch watch(gcnDB);
        LoadTemplate(path, tree, TreePictures());
        QCOMPARE(watch.commits, 1);
        // The list holds one entry per row written, so equality also proves that the load wrote
        // exactly 39 rows and no others.
        QCOMPARE(watch.cursors, QList<Qt::CursorShape>(kCreated, Qt::WaitCursor));
    }
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(UserRows().size(), kCreated);
    QCOMPARE(tree.NodeCount(), 4 + kCreated);
    // The 27 folders take 000002 to 000028 and the nine drawers 000002 to 000010, so the last
    // folder belongs to the last drawer. Drawer names repeat between cabinets and must still give
    // separate drawers.
    QCOMPARE(TreeControl::KeyOf(tree.Find("000028F")->parent()), QString("000010D"));
}

void TemplateLoaderTest::failuresStopTheLoad_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("refusingTrigger");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("missing file") << QByteArray() << false << QString() << QStringList();
    QTest::newRow("empty file") << QByteArray() << true << QString() << QStringList();
    // RAISE(ABORT) undoes only the refused statement and leaves the transaction open, so Home can
    // still be committed. The lines after the failure are not tried: Work would need no drawer,
    // yet it is missing.
    QTest::newRow("refused statement keeps what came before")
        << QByteArray("C:Home\r\nD:Tax\r\nF:2003\r\nC:Work")
        << true
        << "CREATE TRIGGER NoDrawers BEFORE INSERT ON Drawer BEGIN SELECT RAISE(ABORT, 'no'); END"
        << QStringList{"C 000003 Home Null"};
}

void TemplateLoaderTest::failuresStopTheLoad()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, fileExists);
    QFETCH(QString, refusingTrigger);
    QFETCH(QStringList, rows);
    TestEnvironment env;
    TreeControl tree;
    FillSystemNodes(tree);
    if (!refusingTrigger.isEmpty())
        gcnDB.Execute(refusingTrigger);
    const QString path = fileExists ? WriteTemplate(env, content) : env.AppFolder() + "/missing.tpl";

    LoadTemplate(path, tree, TreePictures());

    // A failing QCOMPARE leaves the function, so boxes[0] is read only when there is exactly one
    // box.
    QCOMPARE(env.BoxTexts(), QStringList{"Failed to load the template."});
    QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
    QCOMPARE(env.boxes[0].title, QString("Vobix"));
    QVERIFY(!gcnDB.InTransaction());
    QCOMPARE(UserRows(), rows);
    QCOMPARE(tree.NodeCount(), 4 + rows.size());
}

void TemplateLoaderTest::whatIsNoTemplateIsRefused_data()
{
    QTest::addColumn<QString>("choice");  // what the user picks
    QTest::addColumn<QString>("box");     // empty: the template loads
    QTest::addColumn<QStringList>("rows");

    const QString noFile = "This is not a file and cannot be loaded as a template.";
    const QString tooLarge = "This file is too large to be a template: a template holds at most 1 MB.";
    QTest::newRow("endless device") << "/dev/zero" << noFile << QStringList();
    QTest::newRow("directory") << "directory" << noFile << QStringList();
    QTest::newRow("huge sparse file") << "sparse" << tooLarge << QStringList();
    QTest::newRow("real template") << "template" << QString()
                                   << QStringList{"C 000003 Home Null", "D 000002 000003 Tax Null"};
}

// Each refusal comes at once, with its reason, before anything is stored; reading any of
// these whole would take the memory of the machine or never end.
void TemplateLoaderTest::whatIsNoTemplateIsRefused()
{
    QFETCH(QString, choice);
    QFETCH(QString, box);
    QFETCH(QStringList, rows);
    TestEnvironment env;
    TreeControl tree;
    FillSystemNodes(tree);
    // A choice that is none of the three words below is used as the path itself, as with
    // /dev/zero.
    QString path = choice;
    if (choice == "directory") {
        // The folder carries the template extension, so its name alone gives no reason to refuse
        // it.
        path = env.AppFolder() + "/templates.tpl";
        QVERIFY(QDir().mkpath(path));
    } else if (choice == "sparse") {
        // Starts like a template, then holes up to 8 GB that take no disk space.
        path = WriteTemplate(env, "C:Home\r\nD:Tax\r\n");
        // 8LL << 30 is 8 GB; the LL is needed because the result does not fit a 32-bit int.
        QVERIFY(QFile::resize(path, 8LL << 30));
    } else if (choice == "template") {
        path = WriteTemplate(env, "C:Home\r\nD:Tax\r\n");
    }

    LoadTemplate(path, tree, TreePictures());

    // An empty box text means no box at all, so it must become an empty list and not a list
    // holding one empty string.
    QCOMPARE(env.BoxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
    if (!box.isEmpty())
        QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
    QCOMPARE(UserRows(), rows);
    QCOMPARE(tree.NodeCount(), 4 + rows.size());
}

QTEST_MAIN(TemplateLoaderTest)
#include "tst_templateloader.moc"
