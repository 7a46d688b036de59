/*
 * Checks how the program numbers its records and reads meaning from its keys, against rows that
 * the tests insert through gcnDB. New IDs come from the highest number stored plus one, deleted
 * rows included, padded to six digits for containers and eight for documents. A tree key is such
 * an ID with a letter for the level behind it, and an R at the end for the recycle bin; the
 * lookups choose their table by those letters. The remaining tests cover names, file types, combo
 * boxes and settings.
 */
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Identifiers.h"
#include "core/Lookups.h"
#include "core/ReportedError.h"
#include "platform/DbError.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>

class IdentifiersTest : public QObject {
    Q_OBJECT
private slots:
    void containerIdsCountEveryRow();
    void purgedTopIdIsReused();
    void containerIdOverflowRaises();
    void documentIds_data();
    void documentIds();
    void documentIdFailureCannotBeMissed();
    void seqNums();
    void nameExistsIgnoresCaseBlanksAndDeletedRows();
    void isValidName_data();
    void isValidName();
    void isOpenWithViewer_data();
    void isOpenWithViewer();
    void parentsAndDeletedItems();
    void fillComboAndComboIds();
    void settingsLookups();
};

void IdentifiersTest::containerIdsCountEveryRow()
{
    TestEnvironment env;
    // Only the system rows: the first user items.
    QCOMPARE(GetNewCabinetID(), QString("000003"));
    QCOMPARE(GetNewDrawerID(), QString("000002"));
    QCOMPARE(GetNewFolderID(), QString("000002"));

    // A deleted row still holds its number.
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name, Del) VALUES ('000007', 'Old', 1)");
    QCOMPARE(GetNewCabinetID(), QString("000008"));

    // An empty table starts at 1.
    gcnDB.Execute("DELETE FROM Folder");
    QCOMPARE(GetNewFolderID(), QString("000001"));
}

void IdentifiersTest::purgedTopIdIsReused()
{
    TestEnvironment env;
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000003', 'A'), ('000004', 'B')");
    QCOMPARE(GetNewCabinetID(), QString("000005"));
    // Only rows still in the table count, so once 000004 is purged the highest is 000003 and
    // 000004 comes up again. Nothing may therefore rely on the ID of a purged row staying unused.
    gcnDB.Execute("DELETE FROM Cabinet WHERE CabinetID='000004'");
    QCOMPARE(GetNewCabinetID(), QString("000004"));
}

void IdentifiersTest::containerIdOverflowRaises()
{
    TestEnvironment env;
    gcnDB.Execute("INSERT INTO Drawer (CabinetID, DrawerID, Name) VALUES ('000001', '999998', 'Last')");
    // 999999 is the last ID that fits in six digits; the next one would need a seventh.
    QCOMPARE(GetNewDrawerID(), QString("999999"));
    gcnDB.Execute("INSERT INTO Drawer (CabinetID, DrawerID, Name) VALUES ('000001', '999999', 'Full')");
    try {
        GetNewDrawerID();
        QFAIL("an ID past 999999 was handed out");
    } catch (const DbError &error) {
        QCOMPARE(error.number, ErrorNumber::Overflow);
    }
}

void IdentifiersTest::documentIds_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty table") << QStringList() << "00000001";
    QTest::newRow("highest plus one") << QStringList{"00000002", "00000009"} << "00000010";
    QTest::newRow("deleted documents count") << QStringList{"00000041 deleted"} << "00000042";
    // The part before the dot is read as 7, which beats 3, so the result is 8.
    QTest::newRow("an ID with a dot counts as its number") << QStringList{"00000007.tif", "00000003"} << "00000008";
}

void IdentifiersTest::documentIds()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    TestEnvironment env;
    for (const QString &entry : stored) {
        // The test data marks a row for Del=1 by a word behind the ID: "00000041 deleted" splits
        // at the blank into the ID 00000041 and the flag.
        const bool deleted = entry.endsWith(" deleted");
        gcnDB.Execute(QString("INSERT INTO Document (DocumentID, FolderID, Name, Del) VALUES ('%1', '000001', 'x', %2)")
                          .arg(entry.section(' ', 0, 0))
                          .arg(deleted ? 1 : 0));
    }
    QCOMPARE(NextDocumentID(".tif"), expected);
    QVERIFY(env.boxes.isEmpty());
}

