/*
 * Drives the program password through its storage functions, the prompt that checks it, the dialog
 * that changes it and the question asked when none is set. Most tests come as a pair: a _data
 * method fills a table, and the slot named without that suffix runs once for each row. As a rule a
 * test creates its TestEnvironment first, then writes the settings row, and then builds a form or
 * calls a function, because forms and functions work on that row through gcnDB. Outcomes are read
 * from the row itself, from the global flags gbPwdOK and gbUnlockAll, and from the boxes and
 * notices the environment records.
 */
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "core/EnsureProgramPassword.h"
#include "core/Globals.h"
#include "core/ProgramPassword.h"
#include "core/frmSecurity.h"
#include "core/frmSetPwd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
// Reads the column straight from the table instead of through ReadProgramPassword, which trims and
// upper-cases, so a test sees what was really written.
QVariant StoredValue()
{
    Recordset rst;
    rst.Open("SELECT VobixPassword FROM ScannerSetting WHERE IdxFld=2", gcnDB);
    return rst.Field(0);
}

// The password as the row holds it: an empty text stands for Null.
void SetStoredValue(const QString &password)
{
    // This writes past StoreProgramPassword, so callers pass text already in the form that
    // function leaves, such as SECRET or OLD.
    gcnDB.Execute("UPDATE ScannerSetting SET VobixPassword=" + SqlValue(password, SqlKind::Text) + " WHERE IdxFld=2");
}

// Gives Null a text of its own for the data tables. No stored password can be mistaken for it,
// since storing upper-cases and would turn the same text into <NULL>.
QString Stored(const QVariant &value) { return value.isNull() ? QString("<Null>") : value.toString(); }

// Makes every update of the settings row fail, while reads still work.
void RefuseSettingsUpdates()
{
    // In SQLite, RAISE(ABORT) makes the statement fail and undoes its changes, so the row keeps
    // its former value. SetStoredValue is an update too and has to be called before this.
    gcnDB.Execute("CREATE TRIGGER NoUpdate BEFORE UPDATE ON ScannerSetting BEGIN SELECT RAISE(ABORT, 'locked'); END");
}
}

// Qt Test finds the private slots by name and calls init() before each test and before each data
// row. A _data slot is not run as a test but supplies the rows for its partner, so the two names
// must stay in step.
class PasswordTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void storedForm_data();
    void storedForm();
    void blankStoredValueMeansNoPassword();
    void promptOutcomes_data();
    void promptOutcomes();
    void promptCancelAndFailure();
    void settingDialogOutcomes_data();
    void settingDialogOutcomes();
    void settingDialogCancelAndFailures();
    void ensureProgramPassword_data();
    void ensureProgramPassword();
    void boxesAndHelp();
};

void PasswordTest::init()
{
    // The flags are globals and outlive a test: left true by one row, they would let the next row
    // pass without the prompt having set them.
    gbPwdOK = false;
    gbUnlockAll = false;
}

// Storing trims the outer blanks, upper-cases the rest and writes Null when nothing is left. In "
// ab c " the inner blank survives, which gives AB C.
void PasswordTest::storedForm_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("upper-cased") << "secret" << "SECRET";
    QTest::newRow("surrounding blanks dropped") << "  ab c " << "AB C";
    // An apostrophe would end an SQL text literal early, so this row shows that the value reaches
    // the table whole.
    QTest::newRow("apostrophe kept") << "o'k" << "O'K";
    QTest::newRow("empty removes") << "" << "<Null>";
    QTest::newRow("blanks alone remove") << "    " << "<Null>";
}

void PasswordTest::storedForm()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestEnvironment env;
    // Starting from a set password gives the removing rows their meaning: with Null already there,
    // a call that did nothing would pass them.
    SetStoredValue("OLD");
    StoreProgramPassword(typed);
    QCOMPARE(Stored(StoredValue()), stored);
    // The expected text also serves as a flag. When a password remains, it can be read and the
    // typed text matches it; when Null remains, even the empty text that caused it does not match.
    QCOMPARE(ReadProgramPassword().has_value(), stored != "<Null>");
    QCOMPARE(IsProgramPassword(typed), stored != "<Null>");
}

