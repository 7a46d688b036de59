// The folder importer: its start-up from the command line, the data lock, its own opening
// of the database, its target tree and its import of the selected files, each through the
// real database, real files and, where the program itself decides, the real program.
#include "support/DatabaseRows.h"
#include "support/ImageFixtures.h"
#include "support/ImportFixtures.h"
#include "support/PasswordPrompt.h"
#include "support/TestEnvironment.h"

#include "core/DatabaseKey.h"
#include "core/DialogServices.h"
#include "core/Globals.h"
#include "importer/KelpraImport.h"
#include "importer/KelpraStartup.h"
#include "importer/KelpraWindows.h"
#include "intake/DialogTree.h"
#include "platform/Connection.h"
#include "platform/DataLock.h"
#include "platform/FileListBox.h"
#include "platform/FileNameBytes.h"
#include "platform/TreeControl.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {
// The data folder's files, the database's own left out.
QStringList DataFiles(const TestEnvironment &env)
{
    return QDir(env.DataFile("")).entryList(QDir::Files, QDir::Name).filter(QRegularExpression("^(?!VOBIX\\.db)"));
}

QStringList TopCaptions(const QTreeWidget *tree)
{
    QStringList captions;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        captions << tree->topLevelItem(i)->text(0);
    return captions;
}

QStringList KeysOf(const QTreeWidget *tree)
{
    QStringList keys;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
        keys << TreeControl::KeyOf(*it);
    return keys;
}

// The sample filing, a folder of source files and Kelpra's window opened on that folder,
// as the desktop would start it.
struct KelpraWindow {
    explicit KelpraWindow(const QStringList &setup = {})
    {
        env.LoadSampleFiling();
        if (!setup.isEmpty()) {
            Connection connection;
            connection.Open(env.DataFile("VOBIX.db"), kDatabasePassword);
            for (const QString &sql : setup)
                connection.Execute(sql);
        }
        gbUnlockAll = false;
    }

    QString Source(const QString &name) const { return sources.path() + u'/' + name; }

    void Open() { window = std::make_unique<Kelpra::frmImport>(sources.path()); }

    void Select(const QStringList &names) const { SelectFiles(*window, names); }

    void SelectTarget(const QString &key) const { ::SelectTarget(*window, key); }

    // Writes the named source files (each holding its own name), opens the window, selects
    // them and the target, and imports.
    void Import(const QStringList &names, const QString &targetKey)
    {
        for (const QString &name : names)
            WriteFile(Source(name), name.toUtf8());
        Open();
        Select(names);
        SelectTarget(targetKey);
        window->cmdImport_Click(0);
    }

    TestEnvironment env{false};
    QTemporaryDir sources;
    std::unique_ptr<Kelpra::frmImport> window;
};

const QString kSuccess = "Successfully imported selected files.";
}

class KelpraTest : public QObject {
    Q_OBJECT
private slots:
    void startUp_data();
    void startUp();
    void aBlankCommandLineEndsTheProgram_data();
    void aBlankCommandLineEndsTheProgram();
    void dataLock_data();
    void dataLock();
    void unopenedDatabase_data();
    void unopenedDatabase();
    void targetTree();
    void lockedTarget_data();
    void lockedTarget();
    void storedNamesAndKinds();
    void namesThatAreNoUtf8();
    void hugePicturesAreFiled();
    void aFolderNamedInBytes();
    void refusals();
    void numbering_data();
    void numbering();
    void aStrayFileIsPassedOver();
    void aRefusedRowLeavesNoFile();
    void aFailedNumberStopsTheRun();
    void aTargetDeletedMeanwhile_data();
    void aTargetDeletedMeanwhile();
    void messageWindow();
    void nothingSelectedThumbnailAndCancel();
};

