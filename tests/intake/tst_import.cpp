// The import dialog: drives, the folder tree read lazily, the file list and its thumbnail,
// and importing the selected files into the folder picked in the target tree.
#include "support/ImageFixtures.h"
#include "support/ImportFixtures.h"
#include "support/TestEnvironment.h"
#include "support/WithoutFileOverride.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "intake/DialogTree.h"
#include "intake/frmImport.h"
#include "mainwindow/frmMain.h"
#include "platform/Drives.h"
#include "platform/FileListBox.h"
#include "platform/FileNameBytes.h"
#include "platform/ImageControl.h"
#include "platform/PictureButton.h"
#include "platform/TreeControl.h"
#include "viewer/frmDocView.h"
#include "views/DataGrid.h"
#include "views/GridDataControl.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QStorageInfo>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <dirent.h>

#include <memory>

namespace {
// Encodes a plain picture in memory. The size is what tells pictures apart in the thumbnail
// checks, 40 wide by default against 50 for C.jpg. The format has to be named because a buffer has
// no file ending to take it from.
QByteArray PngBytes(int width = 40, int height = 30)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The names come sorted, so a list taken before a run can be compared directly with one taken
// after it.
QStringList DataFiles(const TestEnvironment &env) { return QDir(env.DataFile("")).entryList(QDir::Files, QDir::Name); }

// The sample filing in a loaded main window, a folder of source files, and the dialog.
struct ImportDialog {
    // The members are already built when this body runs, so the order here is what counts: the
    // filing is loaded first, then the main window reads it, and the dialog comes last because its
    // target tree is filled as it is constructed.
    ImportDialog()
    {
        env.LoadSampleFiling();
        main.MDIForm_Load();
        // The flag is global and is read while locked folders are handled, so it is put down
        // before the dialog exists. The tests of the locked folder 000003F depend on that.
        gbUnlockAll = false;
        dialog = std::make_unique<frmImport>();
    }

    // A path in the source folder; the folder itself, ending in "/", for an empty name.
    QString Source(const QString &name = QString()) const { return sources.path() + u'/' + name; }

    // The folder-tree node of a folder, reached from "/" by expanding each folder on the way
    // and the folder itself.
    QTreeWidgetItem *ExpandTo(const QString &folder) const
    {
        // The top level has one node for each mounted drive, so "/" is looked up by its path. The
        // walk starts there even if the wanted folder lies on a drive that has a node of its own.
        // With no match the node stays null.
        QTreeWidgetItem *node = nullptr;
        for (int i = 0; i < dialog->ptrvwFol->topLevelItemCount(); ++i)
            if (dialog->FolderPath(dialog->ptrvwFol->topLevelItem(i)) == u"/")
                node = dialog->ptrvwFol->topLevelItem(i);
        // Cleaning the path and skipping empty parts lets it end in "/" or not: "/tmp/abc/" gives
        // "tmp" and "abc".
        for (const QString &name : QDir::cleanPath(folder).split(u'/', Qt::SkipEmptyParts)) {
            if (!node)
                return nullptr;
            // The children can be searched only after this, since an unread node holds nothing but
            // its placeholder. On a node already open the call changes nothing.
            node->setExpanded(true);
            QTreeWidgetItem *next = nullptr;
            for (int i = 0; i < node->childCount(); ++i)
                if (node->child(i)->text(0) == name)
                    next = node->child(i);
            // A name that was not found makes this null, which ends the walk at the next turn, or
            // at the final return if it was the last name.
            node = next;
        }
        // The loop opens just the parents, so the folder asked for is opened here.
        if (node)
            node->setExpanded(true);
        return node;
    }

    // Lists the source folder as a click on its node does, and selects the named files.
    void ListAndSelect(const QStringList &names) const
    {
        QTreeWidgetItem *node = ExpandTo(sources.path());
        // A failed check returns from this helper alone. The calling test is marked as failed but
        // goes on with its next line.
        QVERIFY(node);
        dialog->ptrvwFol_NodeClick(node);
        QCOMPARE(dialog->fileImport->Path(), sources.path() + "/");
        SelectFiles(*dialog, names);
    }

    // The leading "::" reaches the fixture's function; a plain name would find this member, which
    // takes one argument.
    void SelectTarget(const QString &key) const { ::SelectTarget(*dialog, key); }

    // Members are built in this order and destroyed in reverse, so the environment is there before
    // the windows and outlives them.
    TestEnvironment env{false};
    frmMain main;
    // Held by pointer because the dialog must not be built before the constructor body has loaded
    // the filing.
    std::unique_ptr<frmImport> dialog;
    // Deletes the folder with its contents when destroyed, so tests leave their source files
    // lying. A test that takes away a folder's access rights has to give them back first.
    QTemporaryDir sources;
};
}

// QtTest runs each private slot, and one that has a "_data" partner once for each row of it. The
// tests that touch the filing set up their own environment, so none relies on what another filed.
class ImportTest : public QObject {
    Q_OBJECT
private slots:
    void opening();
    void drives_data();
    void drives();
    void foldersReadLazily();
    void foldersThatCannotBeRead_data();
    void foldersThatCannotBeRead();
    void fileListAndThumbnail();
    void keysListTheFolderTheyReach();
    void keyboardKeepsTheChoice();
    void thumbnailDoubleClick_data();
    void thumbnailDoubleClick();
    void importRuns_data();
    void importRuns();
    void targetRefusals_data();
    void targetRefusals();
    void importingAgain();
    void namesThatAreNoUtf8();
    void thumbnailOfANameInBytes();
    void hugePicturesAreFiledAndRefusedWhenShown();
    void runsLongerThanOneCopyGroup_data();
    void runsLongerThanOneCopyGroup();
    void aFailureStopsTheRun_data();
    void aFailureStopsTheRun();
    void noNumberLeftStopsTheRun();
    void withoutMainWindow();
    void openedFromTheMainWindow_data();
    void openedFromTheMainWindow();
};

