// The open-with table: its list in display order, the rows that keep their rule, editing a
// row's rule and the grid that follows, and the rule the next opening of a document obeys.
#include "support/DatabaseRows.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLook.h"

#include "admin/frmFileTypeEdit.h"
#include "admin/frmFileTypeExt.h"
#include "core/Lookups.h"
#include "core/TextBox.h"
#include "viewer/OpenStoredFile.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {
// Reads the text from the list's model, not from the painted grid. Column 0 is the file type, 1
// the description and 2 the rule. An index outside the model gives an empty string.
QString Cell(const frmFileTypeExt &list, int row, int column)
{
    return list.adatFileTypeExt->index(row, column).data().toString();
}

// Display order follows SeqNum, so the tests find rows by name. The match is exact and
// case-sensitive, and -1 means the type is not listed.
int RowOf(const frmFileTypeExt &list, const QString &fileType)
{
    for (int row = 0; row < list.adatFileTypeExt->rowCount(); ++row)
        if (Cell(list, row, 0) == fileType)
            return row;
    return -1;
}

// QVERIFY2 returns from this helper alone: for a type that is not listed the test is marked
// failed, but the caller runs on with the current row unchanged.
void MakeCurrent(frmFileTypeExt &list, const QString &fileType)
{
    const int row = RowOf(list, fileType);
    QVERIFY2(row >= 0, qPrintable(fileType));
    list.tdbgrdFileTypeExt->setCurrentIndex(list.adatFileTypeExt->index(row, 0));
}

// Asks the database and not the grid, so a test can tell a saved rule from one that is merely
// shown. SqlValue does the quoting, which a type such as A'B needs.
QString OpenWithOf(const QString &fileType)
{
    return FirstValue("SELECT OpenWith FROM FileTypeExtensions WHERE FileType=" + SqlValue(fileType, SqlKind::Text));
}

// A snapshot for comparing before and after, one string per row, such as "0|PDF|PDF
// document|Windows associated program". Sorting by FileType makes it independent of the display
// order.
QStringList Table()
{
    QStringList rows;
    Recordset rst;
    rst.Open("SELECT SeqNum,FileType,FileTypeDescription,OpenWith FROM FileTypeExtensions ORDER BY FileType", gcnDB);
    for (; !rst.Eof(); rst.MoveNext())
        rows << QString("%1|%2|%3|%4").arg(rst.Field(0).toString(), rst.Field(1).toString(), rst.Field(2).toString(),
                                          rst.Field(3).toString());
    return rows;
}

// Runs Edit on the list; `act` answers the edit dialog when one opens. The number of
// dialogs that opened.
int Edit(frmFileTypeExt &list, const std::function<void(frmFileTypeEdit *)> &act)
{
    // Set up before the click, because the dialog is answered while the click is still running. A
    // dialog that is still visible after `act` is rejected, so an `act` that does nothing, or
    // whose save fails, cannot leave the test waiting.
    const auto watch = WhenEachModalShown([&act](QWidget *modal) {
        auto *edit = qobject_cast<frmFileTypeEdit *>(modal);
        QVERIFY(edit);
        act(edit);
        if (edit->isVisible())
            edit->reject();
    });
    list.cmdFileTypeExt_Click(0);
    return watch->Times();
}
}

// Each test makes its own TestEnvironment before it uses gcnDB or builds a form. A list reads the
// table when it is constructed, so SQL run before that shows in the grid, and SQL run later stays
// unseen until a save reads the table again.
class OpenWithTest : public QObject {
    Q_OBJECT
private slots:
    void listInDisplayOrder();
    void refusedRows_data();
    void refusedRows();
    void switchingARule();
    void leavingTheEditChangesNothing_data();
    void leavingTheEditChangesNothing();
    void savingTheSameRuleRereadsTheGrid();
    void noCurrentRowOpensNothing();
    void aQuoteInTheFileType();
    void failedUpdateKeepsTheEditOpen_data();
    void failedUpdateKeepsTheEditOpen();
    void unknownStoredRuleIsNotOffered();
};

