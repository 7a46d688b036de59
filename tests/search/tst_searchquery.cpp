// The search's queries and walks against the sample filing in the real database: which
// items reach the result tree, which carry the lock mark, and how many were found.
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "core/UnlockGate.h"
#include "mainwindow/BrowseTree.h"
#include "platform/DbError.h"
#include "platform/TreeControl.h"
#include "search/SearchTree.h"

#include <QScopeGuard>
#include <QtTest>

namespace {
QIcon Swatch(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Pictures that tell the kinds and lock states apart.
TreePictures DistinctPictures()
{
    TreePictures pictures;
    for (int i = 0; i < 4; ++i)
        pictures.tree << Swatch(QColor(10 + i, 0, 0));
    for (int i = 0; i < 8; ++i)
        pictures.treeLock << Swatch(QColor(0, 10 + i, 0));
    return pictures;
}

// The sample filing open on gcnDB, its browse tree filled as at start-up.
struct SampleSearch {
    SampleSearch()
    {
        env.LoadSampleFiling();
        ConnectDatabase(gcnDB);
        FillBrowseTree(browse, pictures);
    }
    int Run(const SearchFields &fields)
    {
        SearchTree tree{results, browse, pictures, {}};
        const auto keepLast = qScopeGuard([&] { lastAdded = tree.lastAddedKey; });
        return RunSearch(fields, tree);
    }
    QStringList Keys(bool lockedOnly) const
    {
        QStringList keys;
        for (QTreeWidgetItemIterator it(const_cast<TreeControl *>(&results)); *it; ++it)
            if (!lockedOnly || TreeControl::HasLockMark(*it))
                keys << TreeControl::KeyOf(*it);
        keys.sort();
        return keys;
    }
    // Each node under its parent's node, by key.
    bool NodesUnderTheirParents() const
    {
        for (QTreeWidgetItemIterator it(const_cast<TreeControl *>(&results)); *it; ++it) {
            const QString key = TreeControl::KeyOf(*it);
            const QTreeWidgetItem *inBrowse = browse.Find(key);
            if (!inBrowse || TreeControl::KeyOf(inBrowse->parent()) != TreeControl::KeyOf((*it)->parent()))
                return false;
        }
        return true;
    }

    TestEnvironment env{false};
    TreePictures pictures = DistinctPictures();
    TreeControl browse;
    TreeControl results;
    QString lastAdded;
};

const QStringList kWholeFiling{"000002D", "000002F", "000003C", "000003D", "000003F", "000004C",
                               "000004D", "000004F", "00000001O", "00000002O", "00000003O", "00000005O"};
}

Q_DECLARE_METATYPE(SearchFields)

class SearchQueryTest : public QObject {
    Q_OBJECT
private slots:
    void searches_data();
    void searches();
    void itemsUnlockedInTheBrowseTreeShowUnlocked();
    void nodesKeepTheirFirstAdditionAndTheLastAddedIsKnown();
    void refusedStatementKeepsWhatWasAdded();
};

void SearchQueryTest::searches_data()
{
    QTest::addColumn<QString>("prepare");  // a statement run on the sample first, or empty
    QTest::addColumn<SearchFields>("fields");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("locked");
    QTest::addColumn<int>("found");

    auto words = [](const QString &text) {
        SearchFields f;
        f.words = text;
        return f;
    };
    auto place = [](const char *cabinet, const char *drawer, const char *folder) {
        SearchFields f;
        if (cabinet)
            f.cabinet = QString::fromUtf8(cabinet);
        if (drawer)
            f.drawer = QString::fromUtf8(drawer);
        if (folder)
            f.folder = QString::fromUtf8(folder);
        return f;
    };
    auto dates = [](const QString &from, const QString &to) {
        SearchFields f;
        f.dateFrom = from;
        f.dateTo = to;
        return f;
    };
    auto amounts = [](const QString &from, const QString &to) {
        SearchFields f;
        f.amountFrom = from;
        f.amountTo = to;
        return f;
    };
    const QStringList electricity{"000002D", "000002F", "000003C"};
    const QStringList invoices = electricity + QStringList{"00000001O", "00000003O"};
    const QStringList acme{"000004C", "000004D", "000004F", "00000005O"};
    const QStringList lockedAcme{"000004C", "00000005O"};
    const QStringList liveDocuments = electricity + QStringList{"00000001O", "00000002O", "00000003O"} + acme;

    // Without document criteria: every live container with everything live below it,
    // each item counted once; the system cabinets, the deleted cabinet Archive and the
    // deleted document Old Invoice left out.
    QTest::newRow("all blank") << "" << SearchFields{} << kWholeFiling << QStringList{"000003F", "000004C", "00000005O"}
                               << 12;
    QTest::newRow("an asterisk alone") << "" << words("*") << kWholeFiling
                                       << QStringList{"000003F", "000004C", "00000005O"} << 12;
    QTest::newRow("words ending in an asterisk") << "" << words("invoice*") << invoices << QStringList{} << 2;
    QTest::newRow("a word only part of the names") << "" << words("Invoice") << QStringList{} << QStringList{} << 0;
    QTest::newRow("a drawer's name, any case") << "" << words("BILLS")
                                               << electricity + QStringList{"000003F", "00000001O", "00000002O", "00000003O"}
                                               << QStringList{"000003F"} << 1;
    QTest::newRow("a folder's whole description") << "" << words("Power bills")
                                                   << electricity + QStringList{"00000001O", "00000002O", "00000003O"}
                                                   << QStringList{} << 1;
    QTest::newRow("a locked cabinet with its subtree") << "" << words("Work & Tax") << acme << lockedAcme << 1;
    QTest::newRow("a document's description") << "" << words("Supply contract") << electricity + QStringList{"00000002O"}
                                               << QStringList{} << 1;
    QTest::newRow("an apostrophe") << "UPDATE Document SET Name='O''Brien''s letter' WHERE DocumentID='00000002'"
                                   << words("o'brien*") << electricity + QStringList{"00000002O"} << QStringList{} << 1;
    QTest::newRow("deleted items") << "" << words("Old*") << QStringList{} << QStringList{} << 0;
    QTest::newRow("the holding area") << "" << words("Scanned*") << QStringList{} << QStringList{} << 0;
    QTest::newRow("the recycle bin") << "" << words("RECYCLE") << QStringList{} << QStringList{} << 0;

    // Lists chosen.
    QTest::newRow("a cabinet") << "" << place("Home", nullptr, nullptr)
                               << electricity + QStringList{"000003D", "000003F", "00000001O", "00000002O", "00000003O"}
                               << QStringList{"000003F"} << 7;
    QTest::newRow("a drawer without folders") << "" << place("Home", "Medical", nullptr) << QStringList{}
                                              << QStringList{} << 0;
    QTest::newRow("a folder") << "" << place("Home", "Bills", "Electricity")
                              << electricity + QStringList{"00000001O", "00000002O", "00000003O"} << QStringList{} << 3;
    SearchFields folderAndWords = place("Home", "Bills", "Electricity");
    folderAndWords.words = "Contract";
    QTest::newRow("a folder and words") << "" << folderAndWords << electricity + QStringList{"00000002O"}
                                        << QStringList{} << 1;
    SearchFields cabinetAndWords = place("Home", nullptr, nullptr);
    cabinetAndWords.words = "Proposal";
    QTest::newRow("words outside the chosen cabinet") << "" << cabinetAndWords << QStringList{} << QStringList{} << 0;

    // Dates and amounts: one bound is an exact value, both an inclusive range; a text that
    // is no date or number adds no condition.
    QTest::newRow("date from only") << "" << dates("03/31/2025", "") << electricity + QStringList{"00000001O"}
                                    << QStringList{} << 1;
    QTest::newRow("date to only") << "" << dates("", "2025-01-02") << electricity + QStringList{"00000002O"}
                                  << QStringList{} << 1;
    QTest::newRow("date range") << "" << dates("1/2/2025", "2025-03-31")
                                << electricity + QStringList{"00000001O", "00000002O"} + acme << lockedAcme << 3;
    QTest::newRow("text in a date field") << "" << dates("soon", "") << liveDocuments << lockedAcme << 4;
    QTest::newRow("amount range with separators") << "" << amounts("80", "1,000") << invoices << QStringList{} << 2;
    QTest::newRow("one amount with separators") << "" << amounts("", "1,200.00") << acme << lockedAcme << 1;
    QTest::newRow("cents") << "UPDATE Document SET DocAmt=1000.5 WHERE DocumentID='00000003'" << amounts("1,000.50", "")
                           << electricity + QStringList{"00000003O"} << QStringList{} << 1;
    QTest::newRow("text in an amount field") << "" << amounts("lots", "1,00") << liveDocuments << lockedAcme << 4;

    // Reference and user fields.
    SearchFields ref;
    ref.ref = "e-*";
    QTest::newRow("reference pattern") << "" << ref << invoices << QStringList{} << 2;
    ref.ref = " c-1 ";
    QTest::newRow("reference") << "" << ref << electricity + QStringList{"00000002O"} << QStringList{} << 1;
    SearchFields user;
    user.field1 = "paid";
    QTest::newRow("Field1") << "" << user << electricity + QStringList{"00000001O"} << QStringList{} << 1;
    user = {};
    user.field2 = "*";
    QTest::newRow("Field2 holding anything") << "" << user << QStringList{} << QStringList{} << 0;
}

void SearchQueryTest::searches()
{
    QFETCH(QString, prepare);
    QFETCH(SearchFields, fields);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, locked);
    QFETCH(int, found);
    SampleSearch s;
    if (!prepare.isEmpty())
        gcnDB.Execute(prepare);
    QCOMPARE(s.Run(fields), found);
    QStringList expected = keys;
    expected.sort();
    QCOMPARE(s.Keys(false), expected);
    locked.sort();
    QCOMPARE(s.Keys(true), locked);
    QVERIFY(s.NodesUnderTheirParents());
}