// Nothing is clicked before these checks, so they describe the state the constructors leave
// behind.
void ImportTest::opening()
{
    ImportDialog s;
    frmImport &dialog = *s.dialog;
    QCOMPARE(dialog.windowTitle(), QString("Import Documents"));
    // The four captions are joined so that one comparison covers them and a mismatch prints them
    // all. The indexes follow the label array, not the order on the screen.
    QCOMPARE(dialog.lblImport[2]->text() + "|" + dialog.lblImport[0]->text() + "|" + dialog.lblImport[1]->text() +
                 "|" + dialog.lblImport[7]->text(),
             QString("Import Data|Import From:|Import To:|Thumbnail View:"));
    QCOMPARE(dialog.imgCtrlImport->toolTip(), QString("Thumbnail image"));
    QCOMPARE(dialog.fileImport->selectionMode(), QAbstractItemView::ExtendedSelection);
    // "/" is the first drive, selected, and its files are listed.
    QVERIFY(dialog.ptrvwFol->topLevelItemCount() >= 1);
    QTreeWidgetItem *root = dialog.ptrvwFol->topLevelItem(0);
    QCOMPARE(root->text(0), QString("/"));
    QCOMPARE(dialog.ptrvwFol->SelectedNode(), root);
    QCOMPARE(dialog.fileImport->Path(), QString("/"));
    // Every drive is offered for expansion unread, none is a pseudo file system, each
    // mount point once.
    QStringList mountPoints;
    for (int i = 0; i < dialog.ptrvwFol->topLevelItemCount(); ++i) {
        QTreeWidgetItem *drive = dialog.ptrvwFol->topLevelItem(i);
        // The placeholder child is what gives a node its expansion mark while its folder is still
        // unread.
        QCOMPARE(Captions(drive), QStringList{frmImport::kPlaceholder});
        // -99 in the node's data means not read yet. Expanding the node turns it to 0, as
        // foldersReadLazily() checks.
        QCOMPARE(TreeControl::NodeData(drive).toInt(), -99);
        QVERIFY(!drive->isExpanded());
        mountPoints << dialog.FolderPath(drive);
    }
    // removeDuplicates() returns how many entries it took out, so 0 means that every mount point
    // was different.
    QCOMPARE(mountPoints.removeDuplicates(), 0);
    // The names end in "/" because FolderPath() does. Without it none could match and the check
    // would always pass.
    for (const QString &pseudo : QStringList{"/proc/", "/sys/", "/dev/", "/dev/pts/", "/run/"})
        QVERIFY2(!mountPoints.contains(pseudo), qPrintable(pseudo));
    // The target tree holds the live filing without the system cabinets and selects nothing.
    QVERIFY(dialog.ptrvwImport[0]->Find("000002F"));
    // A key is the number followed by a letter for the level: C for a cabinet, D for a drawer, F
    // for a folder and O for a document. Folder 2 and document 1 share the tree without a clash.
    QVERIFY(dialog.ptrvwImport[0]->Find("00000001O"));
    QVERIFY(!dialog.ptrvwImport[0]->Find("000001C"));
    QVERIFY(!dialog.ptrvwImport[0]->SelectedNode());
    // The casts give the three controls one common type, which the braced list needs for the loop.
    for (QAbstractScrollArea *control : {static_cast<QAbstractScrollArea *>(dialog.ptrvwImport[0]),
                                         static_cast<QAbstractScrollArea *>(dialog.ptrvwFol),
                                         static_cast<QAbstractScrollArea *>(dialog.fileImport)})
        QCOMPARE(control->viewport()->palette().color(control->viewport()->backgroundRole()), QColor(234, 244, 255));
    dialog.Form_KeyUp(112);
    // value(0) gives an empty entry if no help was opened, so the comparison fails cleanly where
    // an index would run out of range.
    QCOMPARE(HelpTopicOf(s.env.openedUrls.value(0)), QString("1014"));
}

// The rows describe mounts as plain values, so the rules are checked without any of these drives
// being present on the machine.
void ImportTest::drives_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<QString>("share");
    QTest::addColumn<bool>("pseudo");
    // The kind travels as an int, which QtTest stores and prints without further declarations.
    // drives() casts it back.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    const int fixed = int(DriveType::Fixed), removable = int(DriveType::Removable), cd = int(DriveType::CdRom),
              network = int(DriveType::Network);
    QTest::newRow("the root disk") << QByteArray("ext4") << "/" << "" << false << fixed << "/";
    QTest::newRow("a container's root") << QByteArray("overlay") << "/" << "" << false << fixed << "/";
    // The type alone does not decide: this tmpfs is offered as a drive, while the tmpfs mounts on
    // /run and /dev/shm below are not.
    QTest::newRow("/tmp in memory") << QByteArray("tmpfs") << "/tmp" << "" << false << fixed << "/tmp";
    // The hidden mounts state a kind and a caption as well, since drives() checks all three
    // answers for every row.
    QTest::newRow("/run") << QByteArray("tmpfs") << "/run" << "" << true << fixed << "/run";
    QTest::newRow("a user's run folder") << QByteArray("tmpfs") << "/run/user/1000" << "" << true << fixed
                                         << "/run/user/1000";
    QTest::newRow("/dev/shm") << QByteArray("tmpfs") << "/dev/shm" << "" << true << fixed << "/dev/shm";
    QTest::newRow("proc") << QByteArray("proc") << "/proc" << "" << true << fixed << "/proc";
    QTest::newRow("cgroups") << QByteArray("cgroup2") << "/sys/fs/cgroup" << "" << true << fixed << "/sys/fs/cgroup";
    QTest::newRow("an automount point") << QByteArray("autofs") << "/net" << "" << true << fixed << "/net";
    QTest::newRow("a stick under /media") << QByteArray("vfat") << "/media/anna/STICK" << "" << false << removable
                                          << "/media/anna/STICK";
    // The same type as the root disk, but the place it is mounted in makes it removable. Lying
    // under /run does not make it a pseudo file system either.
    QTest::newRow("a disk the desktop mounted") << QByteArray("ext4") << "/run/media/anna/Backup" << "" << false
                                                << removable << "/run/media/anna/Backup";
    QTest::newRow("a CD") << QByteArray("iso9660") << "/media/cdrom" << "" << false << cd << "/media/cdrom";
    // Here the type outweighs the place: a disc format under /run/media is a CD, not a removable
    // disk.
    QTest::newRow("a DVD") << QByteArray("udf") << "/run/media/anna/FILM" << "" << false << cd << "/run/media/anna/FILM";
    QTest::newRow("a second disk under /mnt") << QByteArray("xfs") << "/mnt/data" << "" << false << fixed
                                              << "/mnt/data";
    // A network drive's caption puts the share before the mount point. The local drives above have
    // no share and show the mount point alone.
    QTest::newRow("NFS") << QByteArray("nfs4") << "/mnt/docs" << "server:/export/docs" << false << network
                         << "server:/export/docs /mnt/docs";
    QTest::newRow("CIFS") << QByteArray("cifs") << "/mnt/share" << "//server/docs" << false << network
                          << "//server/docs /mnt/share";
    QTest::newRow("SSHFS") << QByteArray("fuse.sshfs") << "/home/anna/remote" << "anna@host:/srv" << false << network
                           << "anna@host:/srv /home/anna/remote";
}

void ImportTest::drives()
{
    QFETCH(QByteArray, type);
    QFETCH(QString, mountPoint);
    QFETCH(QString, share);
    QFETCH(bool, pseudo);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QCOMPARE(IsPseudoFileSystem(type, mountPoint), pseudo);
    QCOMPARE(int(DriveTypeOf(type, mountPoint)), kind);
    // Built from the row's own values in the order mount point, share, kind. For NFS "/mnt/docs"
    // and "server:/export/docs" become "server:/export/docs /mnt/docs".
    QCOMPARE(DriveCaption({mountPoint, share, DriveType(kind)}), caption);
}