void OpenWithTest::listInDisplayOrder()
{
    TestEnvironment env;
    // 0 brings PDF to the front and 100 puts TIF behind ALL OTHERS. Neither place fits an
    // alphabetical order, so the checks below hold only if the list sorts by SeqNum.
    gcnDB.Execute("UPDATE FileTypeExtensions SET SeqNum=0 WHERE FileType='PDF'");
    gcnDB.Execute("UPDATE FileTypeExtensions SET SeqNum=100 WHERE FileType='TIF'");
    frmFileTypeExt list;
    QCOMPARE(list.windowTitle(), QString("File Type Associations"));
    for (int column = 0; column < 3; ++column)
        QCOMPARE(list.adatFileTypeExt->headerData(column, Qt::Horizontal).toString(),
                 (QStringList{"File Type", "Description", "Open With"}[column]));
    const int last = list.adatFileTypeExt->rowCount() - 1;
    QCOMPARE(list.adatFileTypeExt->rowCount(), Table().size());
    QCOMPARE((QStringList{Cell(list, 0, 0), Cell(list, 0, 1), Cell(list, 0, 2)}),
             (QStringList{"PDF", "PDF document", "Windows associated program"}));
    QCOMPARE(Cell(list, 1, 0), QString("IFF"));
    QCOMPARE(Cell(list, last, 0), QString("TIF"));
    QCOMPARE(Cell(list, last - 1, 0), QString("ALL OTHERS"));
}

// Refusal ignores case but needs the whole name: "gif" is refused like "GIF", while "GIFF", which
// merely begins the same, can be edited.
void OpenWithTest::refusedRows_data()
{
    QTest::addColumn<QString>("stored");  // the file type as the row holds it
    QTest::addColumn<bool>("refused");
    QTest::newRow("GIF") << "GIF" << true;
    QTest::newRow("gif") << "gif" << true;
    QTest::newRow("All Others") << "All Others" << true;
    QTest::newRow("ALL OTHERS") << "ALL OTHERS" << true;
    QTest::newRow("GIFF is another type") << "GIFF" << false;
}

void OpenWithTest::refusedRows()
{
    QFETCH(QString, stored);
    QFETCH(bool, refused);
    TestEnvironment env;
    // The row to rename: both spellings of "All Others" use the ALL OTHERS row, and the rest, GIFF
    // included, use the GIF row.
    const QString shipped = stored.toUpper().startsWith("ALL") ? "ALL OTHERS" : "GIF";
    // Only the name changes. The GIFF row keeps GIF's description and rule, so the name alone
    // decides whether it is refused.
    gcnDB.Execute(QString("UPDATE FileTypeExtensions SET FileType='%1' WHERE FileType='%2'").arg(stored, shipped));
    frmFileTypeExt list;
    MakeCurrent(list, stored);
    const QStringList before = Table();
    const int opened = Edit(list, [](frmFileTypeEdit *) {});
    QCOMPARE(opened, refused ? 0 : 1);
    QCOMPARE(env.boxes.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(env.boxes[0].text, QString("Cannot edit this file type extension."));
        QCOMPARE(env.boxes[0].icon, MsgIcon::Information);
    }
    QCOMPARE(Table(), before);
}