void PasswordTest::blankStoredValueMeansNoPassword()
{
    TestEnvironment env;
    // These are SQL literals with their quotes, so Null, an empty text and three blanks each reach
    // the row as such. SetStoredValue would turn the empty text into Null.
    for (const QString literal : {"NULL", "''", "'   '"}) {
        gcnDB.Execute("UPDATE ScannerSetting SET VobixPassword=" + literal + " WHERE IdxFld=2");
        QVERIFY2(!ReadProgramPassword(), qPrintable(literal));
        // Nothing stored must not equal nothing typed, or the prompt would accept an empty entry
        // when no password is set.
        QVERIFY2(!IsProgramPassword(""), qPrintable(literal));
    }
    // Written without StoreProgramPassword, the value keeps its blanks and lower case, so the
    // reader has to bring it into the common form itself.
    gcnDB.Execute("UPDATE ScannerSetting SET VobixPassword=' abc ' WHERE IdxFld=2");
    QCOMPARE(ReadProgramPassword(), std::optional<QString>("ABC"));
    QVERIFY(IsProgramPassword("Abc"));
}

// The last two columns are the globals expected after confirming. The tick counts only with a
// right password: ticked with "secret" gives true and true, ticked with "other" gives false and
// false.
void PasswordTest::promptOutcomes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("pwdOK");
    QTest::addColumn<bool>("unlockAll");

    QTest::newRow("right") << "SECRET" << "SECRET" << false << true << false;
    QTest::newRow("right in other case") << "SECRET" << "sEcReT" << false << true << false;
    QTest::newRow("right with blanks around") << "SECRET" << " secret " << false << true << false;
    QTest::newRow("right, unlock-all ticked") << "SECRET" << "secret" << true << true << true;
    // One letter longer than the stored password, so a comparison of the beginning alone would
    // wrongly accept it.
    QTest::newRow("wrong") << "SECRET" << "SECRETS" << false << false << false;
    QTest::newRow("wrong, unlock-all ticked") << "SECRET" << "other" << true << false << false;
    // While no password is stored every entry is wrong, so these three rows expect the same
    // refusal whether the entry is empty, blank or a word.
    QTest::newRow("none set, empty entry") << "" << "" << false << false << false;
    QTest::newRow("none set, blank entry") << "" << "   " << false << false << false;
    QTest::newRow("none set, any entry") << "" << "secret" << true << false << false;
}

void PasswordTest::promptOutcomes()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, ticked);
    QFETCH(bool, pwdOK);
    QFETCH(bool, unlockAll);
    TestEnvironment env;
    SetStoredValue(stored);

    frmSecurity prompt;
    QSignalSpy closed(&prompt, &QDialog::finished);
    prompt.txtSecurity->setText(typed);
    prompt.chkSecurity->setChecked(ticked);
    // The handler is called directly and the form is not shown. Index 0 confirms;
    // promptCancelAndFailure covers 1 and 2, which close without checking.
    prompt.cmdSecurity_Click(0);

    QCOMPARE(gbPwdOK, pwdOK);
    QCOMPARE(gbUnlockAll, unlockAll);
    // QCOMPARE leaves the test on a mismatch, so this also guards the env.boxes[0] below against
    // an empty list.
    QCOMPARE(env.BoxTexts(), pwdOK ? QStringList() : QStringList{"Invalid Password."});
    if (!pwdOK) {
        QCOMPARE(env.boxes[0].icon, MsgIcon::Information);
        QCOMPARE(env.boxes[0].title, QString("Vobix"));
    }
    QCOMPARE(closed.size(), 1);  // the prompt closes whatever the outcome
}