void ImportTest::foldersReadLazily()
{
    ImportDialog s;
    // Source() adds "/" and then the empty name, so base ends in "/" and names can be appended to
    // it directly.
    const QString base = s.Source();
    for (const char *folder : {"A&B/inner", "empty", ".hidden", "zeta"})
        QVERIFY(QDir(base).mkpath(folder));
    QVERIFY(QFile::link(base + "empty", base + "link to empty"));
    WriteFile(base + "file.txt", "text");
    // The folders above must exist by now, because this call reads the source folder and it is not
    // read a second time.
    QTreeWidgetItem *node = s.ExpandTo(base);
    QVERIFY(node);
    QVERIFY(node->isExpanded());
    // 0 marks the node as read, against the -99 of its unread children.
    QCOMPARE(TreeControl::NodeData(node).toInt(), 0);
    // By name; hidden folders and links to folders too; files are no folders; "&" shown once.
    QCOMPARE(Captions(node), QStringList({".hidden", "A&B", "empty", "link to empty", "zeta"}));
    for (int i = 0; i < node->childCount(); ++i) {
        QCOMPARE(Captions(node->child(i)), QStringList{frmImport::kPlaceholder});
        QCOMPARE(TreeControl::NodeData(node->child(i)).toInt(), -99);
        QCOMPARE(s.dialog->FolderPath(node->child(i)), base + node->child(i)->text(0) + "/");
    }
    // A folder is read on its first expansion only.
    QTreeWidgetItem *ab = node->child(1);
    // Made after the source folder was read but before A&B was, so it still shows up. "third",
    // made after that reading, does not.
    QVERIFY(QDir(base).mkpath("A&B/second"));
    ab->setExpanded(true);
    QCOMPARE(Captions(ab), QStringList({"inner", "second"}));
    QVERIFY(QDir(base).mkpath("A&B/third"));
    // Collapsing first makes the next line a real second expansion; on an open node it would do
    // nothing.
    ab->setExpanded(false);
    ab->setExpanded(true);
    QCOMPARE(Captions(ab), QStringList({"inner", "second"}));
    // A folder without sub-folders loses its expansion mark, silently.
    QTreeWidgetItem *empty = node->child(2);
    // Index 2 in the sorted list above. Reading it finds no folders, so the placeholder goes and
    // nothing replaces it.
    empty->setExpanded(true);
    QCOMPARE(empty->childCount(), 0);
    QCOMPARE(TreeControl::NodeData(empty).toInt(), 0);
    QVERIFY(s.env.boxes.isEmpty());
    // The placeholder is no folder: clicking it lists nothing new.
    s.dialog->ptrvwFol_NodeClick(ab);
    QCOMPARE(s.dialog->fileImport->Path(), base + "A&B/");
    // Index 4 is zeta, which is still unread, so its first child is the placeholder. The path must
    // stay at A&B, listed just before.
    s.dialog->ptrvwFol_NodeClick(s.ExpandTo(base)->child(4)->child(0));
    QCOMPARE(s.dialog->fileImport->Path(), base + "A&B/");
}

void ImportTest::foldersThatCannotBeRead_data()
{
    QTest::addColumn<QString>("reason");
    QTest::newRow("the folder was removed after it was shown") << "removed";
    QTest::newRow("the folder gives no access") << "no access";
}

