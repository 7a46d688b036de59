// The save-document dialog: its checks, its answer to the scan workstation, and filing the
// browser's page in web mode.
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/TextBox.h"
#include "intake/DialogTree.h"
#include "intake/WebPageFiling.h"
#include "intake/frmInternetSave.h"
#include "mainwindow/frmMain.h"
#include "platform/TreeControl.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {
// The sample filing in a loaded main window (Electricity selected), and the dialog opened
// in scan mode.
struct SaveDialog {
    SaveDialog()
    {
        // The sample rows go in before the main window loads, and the dialog is made last, once
        // both are in place. Tests that change the settings or open a cabinet afterwards build a
        // second dialog.
        env.LoadSampleFiling();
        main.MDIForm_Load();
        dialog = std::make_unique<frmInternetSave>();
        dialog->bFromScanDocs = true;
    }
    // An empty key leaves the tree as it is, with nothing selected in a new dialog. A QVERIFY that
    // fails in here returns from Fill alone: the test is marked as failed but runs on with the
    // text boxes and the lock box unset.
    void Fill(const QString &key, const QString &name, const QString &amount = QString(), bool locked = false) const
    {
        if (!key.isEmpty())
            QVERIFY(dialog->ptrvwImport[0]->SelectNode(key));
        dialog->txtImport[0]->setText(name);
        dialog->txtImport[3]->setText(amount);
        dialog->chkImport[1]->setChecked(locked);
    }
    // Both lookups give null for a key the tree does not hold, so tests use them to check for
    // absence as well as presence.
    QTreeWidgetItem *DialogNode(const QString &key) const { return dialog->ptrvwImport[0]->Find(key); }
    QTreeWidgetItem *MainNode(const QString &key) const { return main.ptrvwVobix[0]->Find(key); }

    // Members are built in this order and destroyed in reverse: the dialog goes first, then the
    // main window, and the environment outlives both.
    TestEnvironment env{false};
    frmMain main;
    std::unique_ptr<frmInternetSave> dialog;
};

// A browser that writes a page, or fails without writing one.
class TestWriter : public WebPageWriter {
public:
    bool DownLoadFile(const QString &file) override { return Write(file, "<html>Rates</html>"); }
    bool DownLoadFileAsLink(const QString &file) override
    {
        return Write(file, "[InternetShortcut]\r\nURL=http://127.0.0.1/\r\n");
    }
    bool fails = false;

private:
    // With fails set, the test stops before open, so not even an empty file is created. Otherwise
    // true means that the whole content was taken, and the file is closed on return, so its size
    // can be read right after.
    bool Write(const QString &file, const QByteArray &content) const
    {
        QFile out(file);
        return !fails && out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
    }
};

// Takes the bare folder number, "000002", not the tree key "000002F". The query filters on the
// folder alone, whatever state a document is in.
int DocumentsIn(const QString &folderId)
{
    return FirstValue("SELECT count(*) FROM Document WHERE FolderID='" + folderId + "'").toInt();
}
}

// Each test builds a SaveDialog of its own, but gbUnlockAll is a global that outlives it, so a
// test that depends on locks sets the flag itself.
class SaveDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void opening();
    void checks_data();
    void checks();
    void aFolderInsideALockedCabinetIsRefused();
    void scanModeAnswers_data();
    void scanModeAnswers();
    void webMode_data();
    void webMode();
    void aFailingBrowserFilesNothing();
};

void SaveDocumentTest::opening()
{
    SaveDialog s;
    gcnDB.Execute("UPDATE ScannerSetting SET Field1Caption='Paid on', Field2Caption=NULL");
    // A second dialog, because the one in s was built before the captions changed. The expected
    // labels show a set caption getting a colon and a NULL one falling back to "Field2:".
    frmInternetSave dialog;
    QCOMPARE(dialog.windowTitle(), QString("Import Documents"));
    QCOMPARE(dialog.dtpImport[0]->date(), QDate::currentDate());
    QCOMPARE(dialog.lblScan[11]->text() + "|" + dialog.lblScan[12]->text(), QString("Paid on:|Field2:"));
    // The tree holds the live filing without the system cabinets, and selects nothing.
    QVERIFY(dialog.ptrvwImport[0]->Find("000002F"));
    QVERIFY(!dialog.ptrvwImport[0]->Find("000001C"));
    QVERIFY(!dialog.ptrvwImport[0]->SelectedNode());
    QCOMPARE(dialog.txtImport[0]->maxLength(), 64);
    QCOMPARE(dialog.txtImport[4]->maxLength(), 32);
    dialog.Form_KeyUp(112);
    // value(0) gives an empty address when nothing was opened, so a missing help call fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(HelpTopicOf(s.env.openedUrls.value(0)), QString("1025"));
}