void PasswordTest::promptCancelAndFailure()
{
    for (int index : {1, 2}) {
        TestEnvironment env;
        SetStoredValue("SECRET");
        gbUnlockAll = true;  // set earlier in the run: stays
        frmSecurity prompt;
        QSignalSpy closed(&prompt, &QDialog::finished);
        // The right password is typed on purpose: if a closing button checked it anyway, gbPwdOK
        // would become true and the test would fail.
        prompt.txtSecurity->setText("secret");
        prompt.cmdSecurity_Click(index);
        QCOMPARE(closed.size(), 1);
        QVERIFY(env.boxes.isEmpty());
        QVERIFY(!gbPwdOK);
        QVERIFY(gbUnlockAll);
        // init() runs once for the whole slot and not for each pass, so the flag is put back by
        // hand.
        gbUnlockAll = false;
    }

    TestEnvironment env;
    frmSecurity prompt;
    QSignalSpy closed(&prompt, &QDialog::finished);
    // Dropped after the form is built, so that the failure arises in the click handler and not
    // during construction.
    gcnDB.Execute("DROP TABLE ScannerSetting");
    prompt.txtSecurity->setText("secret");
    prompt.cmdSecurity_Click(0);
    QCOMPARE(env.boxes.size(), 1);
    // Only the two ends of the message are compared, because the part between them depends on the
    // error met.
    QVERIFY(env.boxes[0].text.startsWith("Error: "));
    QVERIFY(env.boxes[0].text.endsWith(" Failed to process the request."));
    QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
    QCOMPARE(closed.size(), 0);  // stays open
    QVERIFY(!gbPwdOK);
}

// An empty "before" stands for Null, while "after" spells it <Null>. A row that closes expects its
// message as a notice, and one that stays open expects it as a box.
void PasswordTest::settingDialogOutcomes_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("typed");  // previous, new, confirmation
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");

    const QString updated = "Successfully updated the password.";
    const QString mismatch = "Passwords don't match. Please try again.";
    const QString enterNew = "Enter new/confirm password.";
    const QString badPrevious = "Invalid previous password. Please try again.";

    // The two new entries are compared in their trimmed, upper-cased form, so secret and SECRET
    // agree and SECRET is stored.
    QTest::newRow("first password, confirmation in other case")
        << "" << QStringList{"", "secret", "SECRET"} << "SECRET" << updated << true;
    QTest::newRow("first password, blanks around") << "" << QStringList{"", " abc", "abc  "} << "ABC" << updated << true;
    QTest::newRow("first password of blanks alone sets none")
        << "" << QStringList{"", "   ", " "} << "<Null>" << updated << true;
    QTest::newRow("change, previous in other case") << "OLD" << QStringList{"oLd", "new", "NEW"} << "NEW" << updated
                                                    << true;
    QTest::newRow("change, previous with blanks around")
        << "OLD" << QStringList{" old ", "new", "new"} << "NEW" << updated << true;
    QTest::newRow("remove") << "OLD" << QStringList{"old", "", ""} << "<Null>" << updated << true;
    QTest::newRow("remove with blanks") << "OLD" << QStringList{"old", "  ", "   "} << "<Null>" << updated << true;
    QTest::newRow("new boxes differ") << "OLD" << QStringList{"old", "new1", "new2"} << "OLD" << mismatch << false;
    // With a wrong previous password the message depends on the new boxes. Both blank asks for a
    // new password; anything typed in one of them, as with "" and "x" below, reports the previous
    // password and not the mismatch. With the right previous password, both blank means removal.
    QTest::newRow("wrong previous, new boxes empty") << "OLD" << QStringList{"bad", "", ""} << "OLD" << enterNew
                                                     << false;
    QTest::newRow("wrong previous, new boxes blank")
        << "OLD" << QStringList{"bad", " ", "  "} << "OLD" << enterNew << false;
    QTest::newRow("wrong previous, one new box typed")
        << "OLD" << QStringList{"bad", "", "x"} << "OLD" << badPrevious << false;
    // Without a stored password the previous box has to stay empty; typing something there is as
    // wrong as leaving it empty while one is set.
    QTest::newRow("previous typed while none is set")
        << "" << QStringList{"old", "new", "new"} << "<Null>" << badPrevious << false;
    QTest::newRow("previous left empty while one is set")
        << "OLD" << QStringList{"", "new", "new"} << "OLD" << badPrevious << false;
}