void KelpraTest::startUp_data()
{
    // %1 is a fresh folder holding "My Scans" (with one file) and "plain" (with one file).
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("listed");  // the one file the window lists
    QTest::newRow("no argument") << QStringList{} << false << QString();
    QTest::newRow("blank") << QStringList{"   "} << false << QString();
    QTest::newRow("missing folder") << QStringList{"%1/gone"} << false << QString();
    QTest::newRow("path in quotes") << QStringList{"\"%1/plain\""} << false << QString();
    QTest::newRow("a file, not a folder") << QStringList{"%1/plain/p.txt"} << false << QString();
    QTest::newRow("plain folder") << QStringList{"%1/plain"} << true << "p.txt";
    QTest::newRow("blanks inside, one argument") << QStringList{"%1/My Scans"} << true << "scan.txt";
    QTest::newRow("blanks inside, split by a shell") << QStringList{"%1/My", "Scans"} << true << "scan.txt";
    QTest::newRow("trailing /") << QStringList{"%1/My Scans/"} << true << "scan.txt";
}

void KelpraTest::startUp()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, runs);
    QFETCH(QString, listed);
    TestEnvironment env(false);
    QTemporaryDir root;
    QDir(root.path()).mkpath("My Scans/Sub");
    QDir(root.path()).mkpath("plain");
    WriteFile(root.filePath("My Scans/scan.txt"), "scan");
    WriteFile(root.filePath("plain/p.txt"), "p");
    for (QString &argument : arguments)
        argument.replace("%1", root.path());

    const QString commandLine = Kelpra::CommandLine(QStringList{"kelpra"} + arguments);
    const Kelpra::Start start = Kelpra::CheckCommandLine(commandLine);
    QCOMPARE(start == Kelpra::Start::Run, runs);
    if (!runs) {
        // Blank: silence. Anything else names the path it could not use.
        if (commandLine.trimmed().isEmpty()) {
            QCOMPARE(start, Kelpra::Start::Nothing);
            QVERIFY(env.boxes.isEmpty());
        } else {
            QCOMPARE(start, Kelpra::Start::Refused);
            QCOMPARE(env.boxes.size(), 1);
            QCOMPARE(env.boxes[0].icon, MsgIcon::Exclamation);
            QVERIFY2(env.boxes[0].text.contains(commandLine), qPrintable(env.boxes[0].text));
        }
        QVERIFY(!gcnDB.IsOpen());
        return;
    }
    QVERIFY(env.boxes.isEmpty());
    Kelpra::frmImport window(commandLine);
    // One root, captioned with the path exactly as passed, selected, collapsed, its files listed.
    QCOMPARE(TopCaptions(window.ptrvwFol), QStringList{commandLine});
    QTreeWidgetItem *rootNode = window.ptrvwFol->topLevelItem(0);
    QCOMPARE(window.ptrvwFol->SelectedNode(), rootNode);
    QVERIFY(!rootNode->isExpanded());
    QCOMPARE(Listed(window.fileImport), QStringList{listed});
    // Its sub-folders are read when it opens.
    rootNode->setExpanded(true);
    QCOMPARE(Captions(rootNode), listed == "scan.txt" ? QStringList{"Sub"} : QStringList{});
    QVERIFY(gcnDB.IsOpen());
    QVERIFY(env.boxes.isEmpty());
}

void KelpraTest::aBlankCommandLineEndsTheProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("blanks") << QStringList{"  "};
}

void KelpraTest::aBlankCommandLineEndsTheProgram()
{
    // The real program, started as the desktop would: it ends at once, without a window
    // that would keep it running.
    QFETCH(QStringList, arguments);
    QProcess kelpra;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    kelpra.setProcessEnvironment(environment);
    kelpra.start(QStringLiteral(VOBIX_BUILT_APP_FOLDER "/kelpra"), arguments);
    QVERIFY(kelpra.waitForFinished(15000));
    QCOMPARE(kelpra.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kelpra.exitCode(), 0);
}

void KelpraTest::dataLock_data()
{
    QTest::addColumn<QString>("otherMode");
    QTest::addColumn<bool>("starts");
    QTest::newRow("nobody") << QString() << true;
    QTest::newRow("another Kelpra") << "--shared" << true;
    QTest::newRow("a backup or restore") << "--exclusive" << false;
}