void SaveDocumentTest::checks_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("locked");
    // The messages expected, in the order they appear. An empty list means that the input is
    // accepted, and checks() derives from it whether the dialog closes and whether it holds an
    // answer.
    QTest::addColumn<QStringList>("boxes");
    // An empty string skips the focus check; it does not claim that no box has the focus.
    QTest::addColumn<QString>("focus");  // the box that takes the focus, or none
    const QString noPassword = "Vobix password is not created. Do you want to create now?";
    QTest::newRow("no folder") << "" << "Receipt" << "" << false << QStringList{"Please select a folder."} << "";
    QTest::newRow("a drawer") << "000002D" << "Receipt" << "" << false << QStringList{"Please select only a folder."}
                              << "";
    QTest::newRow("a document") << "00000003O" << "Receipt" << "" << false
                                << QStringList{"Please select only a folder."} << "";
    QTest::newRow("a folder still locked")
        << "000003F" << "Receipt" << "" << false << QStringList{"Cannot import since the selected folder is locked."}
        << "";
    QTest::newRow("a name of blanks") << "000002F" << "   " << "" << false
                                      << QStringList{"Please fill in the document name."} << "txtImport0";
    QTest::newRow("letters in the amount") << "000002F" << "Receipt" << "12a" << false
                                           << QStringList{"Invalid data in Amount field. Please try again."}
                                           << "txtImport3";
    // The only row with two messages: the offer to create a password is answered No, and the
    // refusal follows. checks() recognises the row by that count and removes the password for it.
    QTest::newRow("Lock without a password")
        << "000002F" << "Receipt" << "" << true
        << QStringList{noPassword, "Cannot lock the document since the password is not set."} << "";
    QTest::newRow("forbidden characters")
        << "000002F" << "Receipt: May" << "" << false
        << QStringList{"Document name cannot contain any of these characters ~ \\ / : * ? \" < > |"} << "txtImport0";
    QTest::newRow("a name in the folder, in another case") << "000002F" << "invoice APRIL" << "" << false
                                                           << QStringList{"Cannot duplicate a document. Please try again."}
                                                           << "";
    QTest::newRow("a name in the recycle bin") << "000002F" << "Old Invoice" << "" << false
                                               << QStringList{"Cannot duplicate a document. Please try again."} << "";
    // The same name is accepted here because duplicates count only within one folder. The amount
    // also shows that a thousands separator passes.
    QTest::newRow("a name of another folder") << "000004F" << "Invoice April" << "1,234.50" << false << QStringList{}
                                              << "";
    // An amount may have a sign and no digit before the point. Locking passes without a message
    // because the sample password is left in place.
    QTest::newRow("everything right, locked") << "000002F" << "Receipt" << "-.5" << true << QStringList{} << "";
}

void SaveDocumentTest::checks()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, amount);
    QFETCH(bool, locked);
    QFETCH(QStringList, boxes);
    QFETCH(QString, focus);
    SaveDialog s;
    gbUnlockAll = false;
    if (boxes.size() == 2)
        gcnDB.Execute("UPDATE ScannerSetting SET VobixPassword=NULL");
    // Acme lies in the locked cabinet Work & Tax: opened in the main window, so open here too.
    if (key == "000004F") {
        // The flag is up only while the cabinet is clicked. With it down again, the save has to
        // succeed because the cabinet was opened, not because everything is unlocked. The dialog
        // is then built anew, since the first one was made while the cabinet was still closed.
        gbUnlockAll = true;
        s.main.ptrvwVobix_NodeClick(0, s.MainNode("000004C"), 100, 100);
        gbUnlockAll = false;
        s.dialog = std::make_unique<frmInternetSave>();
        s.dialog->bFromScanDocs = true;
    }
    s.Fill(key, name, amount, locked);
    // Queued for the password question, which only the row without a password brings up.
    s.env.answers = {MsgResult::No};
    s.dialog->show();
    s.dialog->cmdImport_Click(0);
    QCOMPARE(s.env.BoxTexts(), boxes);
    // The password question is left out, as this check covers only the plain messages.
    for (const MsgBoxRequest &box : s.env.boxes)
        if (box.text != "Vobix password is not created. Do you want to create now?")
            QCOMPARE(box.icon, MsgIcon::Information);
    QCOMPARE(s.dialog->isVisible(), !boxes.isEmpty());
    if (!focus.isEmpty())
        QCOMPARE(s.dialog->focusWidget() ? s.dialog->focusWidget()->objectName() : QString(), focus);
    // An answer exists exactly when no message appeared, so a refused save leaves nothing for the
    // scan workstation to pick up.
    QCOMPARE(s.dialog->ScanAnswer.has_value(), boxes.isEmpty());
    // Holds for refused and accepted input alike: no wait cursor may remain once the click has
    // returned.
    QVERIFY(!QApplication::overrideCursor());
}