void SearchQueryTest::itemsUnlockedInTheBrowseTreeShowUnlocked()
{
    SampleSearch s;
    UnlockInTree(s.browse.Find("000004C"), [&s](const QString &) { return s.pictures.TreeLock(5); });
    s.Run({});
    const QTreeWidgetItem *cabinet = s.results.Find("000004C");
    QVERIFY(!TreeControl::HasLockMark(cabinet));
    QCOMPARE(cabinet->icon(0).cacheKey(), s.pictures.TreeLock(5).cacheKey());
    // The others keep the closed padlock of their kind.
    QCOMPARE(s.Keys(true), (QStringList{"00000005O", "000003F"}));
    QCOMPARE(s.results.Find("000003F")->icon(0).cacheKey(), s.pictures.TreeLock(3).cacheKey());
    QCOMPARE(s.results.Find("00000005O")->icon(0).cacheKey(), s.pictures.TreeLock(4).cacheKey());
    QCOMPARE(s.results.Find("000003C")->icon(0).cacheKey(), s.pictures.Tree(1).cacheKey());
    // A name holding "&" shows it as it is.
    QCOMPARE(cabinet->text(0), QString("Work & Tax"));
}

void SearchQueryTest::nodesKeepTheirFirstAdditionAndTheLastAddedIsKnown()
{
    SampleSearch s;
    SearchFields words;
    words.words = "Invoice*";
    s.Run(words);
    // The final query adds documents last.
    QVERIFY(s.lastAdded == "00000001O" || s.lastAdded == "00000003O");
    // A second run into the same tree adds nothing new: every key is there already.
    s.Run(words);
    QCOMPARE(s.lastAdded, QString());
    QCOMPARE(s.results.NodeCount(), 5);
}

void SearchQueryTest::refusedStatementKeepsWhatWasAdded()
{
    SampleSearch s;
    // The container-level queries still run; the final document query is refused.
    gcnDB.Execute("ALTER TABLE Document RENAME TO Documents");
    gcnDB.Execute("CREATE TABLE Document (DocumentID TEXT, FolderID TEXT, Name TEXT, DocumentLocked INTEGER, Del INTEGER)");
    SearchFields words;
    words.words = "Bills";
    QVERIFY_THROWS_EXCEPTION(DbError, s.Run(words));
    QCOMPARE(s.Keys(false), (QStringList{"000002D", "000002F", "000003C", "000003F"}));
    QVERIFY2(s.lastAdded == "000002F" || s.lastAdded == "000003F", qPrintable(s.lastAdded));
}

QTEST_MAIN(SearchQueryTest)
#include "tst_searchquery.moc"