void PasswordTest::settingDialogOutcomes()
{
    QFETCH(QString, before);
    QFETCH(QStringList, typed);
    QFETCH(QString, after);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    TestEnvironment env;
    SetStoredValue(before);

    frmSetPwd dialog;
    // The form reads the password while it is constructed, so the row has to be written before.
    // Null arrives here as an empty text, which equals the empty "before" of those rows.
    QCOMPARE(dialog.msStoredPassword, before);
    QSignalSpy closed(&dialog, &QDialog::finished);
    for (int i = 0; i < 3; ++i)
        dialog.txtSetPwd[i]->setText(typed[i]);
    dialog.cmdSetPwd_Click(0);

    QCOMPARE(Stored(StoredValue()), after);
    QCOMPARE(closed.size(), closes ? 1 : 0);
    if (closes) {
        QCOMPARE(env.notices, QStringList{message});
        QVERIFY(env.boxes.isEmpty());
    } else {
        QCOMPARE(env.BoxTexts(), QStringList{message});
        QCOMPARE(env.boxes[0].icon, MsgIcon::Information);
        QVERIFY(env.notices.isEmpty());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(dialog.txtSetPwd[i]->text(), typed[i]);  // entries kept for another try
    }
}

void PasswordTest::settingDialogCancelAndFailures()
{
    for (int index : {1, 2}) {
        TestEnvironment env;
        frmSetPwd dialog;
        QSignalSpy closed(&dialog, &QDialog::finished);
        // Both new boxes agree and the previous one is rightly empty, so confirming would have
        // stored NEW. Only the button index keeps the row at Null.
        dialog.txtSetPwd[1]->setText("new");
        dialog.txtSetPwd[2]->setText("new");
        dialog.cmdSetPwd_Click(index);
        QCOMPARE(closed.size(), 1);
        QVERIFY(StoredValue().isNull());
        QVERIFY(env.boxes.isEmpty());
    }
    {
        // The update fails: reported, nothing stored, the dialog stays for another try.
        TestEnvironment env;
        // Reads still work, so the form loads normally and the failure comes from the update
        // alone.
        RefuseSettingsUpdates();
        frmSetPwd dialog;
        QSignalSpy closed(&dialog, &QDialog::finished);
        dialog.txtSetPwd[1]->setText("new");
        dialog.txtSetPwd[2]->setText("new");
        dialog.cmdSetPwd_Click(0);
        QCOMPARE(env.boxes.size(), 1);
        QVERIFY(env.boxes[0].text.startsWith("Error: "));
        QVERIFY(env.boxes[0].text.endsWith(" Failed to update the password."));
        QVERIFY(env.notices.isEmpty());
        QCOMPARE(closed.size(), 0);
        QVERIFY(StoredValue().isNull());
    }
    {
        // The stored password cannot be read: the dialog reports it and does not open,
        // so an unknown password cannot be replaced with an empty previous one.
        TestEnvironment env;
        // With the table renamed, the query already fails in the constructor, which is why the box
        // is expected before exec() is called.
        gcnDB.Execute("ALTER TABLE ScannerSetting RENAME TO Unreadable");
        frmSetPwd dialog;
        QCOMPARE(env.boxes.size(), 1);
        QVERIFY(env.boxes[0].text.startsWith("Error: "));
        QVERIFY(env.boxes[0].text.endsWith(" Failed to retrieve current password settings."));
        QCOMPARE(env.boxes[0].icon, MsgIcon::Critical);
        bool opened = false;
        // The timer can fire only inside an event loop. If exec() did open the dialog, the timer
        // would note it and reject it, so the test would fail instead of waiting forever.
        QTimer::singleShot(0, &dialog, [&] {
            opened = true;
            dialog.reject();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(!opened);
    }
}

using DialogAction = std::function<void(frmSetPwd &)>;
// The test table keeps its values by meta-type, so QTest::addColumn and QFETCH need this
// declaration to carry a std::function.
Q_DECLARE_METATYPE(DialogAction)

void PasswordTest::ensureProgramPassword_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<DialogAction>("action");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("after");

    // Builds an action that types one text into both new boxes and confirms. The text is captured
    // by value because the action runs in ensureProgramPassword, after this method has returned.
    const auto setPassword = [](const QString &text) {
        return DialogAction([text](frmSetPwd &dialog) {
            dialog.txtSetPwd[1]->setText(text);
            dialog.txtSetPwd[2]->setText(text);
            dialog.cmdSetPwd_Click(0);
        });
    };
    // An empty std::function converts to false, which ensureProgramPassword takes to mean that no
    // dialog may open.
    const DialogAction none;

    QTest::newRow("already set: no question") << "SECRET" << MsgResult::No << none << true << "SECRET";
    QTest::newRow("No: no dialog") << "" << MsgResult::No << none << false << "<Null>";
    QTest::newRow("Yes, password created") << "" << MsgResult::Yes << setPassword("abc") << true << "ABC";
    // The dialog accepts blanks and closes with success yet stores nothing, so the result has to
    // depend on a password being set and not on how the dialog ended.
    QTest::newRow("Yes, blanks alone") << "" << MsgResult::Yes << setPassword("   ") << false << "<Null>";
    QTest::newRow("Yes, then Cancel") << "" << MsgResult::Yes
                                      << DialogAction([](frmSetPwd &dialog) { dialog.cmdSetPwd_Click(1); }) << false
                                      << "<Null>";
}

void PasswordTest::ensureProgramPassword()
{
    QFETCH(QString, before);
    QFETCH(MsgResult, answer);
    QFETCH(DialogAction, action);
    QFETCH(bool, result);
    QFETCH(QString, after);
    TestEnvironment env;
    SetStoredValue(before);
    env.answers.push_back(answer);

    // Acts on the password dialog once it is open; the context object drops the timer
    // when no dialog was opened.
    QObject context;
    bool dialogOpened = false;
    // EnsureProgramPassword blocks while its dialog is open, so the action is scheduled beforehand
    // and runs in the dialog's own event loop.
    QTimer::singleShot(0, &context, [&] {
        auto *dialog = qobject_cast<frmSetPwd *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialogOpened = true;
        if (action)
            action(*dialog);
        dialog->reject();  // in case the action left it open
    });

    QCOMPARE(EnsureProgramPassword(), result);
    // Checked both ways: a row with an action must have opened the dialog, and a row without one
    // must not.
    QCOMPARE(dialogOpened, bool(action));
    QCOMPARE(Stored(StoredValue()), after);
    if (before.isEmpty()) {
        QCOMPARE(env.boxes.size(), 1);
        const MsgBoxRequest &question = env.boxes[0];
        QCOMPARE(question.text, QString("Vobix password is not created. Do you want to create now?"));
        QCOMPARE(question.icon, MsgIcon::Exclamation);
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        QCOMPARE(question.defaultButton, MsgResult::Yes);
        QCOMPARE(question.title, QString("Vobix"));
    } else {
        QVERIFY(env.boxes.isEmpty());
    }
}

void PasswordTest::boxesAndHelp()
{
    TestEnvironment env;
    frmSetPwd setting;
    frmSecurity prompt;
    QList<QLineEdit *> boxes{setting.txtSetPwd.begin(), setting.txtSetPwd.end()};
    boxes << prompt.txtSecurity;
    for (QLineEdit *box : boxes) {
        QTest::keyClicks(box, "abcdefghi");
        QCOMPARE(box->text(), QString("abcdefgh"));  // a ninth character is not taken
        // displayText() gives what is drawn and text() what was typed, so the masking can be
        // checked without a window on screen.
        QCOMPARE(box->displayText(), QString(8, u'*'));
    }
    // For key 112 each form opens one help address. The order of these calls ties the first
    // recorded address to the setting dialog and the second to the prompt.
    setting.Form_KeyUp(112);
    prompt.Form_KeyUp(112);
    QCOMPARE(env.openedUrls.size(), 2);
    QCOMPARE(HelpTopicOf(env.openedUrls[0]), QString("1020"));
    QCOMPARE(HelpTopicOf(env.openedUrls[1]), QString("1022"));
    QCOMPARE(setting.windowTitle(), QString("Vobix Security"));
    QCOMPARE(prompt.windowTitle(), QString("Security validation"));

    // The buttons reach their handlers: the close buttons close without a word.
    QSignalSpy settingClosed(&setting, &QDialog::finished);
    QSignalSpy promptClosed(&prompt, &QDialog::finished);
    // Clicking the real button, found by its object name, tests the connection to the handler,
    // which the direct handler calls of the other tests bypass.
    setting.findChild<QAbstractButton *>("cmdSetPwd2")->click();
    prompt.findChild<QAbstractButton *>("cmdSecurity2")->click();
    QCOMPARE(settingClosed.size(), 1);
    QCOMPARE(promptClosed.size(), 1);
    QVERIFY(env.boxes.isEmpty());
}

// QTEST_MAIN sets up the QApplication that widgets need. The moc output is included below it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PasswordTest)
#include "tst_password.moc"