// Both cases lead to the same result: a click is ignored silently, an expansion reports the drive
// once, and the node then counts as empty.
void ImportTest::foldersThatCannotBeRead()
{
    QFETCH(QString, reason);
    ImportDialog s;
    const QString base = s.Source();
    QVERIFY(QDir(base).mkpath("shut/inner"));
    WriteFile(base + "shut/inside.txt", "x");
    WriteFile(base + "listed.txt", "x");
    QTreeWidgetItem *node = s.ExpandTo(base);
    QVERIFY(node);
    s.dialog->ptrvwFol_NodeClick(node);
    // The list is filled first, so that the later check can tell a list left alone from one that
    // was emptied.
    QCOMPARE(Listed(s.dialog->fileImport), QStringList{"listed.txt"});
    QTreeWidgetItem *shut = node->child(0);
    std::unique_ptr<WithoutFileOverride> asUser;
    if (reason == "removed") {
        // The tree is not told of this, so the node for the folder stays there to be clicked.
        QVERIFY(QDir(base + "shut").removeRecursively());
    } else {
        // An empty set takes away every right, the owner's included. A privileged process could
        // still read the folder, hence the override dropped in the next line.
        QVERIFY(QFile::setPermissions(base + "shut", {}));
        asUser = std::make_unique<WithoutFileOverride>();
        // access() would answer for the real user, whom the capabilities dropped do not concern.
        DIR *shutFolder = ::opendir(QFile::encodeName(base + "shut").constData());
        // If the folder still opens, the case cannot be produced here and the row is skipped, not
        // failed. The handle is closed first because QSKIP leaves the function.
        if (shutFolder) {
            ::closedir(shutFolder);
            QSKIP("this process reads every folder whatever its modes");
        }
    }
    // Clicking it leaves the list as it was, without a message.
    s.dialog->ptrvwFol_NodeClick(shut);
    QCOMPARE(Listed(s.dialog->fileImport), QStringList{"listed.txt"});
    QCOMPARE(s.dialog->fileImport->Path(), base);
    QVERIFY(s.env.boxes.isEmpty());
    // Expanding has to read the folder, and unlike the click before it reports the failure.
    shut->setExpanded(true);
    QCOMPARE(s.env.BoxTexts(), QStringList{"Device not ready"});
    QCOMPARE(s.env.boxes[0].title, QString("Drive Error"));
    QCOMPARE(s.env.boxes[0].icon, MsgIcon::None);
    QCOMPARE(s.env.boxes[0].buttons, MsgButtons::Ok);
    // The placeholder goes even though reading failed, which leaves nothing to expand.
    QCOMPARE(shut->childCount(), 0);
    // Not tried again while the dialog is open.
    shut->setExpanded(false);
    shut->setExpanded(true);
    QCOMPARE(s.env.boxes.size(), 1);
    // The rights are restored so that the temporary folder can be deleted at the end. In the
    // "removed" case there is no override to end and no folder to change, so the result of
    // setPermissions() is not checked.
    asUser.reset();
    QFile::setPermissions(base + "shut", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void ImportTest::fileListAndThumbnail()
{
    ImportDialog s;
    WriteFile(s.Source("b.txt"), "text");
    WriteFile(s.Source("a.png"), PngBytes());
    WriteFile(s.Source("C.jpg"), PngBytes(50, 50));  // read by its content
    WriteFile(s.Source(".hidden.png"), PngBytes());
    QVERIFY(QDir(s.Source()).mkpath("sub folder"));
    QVERIFY(QFile::link(s.Source("b.txt"), s.Source("link to b")));
    // The target "gone" is not created, so this link leads nowhere and must stay out of the list,
    // unlike the link to b.txt.
    QVERIFY(QFile::link(s.Source("gone"), s.Source("broken link")));
    s.ListAndSelect({});
    // Sorted without regard to case, since C.jpg would otherwise come before a.png. The hidden
    // file and the sub-folder are missing as well.
    QCOMPARE(Listed(s.dialog->fileImport), QStringList({"a.png", "b.txt", "C.jpg", "link to b"}));

    s.dialog->show();
    // The clicks below aim at the rows' places on the screen, so the window has to be laid out and
    // shown first.
    QVERIFY(QTest::qWaitForWindowExposed(s.dialog.get()));
    FileListBox *list = s.dialog->fileImport;
    // Sends a real mouse click to the middle of a row, so that the list's own handling of Shift
    // and Ctrl is part of the test.
    auto click = [list](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
    };
    click(0, Qt::NoModifier);
    QCOMPARE(s.dialog->imgCtrlImport->FileName(), s.Source("a.png"));
    QCOMPARE(s.dialog->imgCtrlImport->ImageWidth(), 40);
    // Shift+click takes the range; the thumbnail follows the last click.
    click(2, Qt::ShiftModifier);
    // The first click set the anchor at row 0, so Shift+click on row 2 selects rows 0 to 2.
    QCOMPARE(list->SelectedFileNames(), QStringList({"a.png", "b.txt", "C.jpg"}));
    QCOMPARE(s.dialog->imgCtrlImport->FileName(), s.Source("C.jpg"));
    QCOMPARE(s.dialog->imgCtrlImport->ImageWidth(), 50);
    // Ctrl+click takes one out; a file that is no picture empties the thumbnail.
    click(1, Qt::ControlModifier);
    QCOMPARE(list->SelectedFileNames(), QStringList({"a.png", "C.jpg"}));
    // The click took b.txt out of the selection yet made it the current row. The thumbnail goes by
    // the current row, so it empties although two pictures are still selected.
    QCOMPARE(s.dialog->imgCtrlImport->FileName(), QString());
    QVERIFY(!s.dialog->imgCtrlImport->HasImage());
    click(3, Qt::ControlModifier);
    // The link is listed and selected under its own name, not under that of b.txt.
    QCOMPARE(list->SelectedFileNames(), QStringList({"a.png", "C.jpg", "link to b"}));
    QVERIFY(s.env.boxes.isEmpty());
}

void ImportTest::keysListTheFolderTheyReach()
{
    ImportDialog s;
    for (const char *folder : {"one", "two", "three"}) {
        QVERIFY(QDir(s.Source()).mkpath(folder));
        // Each folder holds one file named after it, so the list itself shows which folder was
        // read.
        WriteFile(s.Source(folder) + "/in " + folder + ".txt", "text");
    }
    QTreeWidgetItem *sources = s.ExpandTo(s.Source());
    QVERIFY(sources);
    s.dialog->show();
    // Keys go to the active window, so being visible is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(s.dialog.get()));
    TreeControl *tree = s.dialog->ptrvwFol;
    // A click lists the folder, as before; the keys then move from there.
    tree->scrollToItem(sources->child(0));
    // A real click, since it also gives the tree the focus and the current node from which the
    // arrow keys move. Child 0 is "one".
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(sources->child(0)).center());
    QCOMPARE(s.dialog->fileImport->Path(), s.Source("one/"));
    // Each key with the folder it must reach, relative to the source folder. By name the order is
    // one, three, two, so Down from "one" lands on "three". The empty name stands for the source
    // folder itself.
    const struct {
        Qt::Key key;
        const char *listed;
    } steps[] = {
        {Qt::Key_Down, "three/"},  // by name
        {Qt::Key_Down, "two/"},
        {Qt::Key_Up, "three/"},
        {Qt::Key_Left, ""},  // up to the folder they lie in
    };
    for (const auto &step : steps) {
        QTest::keyClick(tree, step.key);
        // The list must follow at once, with no Enter or click between the key and this check.
        QCOMPARE(s.dialog->fileImport->Path(), s.Source(step.listed));
    }
    // The source folder holds nothing but folders, so its file list is empty.
    QCOMPARE(Listed(s.dialog->fileImport), QStringList());
    QTest::keyClick(tree, Qt::Key_Right);  // the folder is open: to its first sub-folder
    QCOMPARE(Listed(s.dialog->fileImport), QStringList{"in one.txt"});
}

void ImportTest::keyboardKeepsTheChoice()
{
    ImportDialog s;
    WriteFile(s.Source("scan.png"), PngBytes());
    frmImport &dialog = *s.dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The user's choice: the source folder clicked, its file and the target folder selected.
    QTreeWidgetItem *sources = s.ExpandTo(s.Source());
    QVERIFY(sources);
    dialog.ptrvwFol->scrollToItem(sources);
    // A real click leaves the focus in the folder tree, where the walk with Tab below begins.
    QTest::mouseClick(dialog.ptrvwFol->viewport(), Qt::LeftButton, {},
                      dialog.ptrvwFol->visualItemRect(sources).center());
    SelectFiles(dialog, {"scan.png"});
    s.SelectTarget("000002F");
    // Waits if needed, since focus can arrive late. Selecting the file and the target must not
    // have moved it away.
    QTRY_VERIFY(dialog.ptrvwFol->hasFocus());
    // Just outside the thumbnail, where its focus frame is drawn; what it shows left out.
    const QRect thumbnail(dialog.imgCtrlImport->mapTo(&dialog, QPoint(0, 0)), dialog.imgCtrlImport->size());
    // Returns just the strip around the thumbnail. The grab is 3 pixels wider on each side, so the
    // thumbnail starts at (3, 3) in it and is painted black; two strips then differ only by what
    // is drawn around it.
    const auto frameBand = [&dialog, thumbnail] {
        QImage band = dialog.grab(thumbnail.adjusted(-3, -3, 3, 3)).toImage();
        // The painter is a temporary and ends with this statement, so it is finished with the
        // image before the image is returned.
        QPainter(&band).fillRect(QRect(QPoint(3, 3), thumbnail.size()), Qt::black);
        return band;
    };
    // The strip without a focus frame, taken while the folder tree has the focus. Later strips are
    // compared with it.
    const QImage unfocused = frameBand();
    // The key goes to whichever widget has the focus at that moment, so the walk follows the
    // dialog's real tab order.
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    const QString files = "SELECT count(*) FROM Document WHERE Name='scan.png'";

    // The choices, then Import, then the ways out; Enter on a choice changes nothing.
    const QStringList stops{"ptrvwFol", "fileImport", "ptrvwImport0", "imgCtrlImport", "cmdImport0"};
    // Each turn checks where the focus is, presses Enter there and moves on with Tab. Import is
    // reached but not pressed, because Enter on it would start the run.
    for (const QString &stop : stops) {
        QCOMPARE(QApplication::focusWidget()->objectName(), stop);
        const bool onThumbnail = stop == "imgCtrlImport";
        // The strip has to differ from the unfocused one exactly when the thumbnail is the stop,
        // so a frame that is missing or left behind fails.
        QVERIFY2((frameBand() != unfocused) == onThumbnail, qPrintable(stop));
        if (stop != "cmdImport0") {
            press(Qt::Key_Return);
            QVERIFY2(dialog.isVisible(), qPrintable(stop));
            QCOMPARE(FirstValue(files), QString("0"));
        }
        press(Qt::Key_Tab);
    }
    // The fifth Tab leaves Import and reaches the next button, which closes the dialog when
    // pressed further down.
    QCOMPARE(QApplication::focusWidget(), dialog.cmdImport[1]);
    QCOMPARE(frameBand(), unfocused);
    QCOMPARE(s.env.boxes.size(), 0);
    // File and target are still selected after the whole walk, and the import below relies on
    // them.
    QCOMPARE(dialog.fileImport->SelectedFileNames(), QStringList{"scan.png"});
    QCOMPARE(dialog.ptrvwImport[0]->SelectedKey(), QString("000002F"));

    // A button with the focus is pressed by Enter.
    press(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), dialog.cmdImport[0]);
    press(Qt::Key_Return);
    QCOMPARE(s.env.notices, QStringList{"Successfully imported selected files."});
    QCOMPARE(FirstValue(files), QString("1"));
    QVERIFY(dialog.isVisible());
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.cmdImport[1]);
    press(Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
}