void SaveDocumentTest::aFolderInsideALockedCabinetIsRefused()
{
    // Acme is not locked itself, but its cabinet Work & Tax is and nobody opened it.
    SaveDialog s;
    gbUnlockAll = false;
    s.Fill("000004F", "Receipt");
    // Secures the premise of the test: the folder carries no lock mark, so the refusal must come
    // from the cabinet above it.
    QVERIFY(!TreeControl::HasLockMark(s.DialogNode("000004F")));
    s.dialog->show();
    s.dialog->cmdImport_Click(0);
    QCOMPARE(s.env.BoxTexts(), QStringList{"Cannot import since the selected folder is locked."});
    QVERIFY(s.dialog->isVisible());
    QCOMPARE(FirstValue("SELECT count(*) FROM Document WHERE Name='Receipt'").toInt(), 0);
}

void SaveDocumentTest::scanModeAnswers_data()
{
    // The words are matched in scanModeAnswers(), where one that is not listed falls through to a
    // plain close().
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Save") << "save" << true;
    QTest::newRow("Cancel") << "cancel" << false;
    QTest::newRow("the close button") << "close button" << false;
    QTest::newRow("closed by the window system") << "system" << false;
}

void SaveDocumentTest::scanModeAnswers()
{
    QFETCH(QString, ending);
    QFETCH(bool, saved);
    SaveDialog s;
    s.Fill("000002F", "Receipt", "12.5", true);
    s.dialog->txtImport[1]->setText("Water and power");
    s.dialog->txtImport[4]->setText("R-1");
    s.dialog->txtImport[2]->setText("f1");
    s.dialog->txtImport[5]->setText("f2");
    s.dialog->dtpImport[0]->setDate(QDate(2026, 3, 14));
    s.dialog->show();
    if (ending == "save")
        s.dialog->cmdImport_Click(0);
    else if (ending == "cancel")
        s.dialog->cmdImport_Click(1);
    else if (ending == "close button")
        s.dialog->cmdImport_Click(2);
    else
        s.dialog->close();
    QVERIFY(!s.dialog->isVisible());
    // The answer is read after the dialog has closed. Closing only hides it, and the fixture still
    // owns it.
    const std::optional<ScanSaveAnswer> &answer = s.dialog->ScanAnswer;
    QCOMPARE(answer.has_value(), saved);
    // The other endings have no answer, and reading through an empty optional is undefined.
    if (!saved)
        return;
    QCOMPARE(answer->folderKey, QString("000002F"));
    // The texts follow the box indexes 0 to 5, not the order in which they were filled in. The
    // amount stays the text that was typed.
    QCOMPARE(QStringList(answer->texts.cbegin(), answer->texts.cend()),
             QStringList({"Receipt", "Water and power", "f1", "12.5", "R-1", "f2"}));
    QCOMPARE(answer->date, QDate(2026, 3, 14));
    QVERIFY(answer->locked);
    // Scan mode writes nothing itself.
    QCOMPARE(DocumentsIn("000002"), 4);
}

void SaveDocumentTest::webMode_data()
{
    QTest::addColumn<bool>("asLink");
    QTest::addColumn<bool>("locked");
    QTest::newRow("the page") << false << false;
    QTest::newRow("a link, locked") << true << true;
}