void OpenWithTest::switchingARule()
{
    TestEnvironment env;
    // The content is no TIFF image; the rule is chosen by the extension in the file name.
    env.WriteDataFile("00000042.tif", "not looked at");
    QVERIFY(IsOpenWithViewer("00000042.tif"));
    frmFileTypeExt list;
    MakeCurrent(list, "TIF");
    // Kept to show that the grid, filled again after each save, returns to the same row.
    const int row = list.CurrentRow();
    QStringList shown;
    QCOMPARE(Edit(list,
                  [&shown](frmFileTypeEdit *edit) {
                      shown << edit->txtFileTypeEdit[0]->text() << edit->txtFileTypeEdit[1]->text()
                            << edit->cboFileTypeEdit->currentText();
                      for (int i = 0; i < 2; ++i) {
                          TextBox *box = edit->txtFileTypeEdit[i];
                          QVERIFY(box->isReadOnly());
                          // It looks like a box that takes no input, not like one that is typed in.
                          TextBox editable(i == 1, 10, edit);
                          // Both samples are children of the dialog, so they inherit its look, and
                          // they differ only in being enabled. They are destroyed at the end of
                          // each pass, before the dialog, which by then no longer owns them.
                          TextBox disabled(i == 1, 10, edit);
                          disabled.setEnabled(false);
                          for (TextBox *other : {&editable, &disabled})
                              other->setGeometry(box->geometry());
                          // Both comparisons are needed: if enabled and disabled boxes looked
                          // alike, the first would pass without proving anything.
                          QCOMPARE(BackgroundShown(*box), BackgroundShown(disabled));
                          QVERIFY(BackgroundShown(*box) != BackgroundShown(editable));
                      }
                      // findText returns -1 for a missing entry, which would clear the choice
                      // instead of changing it.
                      edit->cboFileTypeEdit->setCurrentIndex(
                          edit->cboFileTypeEdit->findText("Windows associated program"));
                      edit->cmdFileTypeExt_Click(0);
                      QCOMPARE(edit->result(), int(QDialog::Accepted));
                  }),
             1);
    QCOMPARE(shown, (QStringList{"TIF", "TIFF image", "Vobix"}));
    QCOMPARE(OpenWithOf("TIF"), QString("Windows associated program"));
    // The grid shows the new rule on the same row, still current.
    QCOMPARE(list.CurrentRow(), row);
    QCOMPARE(Cell(list, row, 0), QString("TIF"));
    QCOMPARE(Cell(list, row, 2), QString("Windows associated program"));
    QVERIFY(env.boxes.isEmpty());
    QVERIFY(env.notices.isEmpty());

    // The next opening of a .tif goes to the desktop's program.
    QVERIFY(!IsOpenWithViewer("00000042.tif"));
    OpenStoredFile("00000042.tif", false, OpenedFrom::Command);
    // Comparing the whole list also proves that the document was opened just once.
    QCOMPARE(env.openedUrls, QList<QUrl>{QUrl::fromLocalFile(env.DataFile("00000042.tif"))});

    // And back to the viewer.
    Edit(list, [](frmFileTypeEdit *edit) {
        edit->cboFileTypeEdit->setCurrentIndex(edit->cboFileTypeEdit->findText("Vobix"));
        edit->cmdFileTypeExt_Click(0);
    });
    QVERIFY(IsOpenWithViewer("00000042.tif"));
    QCOMPARE(list.CurrentRow(), row);
}

void OpenWithTest::leavingTheEditChangesNothing_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("Cancel") << 1;
    QTest::newRow("close button") << 2;
}

void OpenWithTest::leavingTheEditChangesNothing()
{
    QFETCH(int, button);
    TestEnvironment env;
    frmFileTypeExt list;
    MakeCurrent(list, "PDF");
    const QStringList before = Table();
    QCOMPARE(Edit(list,
                  [button](frmFileTypeEdit *edit) {
                      // Picks a rule other than the stored one, so that a save by mistake would
                      // show in the table.
                      edit->cboFileTypeEdit->setCurrentIndex(edit->cboFileTypeEdit->findText("Vobix"));
                      edit->cmdFileTypeExt_Click(button);
                      QCOMPARE(edit->result(), int(QDialog::Rejected));
                  }),
             1);
    QCOMPARE(Table(), before);
    QCOMPARE(Cell(list, RowOf(list, "PDF"), 2), QString("Windows associated program"));
}

void OpenWithTest::savingTheSameRuleRereadsTheGrid()
{
    TestEnvironment env;
    frmFileTypeExt list;
    MakeCurrent(list, "BMP");
    // Changed behind the dialog's back; a save re-reads the whole table.
    gcnDB.Execute("UPDATE FileTypeExtensions SET OpenWith='Windows associated program' WHERE FileType='PNG'");
    Edit(list, [](frmFileTypeEdit *edit) { edit->cmdFileTypeExt_Click(0); });
    QCOMPARE(OpenWithOf("BMP"), QString("Vobix"));
    QCOMPARE(Cell(list, RowOf(list, "PNG"), 2), QString("Windows associated program"));
    // Reading the table again must not lose the current row.
    QCOMPARE(Cell(list, list.CurrentRow(), 0), QString("BMP"));
}