void ImportTest::thumbnailDoubleClick_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("opensIn");
    QTest::newRow("a type for the viewer") << "scan.png" << "viewer";
    // The content is a picture, so the thumbnail shows it, but the double click chooses the
    // program by the file's ending.
    QTest::newRow("a picture of a type for the desktop's program") << "scan.dat" << "desktop";
    QTest::newRow("an empty thumbnail") << "notes.txt" << "nothing";
}

void ImportTest::thumbnailDoubleClick()
{
    QFETCH(QString, file);
    QFETCH(QString, opensIn);
    ImportDialog s;
    WriteFile(s.Source(file), file.endsWith(".txt") ? QByteArray("notes") : PngBytes());
    s.ListAndSelect({});
    // Makes the file current without the mouse, which is enough to fill the thumbnail.
    s.dialog->fileImport->setCurrentRow(0);
    QString shown;
    // Starts as true, so that false can come only from a viewer that was really seen without its
    // toolbar.
    bool toolbarShown = true;
    // Set up before the double click, because a modal window keeps that call from returning until
    // someone closes it. The callback notes what was opened and closes it.
    const auto watch = WhenModalShown([&](QWidget *modal) {
        shown = modal->objectName();
        if (auto *viewer = qobject_cast<frmDocView *>(modal))
            toolbarShown = viewer->tbarView->isVisible();
        modal->close();
    });
    s.dialog->imgCtrlImport_DoubleClick();
    // If no modal window came up, the name is still empty, which is what the other two rows
    // expect.
    QCOMPARE(shown, opensIn == "viewer" ? QString("frmDocView") : QString());
    if (opensIn == "viewer")
        QVERIFY(!toolbarShown);
    QCOMPARE(s.env.openedUrls.size(), opensIn == "desktop" ? 1 : 0);
    if (opensIn == "desktop")
        QCOMPARE(s.env.openedUrls[0].toLocalFile(), s.Source(file));
    QVERIFY(s.env.boxes.isEmpty());
}

void ImportTest::importRuns_data()
{
    QTest::addColumn<QStringList>("files");     // written into the source folder
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("imported");  // name|stored name|kind, in order
    // The ends of the two refusal messages; the rows put the file's name before them.
    const QString forbidden = "' since it has one of these characters ~ \\ / : * ? \" < > |";
    const QString duplicate = "' since it causes a duplicate entry.";
    const QString all = "Successfully imported selected files.";
    const QString some = "Successfully imported some of the selected files.";
    // New documents are numbered from 00000006 on. The stored name is the number with the file's
    // ending in its own case, and the kind follows the ending: 2 for .doc and 1 for .JPG here.
    QTest::newRow("two files, one left unselected")
        << QStringList{"Letter.doc", "Other.txt", "Photo.JPG"} << QStringList{"Letter.doc", "Photo.JPG"}
        << QStringList{} << all << QStringList{"Letter.doc|00000006.doc|2", "Photo.JPG|00000007.JPG|1"};
    // A refused file uses up no number: Letter.doc comes second but still gets 00000006.
    QTest::newRow("an editor's lock file among good files")
        << QStringList{"~$report.doc", "Letter.doc"} << QStringList{"~$report.doc", "Letter.doc"}
        << QStringList{"Failed to import file '~$report.doc" + forbidden} << some
        << QStringList{"Letter.doc|00000006.doc|2"};
    QTest::newRow("a name the folder holds, in another case")
        << QStringList{"invoice APRIL", "memo.jpeg"} << QStringList{"invoice APRIL", "memo.jpeg"}
        << QStringList{"Failed to import file 'invoice APRIL" + duplicate} << some
        << QStringList{"memo.jpeg|00000006.jpeg|5"};
    // With nothing imported there is no summary, just the boxes.
    QTest::newRow("every file refused, one box each")
        << QStringList{"a:b.txt", "Contract"} << QStringList{"a:b.txt", "Contract"}
        << QStringList{"Failed to import file 'a:b.txt" + forbidden, "Failed to import file 'Contract" + duplicate}
        << "" << QStringList{};
    // Documents in the recycle bin do not count as duplicates.
    QTest::newRow("a name only the recycle bin holds")
        << QStringList{"Old Invoice"} << QStringList{"Old Invoice"} << QStringList{} << all
        << QStringList{"Old Invoice|00000006|5"};
    // The ending .backup is not carried over to the stored name, while .jpeg above is. The full
    // name stays in the document's Name.
    QTest::newRow("names with an ampersand and without extension")
        << QStringList{"R&D notes.backup", "README"} << QStringList{"R&D notes.backup", "README"} << QStringList{}
        << all << QStringList{"R&D notes.backup|00000006|5", "README|00000007|5"};
    // An empty selection ends without a message of any kind.
    QTest::newRow("no file selected") << QStringList{"Letter.doc"} << QStringList{} << QStringList{} << ""
                                      << QStringList{};
}

