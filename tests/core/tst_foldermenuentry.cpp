/*
 * Checks the desktop entry that offers the program as an opener for folders, from its path through
 * writing, finding and replacing to removal. SetAppFolder decides the program path that goes into
 * the command, the write call stores that command in the entry, and the find call reads it back
 * from disk. Each test therefore creates TemporaryUserFolders before it asks for a path or writes,
 * so that the entry lands under a temporary data folder.
 */
#include "support/TestEnvironment.h"
#include "support/UserFolders.h"

#include "core/FolderMenuEntry.h"
#include "platform/AppFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QStringList Lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file that cannot be opened gives an empty list, and value(0) on that list gives an empty
    // string, so a missing entry shows up as a failed comparison and not as a crash.
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}
}

class FolderMenuEntryTest : public QObject {
    Q_OBJECT
private slots:
    void writtenFoundAndRemoved();
    void applicationsFolder();
    void commandQuotesTheProgram_data();
    void commandQuotesTheProgram();
    void unwritableFolderFails();
};

void FolderMenuEntryTest::writtenFoundAndRemoved()
{
    TestEnvironment env(false);
    TemporaryUserFolders folders;
    SetAppFolder("/opt/vobix");
    const QString path = folders.Path() + "/data-home/applications/vobix-kelpra.desktop";
    QCOMPARE(FolderMenuEntryPath(), path);
    QVERIFY(!FindFolderMenuEntry());

    QVERIFY(WriteFolderMenuEntry());
    const QStringList lines = Lines(path);
    QCOMPARE(lines.value(0), QString("[Desktop Entry]"));
    QVERIFY(lines.contains("Type=Application"));
    QVERIFY(lines.contains("Name=Vobix"));
    QVERIFY(lines.contains("MimeType=inode/directory;"));
    QVERIFY(lines.contains("Exec=\"/opt/vobix/kelpra\" %f"));
    QCOMPARE(FindFolderMenuEntry(), std::optional<QString>("\"/opt/vobix/kelpra\" %f"));

    // An entry of another installation counts as present; writing replaces it.
    SetAppFolder("/usr/lib/vobix");
    QCOMPARE(FindFolderMenuEntry(), std::optional<QString>("\"/opt/vobix/kelpra\" %f"));
    QVERIFY(WriteFolderMenuEntry());
    QCOMPARE(FindFolderMenuEntry(), std::optional<QString>("\"/usr/lib/vobix/kelpra\" %f"));

    QVERIFY(RemoveFolderMenuEntry());
    QVERIFY(!QFile::exists(path));
    QVERIFY(!FindFolderMenuEntry());
    QVERIFY(RemoveFolderMenuEntry());  // nothing left to remove

    // A file without a command is no entry.
    QFile stray(path);
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.write("[Desktop Entry]\nName=Vobix\n");
    stray.close();
    QVERIFY(!FindFolderMenuEntry());
}

void FolderMenuEntryTest::applicationsFolder()
{
    TemporaryUserFolders folders;
    const QString fallback = folders.Path() + "/home/.local/share/applications/vobix-kelpra.desktop";
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(FolderMenuEntryPath(), fallback);
    qputenv("XDG_DATA_HOME", "relative/data");  // ignored, as the base directory rules say
    QCOMPARE(FolderMenuEntryPath(), fallback);
}

void FolderMenuEntryTest::commandQuotesTheProgram_data()
{
    QTest::addColumn<QString>("appFolder");
    QTest::addColumn<QString>("command");  // as the file holds it
    QTest::newRow("plain") << "/opt/vobix" << R"("/opt/vobix/kelpra" %f)";
    QTest::newRow("blank") << "/opt/my apps" << R"("/opt/my apps/kelpra" %f)";
    // Two layers of escaping add up here: inside the quoted argument $ becomes \$, and the file's
    // string escaping then doubles the backslash, which gives \\$.
    QTest::newRow("dollar and backtick") << "/opt/$HOME`x`" << R"("/opt/\\$HOME\\`x\\`/kelpra" %f)";
    QTest::newRow("double quote") << "/opt/a\"b" << R"("/opt/a\\"b/kelpra" %f)";
    // The one backslash in the folder name becomes two by quoting and four by the string escaping
    // of the file.
    QTest::newRow("backslash") << "/opt/a\\b" << R"("/opt/a\\\\b/kelpra" %f)";
    // A lone %f here would be replaced by the opened folder, so the percent sign is doubled: 100%f
    // becomes 100%%f.
    QTest::newRow("percent sign is no field code") << "/opt/100%f" << R"("/opt/100%%f/kelpra" %f)";
}

void FolderMenuEntryTest::commandQuotesTheProgram()
{
    QFETCH(QString, appFolder);
    QFETCH(QString, command);
    TestEnvironment env(false);
    TemporaryUserFolders folders;
    SetAppFolder(appFolder);
    QCOMPARE(FolderMenuCommand(), command);
    QVERIFY(WriteFolderMenuEntry());
    QCOMPARE(FindFolderMenuEntry(), std::optional<QString>(command));
}

void FolderMenuEntryTest::unwritableFolderFails()
{
    TemporaryUserFolders folders;
    // The data folder is a plain file: no applications folder can be made in it.
    QFile blocker(folders.Path() + "/data-home");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!WriteFolderMenuEntry());
    QVERIFY(!FindFolderMenuEntry());
    // Removal counts as done when no entry exists, even where the applications folder itself could
    // not be made.
    QVERIFY(RemoveFolderMenuEntry());
}

QTEST_MAIN(FolderMenuEntryTest)
#include "tst_foldermenuentry.moc"