void IdentifiersTest::documentIdFailureCannotBeMissed()
{
    // 99999999 leaves no higher number of eight digits, and invoice gives no number to count from.
    // Each case gets its own environment, so the first row cannot affect the second.
    for (const QString &top : {QString("99999999"), QString("invoice")}) {
        TestEnvironment env;
        gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name) VALUES ('" + top + "', '000001', 'x')");
        QVERIFY_THROWS_EXCEPTION(NoNewNumber, NextDocumentID(".tif"));
    }
}

void IdentifiersTest::seqNums()
{
    TestEnvironment env;
    QCOMPARE(NextSeqNum(), 1);
    gcnDB.Execute("INSERT INTO OnHold (SeqNum, Name) VALUES (4, 'Unknown4')");
    QCOMPARE(NextSeqNum(), 5);

    // With the table gone the query itself fails; that must raise too, since a returned 1 could
    // pass for the first number of an empty table.
    gcnDB.Execute("DROP TABLE OnHold");
    QVERIFY_THROWS_EXCEPTION(NoNewNumber, NextSeqNum());
}

void IdentifiersTest::nameExistsIgnoresCaseBlanksAndDeletedRows()
{
    TestEnvironment env;
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name) VALUES ('000003', 'Home')");
    gcnDB.Execute("INSERT INTO Drawer (CabinetID, DrawerID, Name, Del) VALUES "
                  "('000003', '000002', 'Tax', 0), ('000003', '000003', 'Old', 1)");
    gcnDB.Execute("INSERT INTO Folder (DrawerID, FolderID, Name) VALUES ('000002', '000002', 'O''Brien')");
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name) VALUES ('00000001', '000002', 'Letter')");

    // The key names the parent, and its letter picks which children are searched: C looks at
    // drawers, D at folders, F at documents. Here the blanks are trimmed and tax matches Tax.
    QVERIFY(NameExists("  tax ", "000003C"));
    QVERIFY(!NameExists("Old", "000003C"));          // in the recycle bin
    QVERIFY(!NameExists("Tax", "000001C"));          // another parent
    QVERIFY(NameExists("o'brien", "000002D"));
    QVERIFY(NameExists("LETTER", "000002F"));
    // A document of that name sits in folder 000002, but D asks about folders in drawer 000002, so
    // the shared digits do not matter.
    QVERIFY(!NameExists("Letter", "000002D"));
}

void IdentifiersTest::isValidName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "Tax 2003" << true;
    QTest::newRow("ampersand and apostrophe") << "R&D's" << true;
    // Each forbidden character gets a row of its own, so a failure names the one that slipped
    // through.
    for (const QChar c : QString("\\/:*?\"<>|~"))
        QTest::addRow("holds %c", c.toLatin1()) << QString("a%1b").arg(c) << false;
}

void IdentifiersTest::isValidName()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(IsValidName(name), valid);
}

void IdentifiersTest::isOpenWithViewer_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("viewer");
    QTest::newRow("tif") << "00000007.tif" << true;
    QTest::newRow("tiff") << "/home/a/scan.TIFF" << true;
    QTest::newRow("jpg, any case") << "photo.Jpg" << true;
    QTest::newRow("jpeg") << "photo.jpeg" << true;
    QTest::newRow("mpeg is no jpeg") << "film.mpeg" << false;
    // The whole extension is compared, so xtif does not pass for tif.
    QTest::newRow("longer extension ending in an image type") << "notes.xtif" << false;
    QTest::newRow("doc goes to the desktop") << "letter.doc" << false;
    QTest::newRow("no row goes to the desktop") << "data.xyz" << false;
    QTest::newRow("no extension") << "scanjpg" << false;
    QTest::newRow("dot in the folder only") << "/home/a.tif/scan" << false;
}

void IdentifiersTest::isOpenWithViewer()
{
    QFETCH(QString, fileName);
    QFETCH(bool, viewer);
    TestEnvironment env;
    QCOMPARE(IsOpenWithViewer(fileName), viewer);
}