void KelpraTest::dataLock()
{
    QFETCH(QString, otherMode);
    QFETCH(bool, starts);
    TestEnvironment env(false);
    QProcess holder;
    if (!otherMode.isEmpty()) {
        holder.start("flock", {otherMode, "--nonblock", "--no-fork", DataLockPath(), "-c", "echo held; exec sleep 60"});
        QVERIFY(holder.waitForReadyRead(10000));
    }
    {
        const std::unique_ptr<DataLock> lock = Kelpra::HoldDataLock();
        QCOMPARE(bool(lock), starts);
        QCOMPARE(env.boxes.size(), starts ? 0 : 1);
        if (!starts) {
            QCOMPARE(env.boxes[0].icon, MsgIcon::Exclamation);
            QVERIFY(env.boxes[0].text.contains("backup or restore"));
        } else {
            // Held for the run: a backup cannot start now.
            QVERIFY(!DataLock(DataLock::Kind::Exclusive).Held());
        }
    }
    holder.kill();
    holder.waitForFinished();
}

void KelpraTest::unopenedDatabase_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("missing") << "missing";
    QTest::newRow("wrongly keyed") << "key";
}

void KelpraTest::unopenedDatabase()
{
    QFETCH(QString, fault);
    TestEnvironment env(false);
    QTemporaryDir sources;
    WriteFile(sources.filePath("a.txt"), "a");
    const QString database = env.DataFile("VOBIX.db");
    if (fault == "missing") {
        QVERIFY(QFile::remove(database));
    } else {
        Connection other;
        other.Open(database, kDatabasePassword);
        other.Execute("PRAGMA rekey='another key'");
    }
    Kelpra::frmImport window(sources.path());
    // The connection message, then each fill's, all with the exclamation icon and the
    // description on a line of its own; the program goes on.
    const QStringList sentences{" Failed to connect to the database.", " Failed to get the cabinets.",
                                " Failed to get the drawers list under a cabinet.",
                                " Failed to get the folders list under a drawer."};
    QCOMPARE(env.boxes.size(), sentences.size());
    for (int i = 0; i < sentences.size(); ++i) {
        const QString text = env.boxes[i].text;
        QCOMPARE(env.boxes[i].icon, MsgIcon::Exclamation);
        QVERIFY2(QRegularExpression("^Error: -?\\d+" + QRegularExpression::escape(sentences[i]) + "\n.+$")
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
    }
    QCOMPARE(window.ptrvwImport[0]->topLevelItemCount(), 0);
    QCOMPARE(Listed(window.fileImport), QStringList{"a.txt"});
    // Without a target every import is refused.
    window.fileImport->item(0)->setSelected(true);
    window.cmdImport_Click(0);
    QCOMPARE(env.boxes.last().text, QString("Please selecta folder to import into."));
    QCOMPARE(env.boxes.last().icon, MsgIcon::Information);
    QCOMPARE(QDir(env.DataFile("")).entryList(QDir::Files).filter(QRegularExpression("^0")), QStringList());
}

void KelpraTest::targetTree()
{
    // A drawer and a folder left live under the recycled cabinet Archive, and a name with "&".
    KelpraWindow kelpra({"INSERT INTO Drawer (CabinetID, DrawerID, Name, Del) VALUES ('000005', '000006', 'Kept', 0)",
                         "INSERT INTO Folder (DrawerID, FolderID, Name, Del) VALUES ('000006', '000006', 'Kept too', 0)",
                         "INSERT INTO Folder (DrawerID, FolderID, Name, Del) VALUES ('000002', '000007', 'Gas & Oil', 0)"});
    kelpra.Open();
    TreeControl *tree = kelpra.window->ptrvwImport[0];
    // Cabinets, drawers and folders in name order; no system cabinet, nothing recycled, no
    // documents, nothing under a recycled container.
    QCOMPARE(TopCaptions(tree), (QStringList{"Home", "Work & Tax"}));
    QCOMPARE(Captions(tree->Find("000002D")), (QStringList{"Electricity", "Gas & Oil", "Water"}));
    QCOMPARE(KeysOf(tree).filter(QRegularExpression("O$")), QStringList());
    QVERIFY(!tree->Find("000006D"));
    QVERIFY(!tree->Find("000006F"));
    QCOMPARE(tree->Find("000007F")->text(0), QString("Gas & Oil"));
    // Locked in the database, locked here; the rest open.
    QVERIFY(TreeControl::HasLockMark(tree->Find("000004C")));
    QVERIFY(TreeControl::HasLockMark(tree->Find("000003F")));
    QVERIFY(!TreeControl::HasLockMark(tree->Find("000003C")));
    QVERIFY(!TreeControl::HasLockMark(tree->Find("000002F")));
    QVERIFY(kelpra.env.boxes.isEmpty());
}

void KelpraTest::lockedTarget_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("imported");
    QTest::newRow("right password") << "secret" << true;
    QTest::newRow("wrong password") << "wrong" << false;
}