void ImportTest::importRuns()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, boxes);
    QFETCH(QString, summary);
    QFETCH(QStringList, imported);
    ImportDialog s;
    // Size and content differ from file to file: the first has 1007 bytes of 'a', the second 2007
    // of 'b'. Mixed-up copies or sizes would therefore show.
    for (int i = 0; i < files.size(); ++i)
        WriteFile(s.Source(files[i]), QByteArray(1000 * (i + 1) + 7, char('a' + i)));
    s.ListAndSelect(selected);
    s.SelectTarget("000002F");
    // Kept for the runs that import nothing, after which the main window must not have moved.
    const QString listedBefore = s.main.ptrvwVobix[0]->SelectedKey();
    const int documents = DocumentCount();
    s.dialog->cmdImport_Click(0);

    QCOMPARE(s.env.BoxTexts(), boxes);
    for (const MsgBoxRequest &box : s.env.boxes)
        QCOMPARE(box.icon, MsgIcon::Information);
    QCOMPARE(s.env.notices, summary.isEmpty() ? QStringList{} : QStringList{summary});
    QCOMPARE(DocumentCount(), documents + imported.size());
    for (const QString &entry : imported) {
        const QStringList parts = entry.split('|');
        // The number is the first eight characters of the stored name: "00000007.JPG" gives
        // "00000007".
        const QString name = parts[0], stored = parts[1], id = stored.left(8);
        const QByteArray content = FileBytes(s.Source(name));
        // Joins the row into one string, such as "000002|Letter.doc|00000006.doc|2|1007|", then
        // today's date and "|0". In SQL a single NULL makes the whole string NULL, so a column
        // left unset fails too.
        QCOMPARE(FirstValue("SELECT FolderID||'|'||Name||'|'||FileName||'|'||FileType||'|'||FileSize||'|'||DocDate||'|'||"
                            "Del FROM Document WHERE DocumentID='" + id + "'"),
                 QString("000002|%1|%2|%3|%4|%5|0")
                     .arg(name, stored, parts[2])
                     .arg(content.size())
                     .arg(QDate::currentDate().toString(Qt::ISODate)));
        QCOMPARE(FileBytes(s.env.DataFile(stored)), content);
        // The new node must appear in both trees, below the target folder, without either being
        // loaded again.
        for (TreeControl *tree : {s.dialog->ptrvwImport[0], s.main.ptrvwVobix[0]}) {
            const QTreeWidgetItem *node = tree->Find(id + "O");
            QVERIFY(node);
            QCOMPARE(TreeControl::KeyOf(node->parent()), QString("000002F"));
            QCOMPARE(node->text(0), name);
            QCOMPARE(node->foreground(0).color(), QColor(134, 83, 15));
        }
    }
    // The dialog keeps its choices; the main window selects and lists the last new document.
    QStringList stillSelected = s.dialog->fileImport->SelectedFileNames();
    // Both lists are sorted alike because only the set of selected files matters, not its order.
    stillSelected.sort(Qt::CaseInsensitive);
    selected.sort(Qt::CaseInsensitive);
    QCOMPARE(stillSelected, selected);
    QCOMPARE(s.dialog->ptrvwImport[0]->SelectedKey(), QString("000002F"));
    if (imported.isEmpty()) {
        QCOMPARE(s.main.ptrvwVobix[0]->SelectedKey(), listedBefore);
        return;
    }
    // The middle part of the last entry without its ending: "Photo.JPG|00000007.JPG|1" gives
    // "00000007".
    const QString last = imported.last().section('|', 1, 1).left(8);
    QCOMPARE(s.main.ptrvwVobix[0]->SelectedKey(), last + "O");
    QCOMPARE(s.main.tdbgrdVobix->DataControl()->RecordCount(), 1);
    QCOMPARE(s.main.tdbgrdVobix->DataControl()->Value(0, "DocumentID").toString(), last);
}

void ImportTest::targetRefusals_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("box");
    QTest::newRow("no node") << "" << "Please select a folder to import into.";
    QTest::newRow("a drawer") << "000002D" << "Please select only a folder.";
    QTest::newRow("a document") << "00000001O" << "Please select only a folder.";
    QTest::newRow("a folder still locked") << "000003F" << "Cannot import since the selected folder is locked.";
}

// The target is checked before any file is handled, so a refusal leaves one box, no summary, and
// the database and data folder as they were.
void ImportTest::targetRefusals()
{
    QFETCH(QString, key);
    QFETCH(QString, box);
    ImportDialog s;
    WriteFile(s.Source("Letter.doc"), "letter");
    s.ListAndSelect({"Letter.doc"});
    // The locked folder is selected as the program would, without its password.
    if (!key.isEmpty())
        QVERIFY(s.dialog->ptrvwImport[0]->SelectNode(key));
    const QStringList files = DataFiles(s.env);
    const int documents = DocumentCount();
    s.dialog->cmdImport_Click(0);
    QCOMPARE(s.env.BoxTexts(), QStringList{box});
    QCOMPARE(s.env.boxes[0].icon, MsgIcon::Information);
    QVERIFY(s.env.notices.isEmpty());
    QCOMPARE(DocumentCount(), documents);
    QCOMPARE(DataFiles(s.env), files);
}

// Such a file imports like any other, its bytes copied, beside a plain one.
void ImportTest::namesThatAreNoUtf8()
{
    ImportDialog s;
    // Makes the files under names given as bytes, and has to live until the check at the end. The
    // names in "shown" are the ones the list displays.
    const FilesNamedInBytes files(QFile::encodeName(s.Source()));
    s.ListAndSelect(files.shown);
    s.SelectTarget("000002F");
    s.dialog->cmdImport_Click(0);

    QCOMPARE(s.env.BoxTexts(), QStringList{});
    QCOMPARE(s.env.notices, QStringList{"Successfully imported selected files."});
    CheckFiledByTheirBytes("000002", [&](const QString &stored) { return s.env.DataFile(stored); });
}