void SaveDocumentTest::webMode()
{
    QFETCH(bool, asLink);
    QFETCH(bool, locked);
    SaveDialog s;
    // An earlier showing in scan mode leaves nothing behind for this one.
    TestWriter writer;
    s.dialog->bFromScanDocs = false;
    s.dialog->bSaveAsLink = asLink;
    // The dialog is given the address of a local object, which has to live until the click has
    // returned.
    s.dialog->Writer = &writer;
    s.Fill("000002F", "Rates 2026", "1,003.5", locked);
    // Longer than 50 characters, to show the shortened copy in Desc50. The first 50 end with the
    // blank after "2026,"; the expected value is the 49 before it, while Description keeps the
    // whole text.
    s.dialog->txtImport[1]->setText("Electricity rates for the whole of the year 2026, by tariff");
    s.dialog->txtImport[2]->setText("f1");
    s.dialog->txtImport[4]->setText("W-7");
    s.dialog->txtImport[5]->setText("f2");
    s.dialog->dtpImport[0]->setDate(QDate(2026, 2, 1));
    s.dialog->show();
    s.dialog->cmdImport_Click(0);
    QVERIFY(s.env.boxes.isEmpty());
    QCOMPARE(s.env.notices, QStringList{"Successfully saved the html page."});
    QVERIFY(!s.dialog->isVisible());
    const QString id = "00000006";
    const QString fileName = id + (asLink ? ".url" : ".htm");
    // Joining with || yields NULL as soon as one part is NULL, so this single comparison also
    // proves that each of these columns was filled. The amount typed as 1,003.5 is expected
    // without its separator, and FileSize has to match the file on disk.
    QCOMPARE(FirstValue("SELECT FileName || '|' || FileType || '|' || FileSize || '|' || DocumentLocked || '|' || "
                        "Description || '|' || Desc50 || '|' || DocAmt || '|' || DocDate || '|' || DocRef || '|' || "
                        "Field1 || '|' || Field2 || '|' || FolderID || '|' || Name FROM Document WHERE DocumentID='" +
                        id + "'"),
             QString("%1|4|%2|%3|Electricity rates for the whole of the year 2026, by tariff|"
                     "Electricity rates for the whole of the year 2026,|1003.5|2026-02-01|W-7|f1|f2|000002|"
                     "Rates 2026")
                 .arg(fileName)
                 .arg(QFileInfo(s.env.DataFile(fileName)).size())
                 .arg(int(locked)));
    // The new document must appear in the dialog's own tree and in the main window's, under the
    // same folder.
    for (TreeControl *tree : {s.dialog->ptrvwImport[0], s.main.ptrvwVobix[0]}) {
        QTreeWidgetItem *node = tree->Find(id + "O");
        QVERIFY(node);
        QCOMPARE(TreeControl::KeyOf(node->parent()), QString("000002F"));
        QCOMPARE(node->text(0), QString("Rates 2026"));
        QCOMPARE(TreeControl::HasLockMark(node), locked);
        // Icons have no equality operator; equal cache keys mean that both share the same image
        // data.
        QCOMPARE(node->icon(0).cacheKey(),
                 (locked ? s.main.Pictures.TreeLock(4) : s.main.Pictures.Tree(4)).cacheKey());
        // Selected exactly when it is not locked: a locked document is added to both trees, but
        // the selection does not move to it.
        QCOMPARE(tree->SelectedKey() == id + "O", !locked);
    }
}

void SaveDocumentTest::aFailingBrowserFilesNothing()
{
    SaveDialog s;
    TestWriter writer;
    writer.fails = true;
    s.dialog->bFromScanDocs = false;
    s.dialog->bSaveAsLink = true;
    s.dialog->Writer = &writer;
    s.Fill("000002F", "Rates 2026");
    // Listed before the click, so that a file left behind by the failed save would show up in the
    // comparison at the end.
    const QStringList files = QDir(s.env.DataFile("")).entryList(QDir::Files);
    s.dialog->show();
    s.dialog->cmdImport_Click(0);
    QCOMPARE(s.env.BoxTexts(), QStringList{"Failed to save the web page as a link."});
    QCOMPARE(s.env.boxes[0].icon, MsgIcon::Critical);
    // Unlike input that fails a check, a page that cannot be written closes the dialog.
    QVERIFY(!s.dialog->isVisible());
    QVERIFY(s.env.notices.isEmpty());
    QCOMPARE(DocumentsIn("000002"), 4);
    QCOMPARE(QDir(s.env.DataFile("")).entryList(QDir::Files), files);
    QVERIFY(!s.MainNode("00000006O"));
}

QTEST_MAIN(SaveDocumentTest)
#include "tst_savedocument.moc"