void KelpraTest::lockedTarget()
{
    QFETCH(QString, typed);
    QFETCH(bool, imported);
    KelpraWindow kelpra;
    WriteFile(kelpra.Source("w.txt"), "water");
    kelpra.Open();
    kelpra.window->move(40, 30);
    kelpra.window->show();
    kelpra.Select({"w.txt"});
    // The locked folder Water: the password is asked, in a prompt centred over the window.
    QPoint promptCentre;
    auto watch = WhenModalShown([&](QWidget *modal) {
        promptCentre = modal->frameGeometry().center();
        Answer(modal, typed);
    });
    kelpra.window->Tree->NodeClick(kelpra.window->ptrvwImport[0]->Find("000003F"));
    QVERIFY(watch->Acted());
    QVERIFY((promptCentre - kelpra.window->frameGeometry().center()).manhattanLength() <= 2);
    kelpra.window->cmdImport_Click(0);
    QCOMPARE(DocumentCount(), imported ? 6 : 5);
    if (imported) {
        QCOMPARE(kelpra.env.notices, QStringList{kSuccess});
    } else {
        QVERIFY(kelpra.env.notices.isEmpty());
        // Refused, the folder is not taken as the target.
        QCOMPARE(kelpra.env.BoxTexts(), (QStringList{"Invalid Password.", "Please selecta folder to import into."}));
    }
}

void KelpraTest::storedNamesAndKinds()
{
    struct Case {
        QString name;
        QString extension;  // after the number
        int kind;
    };
    const QList<Case> cases{
        {"letter.doc", ".doc", 2},   {"page.html", ".html", 4},  {"photo.jpeg", ".jpeg", 5},
        {"notes.backup", "", 5},     {"README", "", 5},          {"Scan.TiF", ".TiF", 1},
        {"DOC", "", 2},              {"it's & co.XLS", ".XLS", 3},
    };
    KelpraWindow kelpra;
    QStringList names;
    for (const Case &c : cases)
        names << c.name;
    kelpra.Import(names, "000002F");
    QCOMPARE(kelpra.env.notices, QStringList{kSuccess});
    QVERIFY(kelpra.env.boxes.isEmpty());
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QTreeWidgetItem *target = kelpra.window->ptrvwImport[0]->Find("000002F");
    for (const Case &c : cases) {
        const QVariantList row =
            Row("SELECT DocumentID, FileName, FileType, FileSize, DocDate, FolderID, Del, typeof(FileSize) FROM Document "
                "WHERE Name=" + SqlValue(c.name, SqlKind::Text) + " COLLATE BINARY");
        QVERIFY2(!row.isEmpty(), qPrintable(c.name));
        const QString id = row[0].toString();
        QCOMPARE(row[1].toString(), id + c.extension);
        QCOMPARE(row[2].toInt(), c.kind);
        QCOMPARE(row[3].toLongLong(), c.name.toUtf8().size());
        QCOMPARE(row[4].toString(), today);
        QCOMPARE(row[5].toString(), QString("000002"));
        QCOMPARE(row[6].toInt(), 0);
        QCOMPARE(row[7].toString(), QString("integer"));
        QCOMPARE(FileBytes(kelpra.env.DataFile(id + c.extension)), c.name.toUtf8());
        // Its node under the target folder, the name as it is.
        QTreeWidgetItem *node = kelpra.window->ptrvwImport[0]->Find(id + 'O');
        QVERIFY(node);
        QCOMPARE(node->parent(), target);
        QCOMPARE(node->text(0), c.name);
    }
    // A new document node is no place to import into.
    kelpra.window->Tree->NodeClick(target->child(target->childCount() - 1));
    kelpra.window->cmdImport_Click(0);
    QCOMPARE(kelpra.env.BoxTexts(), QStringList{"Please select only a folder."});
}