// A picture whose name is no UTF-8 shows when it is clicked, read by its name's bytes.
void ImportTest::thumbnailOfANameInBytes()
{
    ImportDialog s;
    // The byte E9 followed by a plain letter is not valid UTF-8. Each escape ends where it should
    // because neither "t" nor "." is a hex digit.
    const QByteArray name = "photo \xE9t\xE9.png";
    const QByteArray path = QFile::encodeName(s.Source()) + name;
    WriteFileAtBytes(path, PngBytes(40, 30));
    // Removes the file by its exact bytes. The guard is declared after the dialog fixture, so it
    // runs before the temporary folder is deleted.
    const auto removed = qScopeGuard([&path] { ::unlink(path.constData()); });
    WriteFile(s.Source("notes.txt"), "notes");
    s.ListAndSelect({});
    const QString shown = ShownFileName(FileNameFromBytes(name));
    QCOMPARE(Listed(s.dialog->fileImport), QStringList({"notes.txt", shown}));

    s.dialog->fileImport->setCurrentRow(1);
    QVERIFY(s.dialog->imgCtrlImport->HasImage());
    QCOMPARE(s.dialog->imgCtrlImport->ImageWidth(), 40);
    // Turned back into bytes, the path is the one written above, so nothing of the name was lost
    // on the way through the list.
    QCOMPARE(FileNameBytes(s.dialog->imgCtrlImport->FileName()), path);
    // A double click shows it in the viewer as well.
    QSize inViewer;
    // Takes the picture's size from the viewer before closing it. The size stays invalid if no
    // viewer opens, and the comparison below then fails.
    const auto watch = WhenModalShown([&](QWidget *modal) {
        if (auto *viewer = qobject_cast<frmDocView *>(modal))
            inViewer = viewer->ImgEdtView->Image().size();
        modal->close();
    });
    s.dialog->imgCtrlImport_DoubleClick();
    QCOMPARE(inViewer, QSize(40, 30));
    QVERIFY(s.env.boxes.isEmpty());
}

// Pictures that would decode to gigabytes are documents like any other: filed with the rest,
// odd names and all, and refused only when the viewer is asked to show one.
void ImportTest::hugePicturesAreFiledAndRefusedWhenShown()
{
    ImportDialog s;
    const FolderWithHugePictures folder(QFile::encodeName(s.Source()));
    const int documents = DocumentCount();
    s.ListAndSelect(folder.All());
    s.SelectTarget("000002F");
    s.dialog->cmdImport_Click(0);

    // Checked before the viewer is used, so the one box found at the end can only come from there.
    QVERIFY(s.env.boxes.isEmpty());
    QCOMPARE(s.env.notices, QStringList{"Successfully imported selected files."});
    folder.CheckFiled("000002", [&](const QString &stored) { return s.env.DataFile(stored); });
    QCOMPARE(DocumentCount(), documents + int(folder.All().size()));

    // A viewer separate from the dialog asks for the first huge picture by its stored name. It
    // must return false and say why.
    frmDocView viewer;
    QVERIFY(!viewer.LoadImage(FolderWithHugePictures::StoredName("000002", folder.hugePictures[0]), false));
    QCOMPARE(s.env.BoxTexts(), QStringList{"Error: 481 Failed to load the image."});
}

// A run of more files than are copied side by side: every file is filed, a picture too
// large to show among them, and a failure among the first files leaves nothing of any file
// after it.
void ImportTest::runsLongerThanOneCopyGroup_data()
{
    QTest::addColumn<bool>("thirdRemoved");
    QTest::newRow("a huge picture among the later files") << false;
    QTest::newRow("a failure before the later files") << true;
}

void ImportTest::runsLongerThanOneCopyGroup()
{
    QFETCH(bool, thirdRemoved);
    ImportDialog s;
    QStringList names;
    // The numbers are padded to two digits, so that sorting by name keeps f02 before f10 and the
    // files run in order. Number 35 alone is a TIFF.
    for (int number = 1; number <= 40; ++number)
        names << QString("f%1.%2").arg(number, 2, 10, QChar('0')).arg(number == 35 ? "tif" : "txt");
    // The TIFF claims 100000 by 100000 pixels. Each of the others contains its own name.
    for (const QString &name : names)
        WriteFile(s.Source(name), name == "f35.tif" ? TiffClaiming(1, 100000, 100000, false) : name.toUtf8());
    const int documents = DocumentCount();
    const QStringList dataFiles = DataFiles(s.env);
    s.ListAndSelect(names);
    s.SelectTarget("000002F");
    // Removed after listing and selecting, so the run still tries to import it.
    if (thirdRemoved)
        QVERIFY(QFile::remove(s.Source("f03.txt")));
    s.dialog->cmdImport_Click(0);

    // Without f03.txt just f01 and f02 are filed. The count of data files below shows that nothing
    // of the later ones stays behind, even if they were copied alongside.
    const int filed = thirdRemoved ? 2 : 40;
    QCOMPARE(DocumentCount(), documents + filed);
    QCOMPARE(DataFiles(s.env).size(), dataFiles.size() + filed);
    if (thirdRemoved) {
        QCOMPARE(s.env.BoxTexts(), QStringList{"Error: 53 Failed to import the files.\nNo such file or directory"});
        return;
    }
    QVERIFY(s.env.boxes.isEmpty());
    // The neighbours of the huge picture and the last file, to show that the run went on past it
    // to the end.
    QCOMPARE(FirstValue("SELECT count(*) FROM Document WHERE FolderID='000002' AND Name IN ('f34.txt', 'f35.tif', "
                        "'f36.txt', 'f40.txt')"),
             QString("4"));
}

void ImportTest::importingAgain()
{
    ImportDialog s;
    WriteFile(s.Source("Letter.doc"), "letter");
    s.ListAndSelect({"Letter.doc"});
    s.SelectTarget("000002F");
    s.dialog->cmdImport_Click(0);
    // The second run meets the document the first one filed. It is refused as a duplicate and adds
    // no summary.
    s.dialog->cmdImport_Click(0);
    QCOMPARE(s.env.BoxTexts(), QStringList{"Failed to import file 'Letter.doc' since it causes a duplicate entry."});
    QCOMPARE(s.env.notices, QStringList{"Successfully imported selected files."});
    QCOMPARE(FirstValue("SELECT count(*) FROM Document WHERE Name='Letter.doc'").toInt(), 1);

    // Into the locked folder Water, opened with the password in this dialog only: filed, and
    // listed in the main window without a second prompt.
    gbUnlockAll = true;
    // The flag is up just while the folder is selected, so the folder opens in this dialog without
    // a prompt and the import itself runs with the flag down again.
    s.SelectTarget("000003F");
    gbUnlockAll = false;
    QCOMPARE(s.dialog->ptrvwImport[0]->SelectedKey(), QString("000003F"));
    // The main window's tree still shows the folder as locked, so a prompt there would be
    // possible.
    QVERIFY(TreeControl::HasLockMark(s.main.ptrvwVobix[0]->Find("000003F")));
    // If a prompt did appear, this would close it, so the test would fail at Acted() and not hang.
    const auto prompt = WhenModalShown([](QWidget *modal) { modal->close(); });
    s.dialog->cmdImport_Click(0);
    QVERIFY(!prompt->Acted());
    // The number after 00000006, since the refused second run took none.
    QCOMPARE(FirstValue("SELECT FolderID||'|'||FileName FROM Document WHERE DocumentID='00000007'"),
             QString("000003|00000007.doc"));
    QCOMPARE(s.main.ptrvwVobix[0]->SelectedKey(), QString("00000007O"));
    QCOMPARE(s.main.tdbgrdVobix->DataControl()->RecordCount(), 1);
    // One from the first run and one from this one.
    QCOMPARE(s.env.notices.size(), 2);
}