void OpenWithTest::noCurrentRowOpensNothing()
{
    TestEnvironment env;
    frmFileTypeExt list;
    // An invalid index clears the current row although the grid still has rows; the empty table
    // below is the other way to have none. Both end silently, without the message that a refused
    // row gets.
    list.tdbgrdFileTypeExt->setCurrentIndex(QModelIndex());
    QCOMPARE(Edit(list, [](frmFileTypeEdit *) {}), 0);
    gcnDB.Execute("DELETE FROM FileTypeExtensions");
    frmFileTypeExt empty;
    QCOMPARE(empty.adatFileTypeExt->rowCount(), 0);
    QCOMPARE(Edit(empty, [](frmFileTypeEdit *) {}), 0);
    QVERIFY(env.boxes.isEmpty());
}

void OpenWithTest::aQuoteInTheFileType()
{
    TestEnvironment env;
    // The doubled quote stores A'B. Put unescaped into the UPDATE, that quote would end the SQL
    // literal early and the save would fail.
    gcnDB.Execute("INSERT INTO FileTypeExtensions VALUES (50, 'A''B', 'Odd', 'Windows associated program')");
    frmFileTypeExt list;
    MakeCurrent(list, "A'B");
    Edit(list, [](frmFileTypeEdit *edit) {
        edit->cboFileTypeEdit->setCurrentIndex(edit->cboFileTypeEdit->findText("Vobix"));
        edit->cmdFileTypeExt_Click(0);
    });
    QVERIFY(env.boxes.isEmpty());
    QCOMPARE(OpenWithOf("A'B"), QString("Vobix"));
    QCOMPARE(Cell(list, list.CurrentRow(), 2), QString("Vobix"));
}

void OpenWithTest::failedUpdateKeepsTheEditOpen_data()
{
    QTest::addColumn<QString>("fault");  // run after the list has loaded
    QTest::newRow("the database refuses the update")
        << "CREATE TRIGGER Injected BEFORE UPDATE ON FileTypeExtensions BEGIN SELECT RAISE(ABORT, 'injected'); END";
    // An UPDATE that matches no row is no SQL error, so this failure shows only in the number of
    // rows changed.
    QTest::newRow("the row is gone") << "DELETE FROM FileTypeExtensions WHERE FileType='JPG'";
}

void OpenWithTest::failedUpdateKeepsTheEditOpen()
{
    QFETCH(QString, fault);
    TestEnvironment env;
    frmFileTypeExt list;
    MakeCurrent(list, "JPG");
    gcnDB.Execute(fault);
    // Taken after the fault, so the deleted JPG row does not count as a change made by the save.
    const QStringList before = Table();
    // Set inside the callback, because Edit rejects the dialog as soon as that returns. It stays
    // false if no dialog opens, which also fails the test.
    bool stayedOpen = false;
    Edit(list, [&stayedOpen](frmFileTypeEdit *edit) {
        edit->cboFileTypeEdit->setCurrentIndex(edit->cboFileTypeEdit->findText("Windows associated program"));
        edit->cmdFileTypeExt_Click(0);
        stayedOpen = edit->isVisible();
        QCOMPARE(edit->cboFileTypeEdit->currentText(), QString("Windows associated program"));
    });
    QVERIFY(stayedOpen);
    QCOMPARE(env.boxes.size(), 1);
    // Only the start and end are compared, so the same checks serve both faults.
    QVERIFY(env.boxes[0].text.startsWith("Error: "));
    QVERIFY(env.boxes[0].text.endsWith(" Failed to update the file type association."));
    QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
    QCOMPARE(Table(), before);
    // A failed save does not refill the grid: JPG still shows its old rule, even where its row has
    // been deleted.
    QCOMPARE(Cell(list, list.CurrentRow(), 2), QString("Vobix"));
}

// A stored rule that the dialog does not know brings an error instead of the dialog, so Notepad
// cannot be replaced unnoticed by one of the offered rules.
void OpenWithTest::unknownStoredRuleIsNotOffered()
{
    TestEnvironment env;
    gcnDB.Execute("UPDATE FileTypeExtensions SET OpenWith='Notepad' WHERE FileType='TXT'");
    frmFileTypeExt list;
    MakeCurrent(list, "TXT");
    QCOMPARE(Edit(list, [](frmFileTypeEdit *) {}), 0);
    QCOMPARE(env.boxes.size(), 1);
    QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
    QVERIFY(env.boxes[0].text.startsWith("Error: "));
    QCOMPARE(OpenWithOf("TXT"), QString("Notepad"));
}

QTEST_MAIN(OpenWithTest)
#include "tst_openwith.moc"