// Such a file imports like any other, its bytes copied, beside a plain one.
void KelpraTest::namesThatAreNoUtf8()
{
    KelpraWindow kelpra;
    const FilesNamedInBytes files(QFile::encodeName(kelpra.Source(QString())));
    kelpra.Open();
    kelpra.Select(files.shown);
    kelpra.SelectTarget("000002F");
    kelpra.window->cmdImport_Click(0);

    QCOMPARE(kelpra.env.BoxTexts(), QStringList{});
    QCOMPARE(kelpra.env.notices, QStringList{kSuccess});
    CheckFiledByTheirBytes("000002", [&](const QString &stored) { return kelpra.env.DataFile(stored); });
}

// Pictures that would decode to gigabytes are documents like any other: filed with the rest,
// odd names and all, without a box.
void KelpraTest::hugePicturesAreFiled()
{
    KelpraWindow kelpra;
    const FolderWithHugePictures folder(QFile::encodeName(kelpra.Source(QString())));
    kelpra.Open();
    const int documents = DocumentCount();
    kelpra.Select(folder.All());
    kelpra.SelectTarget("000002F");
    kelpra.window->cmdImport_Click(0);

    QVERIFY(kelpra.env.boxes.isEmpty());
    QCOMPARE(kelpra.env.notices, QStringList{kSuccess});
    folder.CheckFiled("000002", [&](const QString &stored) { return kelpra.env.DataFile(stored); });
    QCOMPARE(DocumentCount(), documents + int(folder.All().size()));
}

// Started on a folder whose name is no UTF-8 (as its argument's bytes give it), Kelpra
// runs and lists and imports that folder's files.
void KelpraTest::aFolderNamedInBytes()
{
    KelpraWindow kelpra;
    const QByteArray folder = QFile::encodeName(kelpra.Source(QString())) + "scans \xFF\xFE";
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    const auto removeFolder = qScopeGuard([&] { ::rmdir(folder.constData()); });
    const FilesNamedInBytes files(folder + '/');
    char program[] = "kelpra";
    QByteArray argument = folder;
    char *argv[] = {program, argument.data()};
    const QString commandLine = Kelpra::CommandLine(Kelpra::Arguments(2, argv));
    QCOMPARE(Kelpra::CheckCommandLine(commandLine), Kelpra::Start::Run);
    QCOMPARE(kelpra.env.BoxTexts(), QStringList{});

    kelpra.window = std::make_unique<Kelpra::frmImport>(commandLine);
    QCOMPARE(TopCaptions(kelpra.window->ptrvwFol), QStringList{ShownFileName(commandLine)});
    QStringList listed = files.shown;
    listed.sort(Qt::CaseInsensitive);
    QCOMPARE(Listed(kelpra.window->fileImport), listed);
    kelpra.Select(files.shown);
    kelpra.SelectTarget("000002F");
    kelpra.window->cmdImport_Click(0);
    QCOMPARE(kelpra.env.notices, QStringList{kSuccess});
    CheckFiledByTheirBytes("000002", [&](const QString &stored) { return kelpra.env.DataFile(stored); });
}

void KelpraTest::refusals()
{
    // Electricity holds "Contract" and, in the recycle bin, "Old Invoice".
    KelpraWindow kelpra;
    kelpra.Import({"a~b.txt", "contract", "Old Invoice", "fresh.txt"}, "000002F");
    // One box each.
    QStringList texts = kelpra.env.BoxTexts();
    texts.sort();
    QCOMPARE(texts,
             (QStringList{"Failed to import file 'Old Invoice' since it causes duplicate entry.",
                          "Failed to import file 'a~b.txt' since it has on of these characters ~ \\ / : * ? \" < > |",
                          "Failed to import file 'contract' since it causes duplicate entry."}));
    for (const MsgBoxRequest &box : kelpra.env.boxes)
        QCOMPARE(box.icon, MsgIcon::Information);
    QCOMPARE(kelpra.env.notices, QStringList{kSuccess});
    QCOMPARE(FirstValue("SELECT group_concat(Name) FROM Document WHERE DocumentID > '00000005'"), QString("fresh.txt"));
    // The same name again is now a duplicate itself.
    kelpra.env.boxes.clear();
    kelpra.window->cmdImport_Click(0);
    QVERIFY(kelpra.env.BoxTexts().contains("Failed to import file 'fresh.txt' since it causes duplicate entry."));
    QCOMPARE(DocumentCount(), 6);
}

