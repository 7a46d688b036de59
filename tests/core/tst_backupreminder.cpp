/*
 * Checks CheckBackupReminder() through the count kept in SelectedKey, the message boxes shown and
 * the returned wish for a backup. Two helpers read and write that count through gcnDB, so a
 * TestEnvironment has to exist before they are called. Answers are queued in env.answers ahead of
 * the call, and the boxes asked for are then found in env.boxes.
 */
#include "support/TestEnvironment.h"

#include "core/BackupReminder.h"
#include "core/Database.h"
#include "platform/DbError.h"

#include <QtTest>

namespace {
QVariant StoredCount()
{
    Recordset rst;
    rst.Open("SELECT UsedCount FROM SelectedKey", gcnDB);
    // An empty table and a stored Null both come back as a null QVariant.
    return rst.Eof() ? QVariant() : rst.Field(0);
}

void StoreCount(const QVariant &count)
{
    gcnDB.Execute("UPDATE SelectedKey SET UsedCount=" + (count.isNull() ? QString("Null") : count.toString()));
}
}

class BackupReminderTest : public QObject {
    Q_OBJECT
private slots:
    void countsExitsAndAsks_data();
    void countsExitsAndAsks();
    void everySixteenthExitAsks();
    void noCounterRowAsksNothing();
    void databaseFailureReachesTheCaller();
};

void BackupReminderTest::countsExitsAndAsks_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<QVariant>("storedAfter");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("backupWanted");

    QTest::newRow("0 counts up") << QVariant(0) << MsgResult::Yes << QVariant(1) << false << false;
    QTest::newRow("14 becomes 15 without asking") << QVariant(14) << MsgResult::Yes << QVariant(15) << false << false;
    QTest::newRow("15 asks, Yes") << QVariant(15) << MsgResult::Yes << QVariant(0) << true << true;
    QTest::newRow("15 asks, No") << QVariant(15) << MsgResult::No << QVariant(0) << true << false;
    QTest::newRow("more than 15 asks") << QVariant(40) << MsgResult::No << QVariant(0) << true << false;
    QTest::newRow("Null never counts") << QVariant() << MsgResult::Yes << QVariant() << false << false;
}

void BackupReminderTest::countsExitsAndAsks()
{
    QFETCH(QVariant, stored);
    QFETCH(MsgResult, answer);
    QFETCH(QVariant, storedAfter);
    QFETCH(bool, asked);
    QFETCH(bool, backupWanted);
    TestEnvironment env;
    StoreCount(stored);
    // Queued first because the box is answered inside the call; rows that don't ask leave it
    // unused.
    env.answers.push_back(answer);

    QCOMPARE(CheckBackupReminder(), backupWanted);

    const QVariant after = StoredCount();
    // Compared before the numbers, since toInt() turns Null into 0 and would let it pass for a
    // reset count.
    QCOMPARE(after.isNull(), storedAfter.isNull());
    if (!storedAfter.isNull())
        QCOMPARE(after.toInt(), storedAfter.toInt());
    QCOMPARE(env.boxes.size(), asked ? 1 : 0);
    if (asked) {
        const MsgBoxRequest &box = env.boxes[0];
        QCOMPARE(box.text, QString("Do you want to backup now?"));
        QCOMPARE(box.icon, MsgIcon::Question);
        QCOMPARE(box.buttons, MsgButtons::YesNo);
        QCOMPARE(box.defaultButton, MsgResult::Yes);
        QCOMPARE(box.title, QString("Confirmation"));
    }
}

void BackupReminderTest::everySixteenthExitAsks()
{
    TestEnvironment env;
    QList<int> askedAt;
    // Starting from 0, fifteen calls bring the count to 15; the sixteenth asks and resets it, so
    // the next question comes at 32.
    for (int exit = 1; exit <= 32; ++exit) {
        const qsizetype before = env.boxes.size();
        CheckBackupReminder();
        if (env.boxes.size() > before)
            askedAt << exit;
    }
    QCOMPARE(askedAt, (QList<int>{16, 32}));
}

void BackupReminderTest::noCounterRowAsksNothing()
{
    TestEnvironment env;
    gcnDB.Execute("DELETE FROM SelectedKey");
    QVERIFY(!CheckBackupReminder());
    QVERIFY(env.boxes.isEmpty());
    QVERIFY(StoredCount().isNull());
}

void BackupReminderTest::databaseFailureReachesTheCaller()
{
    TestEnvironment env;
    gcnDB.Execute("DROP TABLE SelectedKey");
    // Without the table the error has to leave the function as a DbError, with no box shown first.
    QVERIFY_THROWS_EXCEPTION(DbError, CheckBackupReminder());
    QVERIFY(env.boxes.isEmpty());
}

QTEST_MAIN(BackupReminderTest)
#include "tst_backupreminder.moc"