void IdentifiersTest::parentsAndDeletedItems()
{
    TestEnvironment env;
    gcnDB.Execute("INSERT INTO Folder (DrawerID, FolderID, Name, Del) VALUES ('000004', '000009', 'F', 1)");
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name) VALUES ('00000005', '000009', 'D')");
    QCOMPARE(GetParentID("000001D"), QString("000001"));
    QCOMPARE(GetParentID("000009F"), QString("000004"));  // recycle-bin rows are found too
    QCOMPARE(GetParentID("00000005O"), QString("000009"));
    QCOMPARE(GetParentID("000077D"), QString());

    gcnDB.Execute("INSERT INTO DelCab (CabinetID, Name, Del) VALUES ('000003', 'Path only', 0), ('000004', 'Gone', 1)");
    gcnDB.Execute("INSERT INTO DelDoc (DocumentID, Name, Del) VALUES ('00000005', 'D', 1)");
    // A row in DelCab is not enough: Del=0 marks a cabinet that is there for the path alone, and
    // Del=1 one that was deleted itself.
    QVERIFY(!IsDeletedItem("000003CR"));
    QVERIFY(IsDeletedItem("000004CR"));
    QVERIFY(IsDeletedItem("00000005OR"));
    // 000004 exists among the deleted cabinets, but DR asks about drawers.
    QVERIFY(!IsDeletedItem("000004DR"));
}

void IdentifiersTest::fillComboAndComboIds()
{
    TestEnvironment env;
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name, Del) VALUES ('000003', 'Work', 0), ('000004', 'Home', 0), "
                  "('000005', 'Binned', 1)");
    gcnDB.Execute("INSERT INTO Drawer (CabinetID, DrawerID, Name) VALUES ('000003', '000002', 'Zeta'), "
                  "('000004', '000003', 'Alpha')");

    QComboBox cabinets;
    cabinets.addItem("All Cabinets");
    FillCombo(&cabinets, ComboLevel::Cabinets, QString());
    // FillCombo appends: the caller's own entry stays first, followed by the two live cabinets in
    // name order, Home before Work.
    QCOMPARE(cabinets.count(), 3);  // system cabinets and deleted ones left out
    QCOMPARE(cabinets.itemText(1), QString("Home"));
    // The item data is a number, so the ID gets 1000000 added: 000004 becomes 1000004, and 1000003
    // turns back into 000003 with its zeros.
    QCOMPARE(cabinets.itemData(1).toInt(), 1000004);
    QCOMPARE(IdOfComboId(cabinets.itemData(2).toInt()), QString("000003"));

    QComboBox drawers;
    FillCombo(&drawers, ComboLevel::Drawers, QString());
    QCOMPARE(drawers.count(), 3);  // every live drawer, the holding area's too
    QCOMPARE(drawers.itemText(0), QString("Alpha"));
    drawers.clear();
    FillCombo(&drawers, ComboLevel::Drawers, "000003");
    QCOMPARE(drawers.count(), 1);
    QCOMPARE(drawers.itemText(0), QString("Zeta"));

    gcnDB.Execute("DROP TABLE Folder");
    QComboBox folders;
    // A failed query ends in a message box here and does not reach the caller as an exception.
    FillCombo(&folders, ComboLevel::Folders, "000002");
    QCOMPARE(env.BoxTexts(), QStringList{"Failed to load combo box."});
}

void IdentifiersTest::settingsLookups()
{
    TestEnvironment env;
    QLabel first("Field1:"), second("Field2:");
    // Client is shown with a colon added, while a NULL caption leaves the label's text alone.
    gcnDB.Execute("UPDATE ScannerSetting SET Field1Caption='Client', Field2Caption=NULL, DeviceName='test:0'");
    SetFieldCaptions(CaptionOf(&first), CaptionOf(&second));
    QCOMPARE(first.text(), QString("Client:"));
    QCOMPARE(second.text(), QString("Field2:"));

    gsDeviceName = "kept";
    LoadDeviceName();
    QCOMPARE(gsDeviceName, QString("test:0"));
    // NULL does not overwrite the name loaded before.
    gcnDB.Execute("UPDATE ScannerSetting SET DeviceName=NULL");
    LoadDeviceName();
    QCOMPARE(gsDeviceName, QString("test:0"));
}

QTEST_MAIN(IdentifiersTest)
#include "tst_identifiers.moc"