void KelpraTest::numbering_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty store") << "DELETE FROM Document" << "00000001";
    QTest::newRow("after a recycled 00000041")
        << "UPDATE Document SET DocumentID='00000041' WHERE Name='Old Invoice'" << "00000042";
    QTest::newRow("after a live 00000041")
        << "UPDATE Document SET DocumentID='00000041' WHERE Name='Contract'" << "00000042";
}

void KelpraTest::numbering()
{
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    KelpraWindow kelpra({setup});
    kelpra.Import({"n.txt"}, "000002F");
    QCOMPARE(FirstValue("SELECT DocumentID FROM Document WHERE Name='n.txt'"), expected);
    QCOMPARE(FileBytes(kelpra.env.DataFile(expected + ".txt")), QByteArray("n.txt"));
}

void KelpraTest::aStrayFileIsPassedOver()
{
    KelpraWindow kelpra;
    // A file that no row names, under the next number: it stays as it is.
    kelpra.env.WriteDataFile("00000006.txt", "stray");
    const QStringList before = DataFiles(kelpra.env);
    kelpra.Import({"n.txt"}, "000002F");
    QCOMPARE(FileBytes(kelpra.env.DataFile("00000006.txt")), QByteArray("stray"));
    QCOMPARE(FirstValue("SELECT DocumentID FROM Document WHERE Name='n.txt'"), QString("00000007"));
    QCOMPARE(FileBytes(kelpra.env.DataFile("00000007.txt")), QByteArray("n.txt"));
    QCOMPARE(FirstValue("SELECT count(*) FROM Document WHERE DocumentID='00000006'"), QString("0"));
    QCOMPARE(kelpra.env.notices, QStringList{kSuccess});
}

void KelpraTest::aRefusedRowLeavesNoFile()
{
    KelpraWindow kelpra({"CREATE TRIGGER refuse BEFORE INSERT ON Document WHEN NEW.Name='b.txt' "
                         "BEGIN SELECT RAISE(ABORT, 'row refused'); END"});
    const QStringList before = DataFiles(kelpra.env);
    kelpra.Import({"a.txt", "b.txt", "c.txt"}, "000002F");
    // The file before the refused one stays filed; the refused one leaves no copy; the run ends.
    QCOMPARE(kelpra.env.boxes.size(), 1);
    QCOMPARE(kelpra.env.boxes[0].icon, MsgIcon::Exclamation);
    QVERIFY2(QRegularExpression("^Error: \\d+ Failed to import the files\\.\nrow refused$")
                 .match(kelpra.env.boxes[0].text)
                 .hasMatch(),
             qPrintable(kelpra.env.boxes[0].text));
    QVERIFY(kelpra.env.notices.isEmpty());
    QCOMPARE(FirstValue("SELECT group_concat(Name) FROM Document WHERE DocumentID > '00000005'"), QString("a.txt"));
    QStringList expected = before + QStringList{"00000006.txt"};
    expected.sort();
    QCOMPARE(DataFiles(kelpra.env), expected);
    QVERIFY(!gcnDB.InTransaction());
}

void KelpraTest::aFailedNumberStopsTheRun()
{
    // A stored number that is no number: no new one can be given.
    KelpraWindow kelpra({"UPDATE Document SET DocumentID='ABCDEFGH' WHERE Name='Old Invoice'"});
    const QStringList before = DataFiles(kelpra.env);
    kelpra.Import({"a.txt", "b.txt"}, "000002F");
    // The description alone, in a plain box, once; nothing written; no notice.
    QCOMPARE(kelpra.env.boxes.size(), 1);
    QCOMPARE(kelpra.env.boxes[0].icon, MsgIcon::None);
    QVERIFY(!kelpra.env.boxes[0].text.isEmpty());
    QVERIFY(!kelpra.env.boxes[0].text.startsWith("Error"));
    QCOMPARE(DocumentCount(), 5);
    QCOMPARE(DataFiles(kelpra.env), before);
    QVERIFY(kelpra.env.notices.isEmpty());
    QVERIFY(!gcnDB.InTransaction());
}