void ImportTest::aFailureStopsTheRun_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("a source file removed after it was listed") << "removed";
    QTest::newRow("a row the database refuses") << "refused";
}

void ImportTest::aFailureStopsTheRun()
{
    QFETCH(QString, failure);
    ImportDialog s;
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        WriteFile(s.Source(name), name);
    s.ListAndSelect({"a.txt", "b.txt", "c.txt"});
    s.SelectTarget("000002F");
    // Either way b.txt fails, so the run has one file before the failure and one after it. The
    // trigger refuses that one name and lets other rows in.
    if (failure == "removed")
        QVERIFY(QFile::remove(s.Source("b.txt")));
    else
        gcnDB.Execute("CREATE TRIGGER refuse BEFORE INSERT ON Document WHEN NEW.Name='b.txt' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Taken after the failure is prepared and before the run, so any difference comes from the
    // import.
    const QStringList files = DataFiles(s.env);
    s.dialog->cmdImport_Click(0);
    // One error box with the failure's description, no summary; a.txt stays filed, b.txt
    // leaves nothing, c.txt is not handled.
    QCOMPARE(s.env.boxes.size(), 1);
    if (failure == "removed")
        QCOMPARE(s.env.boxes[0].text, QString("Error: 53 Failed to import the files.\nNo such file or directory"));
    else
        QVERIFY2(QRegularExpression("^Error: \\d+ Failed to import the files\\.\nrefused$")
                     .match(s.env.boxes[0].text)
                     .hasMatch(),
                 qPrintable(s.env.boxes[0].text));
    QCOMPARE(s.env.boxes[0].icon, MsgIcon::Critical);
    QVERIFY(s.env.notices.isEmpty());
    // Lists the documents filed after the sample's. A single entry means that neither b.txt nor
    // c.txt has a row.
    QCOMPARE(FirstValue("SELECT group_concat(Name||'='||FileName) FROM Document WHERE DocumentID>'00000005'"),
             QString("a.txt=00000006.txt"));
    // Sorted again because DataFiles() returns sorted names and the new one was appended at the
    // end.
    QStringList filed = QStringList(files) << "00000006.txt";
    filed.sort();
    QCOMPARE(DataFiles(s.env), filed);
    QCOMPARE(FileBytes(s.env.DataFile("00000006.txt")), QByteArray("a.txt"));
    // The failed file must not leave its transaction open, or later writes would become part of
    // it.
    QVERIFY(!gcnDB.InTransaction());
    // 00000007 is the number b.txt would have had.
    QVERIFY(!s.dialog->ptrvwImport[0]->Find("00000007O"));
    QCOMPARE(s.main.ptrvwVobix[0]->SelectedKey(), QString("00000006O"));
}

void ImportTest::noNumberLeftStopsTheRun()
{
    ImportDialog s;
    // The highest number taken, by a document in the recycle bin: none is left to give.
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, Del) VALUES ('99999999', '000002', 'Last', 1)");
    // The file itself could be imported; the missing number is the one reason it fails.
    WriteFile(s.Source("a.txt"), "a.txt");
    s.ListAndSelect({"a.txt"});
    s.SelectTarget("000002F");
    const QStringList files = DataFiles(s.env);
    s.dialog->cmdImport_Click(0);
    // The number's own box, then the import's, which says why.
    QCOMPARE(s.env.boxes.size(), 2);
    QCOMPARE(s.env.boxes[0].text, QString("Failed to create new document."));
    const QStringList lines = s.env.boxes[1].text.split('\n');
    QCOMPARE(lines.size(), 2);
    // The error's number is left open, and so is the wording of the second line, which only must
    // not be empty.
    QVERIFY2(QRegularExpression("^Error: \\d+ Failed to import the files\\.$").match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
    QVERIFY(!lines[1].trimmed().isEmpty());
    QCOMPARE(s.env.boxes[1].icon, MsgIcon::Critical);
    QVERIFY(s.env.notices.isEmpty());
    QCOMPARE(FirstValue("SELECT count(*) FROM Document WHERE Name='a.txt'").toInt(), 0);
    QCOMPARE(DataFiles(s.env), files);
}

void ImportTest::withoutMainWindow()
{
    // As the folder importer shows it: no main window, so no unlock is carried over and the
    // new nodes go into the dialog's tree only.
    TestEnvironment env;
    env.LoadSampleFiling();
    // No main window has been built in this test, which is what the dialog has to cope with.
    QVERIFY(!MainForm());
    frmImport dialog;
    QVERIFY(TreeControl::HasLockMark(dialog.ptrvwImport[0]->Find("000004C")));
    // Copies of one icon share their cache key, so equal keys mean that the folder's picture comes
    // from the dialogs' own set.
    QCOMPARE(dialog.ptrvwImport[0]->Find("000002F")->icon(0).cacheKey(),
             DialogTree::Pictures().Tree(3).cacheKey());
    QTemporaryDir sources;
    WriteFile(sources.filePath("Letter.doc"), "letter");
    // Lists the folder directly, without the folder tree.
    QVERIFY(dialog.fileImport->SetPath(sources.path()));
    dialog.fileImport->item(0)->setSelected(true);
    // Stands for a click on the target folder, so the selection takes the same way as in use.
    dialog.Tree->NodeClick(dialog.ptrvwImport[0]->Find("000002F"));
    dialog.cmdImport_Click(0);
    QCOMPARE(env.notices, QStringList{"Successfully imported selected files."});
    QVERIFY(dialog.ptrvwImport[0]->Find("00000006O"));
    QCOMPARE(FirstValue("SELECT FileName FROM Document WHERE DocumentID='00000006'"), QString("00000006.doc"));
}

void ImportTest::openedFromTheMainWindow_data()
{
    QTest::addColumn<bool>("toolbar");
    QTest::newRow("Tools > Import") << false;
    QTest::newRow("the toolbar's Import") << true;
}

void ImportTest::openedFromTheMainWindow()
{
    QFETCH(bool, toolbar);
    // The fixture's own dialog stays unused. The menu and the button open another one from the
    // main window, and the callback looks at that one.
    ImportDialog s;
    QString shown, listed;
    const auto watch = WhenModalShown([&](QWidget *modal) {
        shown = modal->objectName();
        if (auto *dialog = qobject_cast<frmImport *>(modal))
            listed = dialog->fileImport->Path();
        modal->close();
    });
    if (toolbar)
        s.main.cmdTBarBtns[6]->click();
    else
        s.main.mnuToolsImport->trigger();
    QCOMPARE(shown, QString("frmImport"));
    // The dialog opened this way starts at "/" as well, with nothing carried over from another
    // one.
    QCOMPARE(listed, QString("/"));
}

// Supplies main() with a QApplication, which the widgets need. The include below is needed because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ImportTest)
#include "tst_import.moc"