void KelpraTest::aTargetDeletedMeanwhile_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("folder recycled") << "UPDATE Folder SET Del=1 WHERE FolderID='000002'";
    QTest::newRow("drawer recycled") << "UPDATE Drawer SET Del=1 WHERE DrawerID='000002'";
    QTest::newRow("cabinet recycled") << "UPDATE Cabinet SET Del=1 WHERE CabinetID='000003'";
    QTest::newRow("folder purged") << "DELETE FROM Folder WHERE FolderID='000002'";
}

void KelpraTest::aTargetDeletedMeanwhile()
{
    QFETCH(QString, meanwhile);
    KelpraWindow kelpra;
    for (const QString name : {"a.txt", "b.txt"})
        WriteFile(kelpra.Source(name), "x");
    kelpra.Open();
    kelpra.Select({"a.txt", "b.txt"});
    kelpra.SelectTarget("000002F");
    // Vobix, running meanwhile, deletes the folder or what holds it.
    Connection vobix;
    vobix.Open(kelpra.env.DataFile("VOBIX.db"), kDatabasePassword);
    vobix.Execute(meanwhile);
    const QStringList before = DataFiles(kelpra.env);
    kelpra.window->cmdImport_Click(0);
    QCOMPARE(kelpra.env.BoxTexts(), QStringList{"Cannot import since the selected folder has been deleted."});
    QCOMPARE(DocumentCount(), 5);
    QCOMPARE(DataFiles(kelpra.env), before);
    QVERIFY(kelpra.env.notices.isEmpty());
}

void KelpraTest::messageWindow()
{
    KelpraWindow kelpra;
    WriteFile(kelpra.Source("m.txt"), "m");
    kelpra.Open();
    kelpra.window->move(120, 70);
    kelpra.window->show();
    QVERIFY(QTest::qWaitForWindowActive(kelpra.window.get()));
    kelpra.Select({"m.txt"});
    kelpra.SelectTarget("000002F");
    // The real message window this time.
    SetMessageWindowHook({});
    QWidget *owner = nullptr;
    QString shownText;
    QPoint shownCentre;
    bool bold = true;
    QColor background;
    auto watch = WhenModalShown([&](QWidget *modal) {
        auto *window = qobject_cast<frmMsg *>(modal);
        QVERIFY(window);
        owner = window->parentWidget();
        shownText = window->lblMsg->text();
        shownCentre = window->frameGeometry().center();
        bold = window->lblMsg->font().bold();
        background = window->palette().color(window->backgroundRole());
        window->tmr_Timer();
    });
    kelpra.window->cmdImport_Click(0);
    QVERIFY(watch->Acted());
    QCOMPARE(shownText, kSuccess);
    // It stands on the window it reports on, which the window system keeps below it.
    QCOMPARE(owner, kelpra.window.get());
    // Centred over the window where the user dragged it, to a pixel or so of rounding.
    QVERIFY((shownCentre - kelpra.window->frameGeometry().center()).manhattanLength() <= 4);
    QVERIFY(!bold);
    QCOMPARE(background, QColor(192, 192, 192));
}

void KelpraTest::nothingSelectedThumbnailAndCancel()
{
    KelpraWindow kelpra;
    WriteFile(kelpra.Source("pic.png"), "not really");
    kelpra.Open();
    kelpra.SelectTarget("000002F");
    // No file selected: nothing, not even a message.
    kelpra.window->cmdImport_Click(0);
    QVERIFY(kelpra.env.boxes.isEmpty());
    QVERIFY(kelpra.env.notices.isEmpty());
    // A double-click on the thumbnail opens nothing.
    kelpra.window->fileImport->setCurrentRow(0);
    kelpra.window->imgCtrlImport_DoubleClick();
    QVERIFY(kelpra.env.openedUrls.isEmpty());
    QVERIFY(kelpra.env.startedPrograms.isEmpty());
    QVERIFY(QApplication::topLevelWidgets().size() > 0);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible() || widget == kelpra.window.get(), qPrintable(widget->objectName()));
    // Cancel ends the window, and with it the program; nothing is written.
    kelpra.window->show();
    QSignalSpy finished(kelpra.window.get(), &QDialog::finished);
    kelpra.window->cmdImport_Click(1);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!kelpra.window->isVisible());
    QCOMPARE(DocumentCount(), 5);
}

QTEST_MAIN(KelpraTest)
#include "tst_kelpra.moc"
