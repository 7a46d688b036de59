// The search's queries and walks against the sample filing in the real database: which
// items reach the result tree, which carry the lock mark, and how many were found.
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "core/UnlockGate.h"
#include "platform/DbError.h"
#include "platform/TreeControl.h"
#include "search/SearchTree.h"
#include "views/BrowseTree.h"

#include <QMap>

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

// More of the filing, stored out of key and name order so that the order in which rows
// bring items shows: a locked drawer, a drawer without folders, a deleted and a locked
// document, and a live drawer with a document under the deleted cabinet Archive. The
// browse tree is filled again with them.
void AddUnorderedItems(SampleSearch &s)
{
    gcnDB.Execute("INSERT INTO Cabinet (CabinetID, Name, Description) VALUES ('000009', 'Zeta', 'Last'),"
                  " ('000008', 'Alpha', 'First')");
    gcnDB.Execute("INSERT INTO Drawer (CabinetID, DrawerID, Name, DrawerLocked) VALUES ('000009', '000012', 'Late', 0),"
                  " ('000009', '000011', 'Early', 1), ('000008', '000013', 'Empty', 0), ('000005', '000014', 'Kept', 0)");
    gcnDB.Execute("INSERT INTO Folder (DrawerID, FolderID, Name) VALUES ('000012', '000022', 'Second'),"
                  " ('000012', '000021', 'First'), ('000011', '000023', 'Inside'), ('000014', '000024', 'Below')");
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, Description, DocDate, DocumentLocked, Del) VALUES"
                  " ('00000031', '000022', 'Beta', 'Alpha', '2025-01-03', 0, 0),"
                  " ('00000030', '000022', 'Alpha', NULL, '2025-01-04', 0, 0),"
                  " ('00000033', '000022', 'Deleted', NULL, '2025-01-04', 0, 1),"
                  " ('00000032', '000021', 'Gamma', NULL, '2025-01-05', 1, 0),"
                  " ('00000034', '000023', 'Zeta', NULL, '2025-01-03', 0, 0),"
                  " ('00000035', '000024', 'Alpha', NULL, '2025-01-03', 0, 0)");
    s.browse.ClearNodes();
    FillBrowseTree(s.browse, s.pictures);
}

// A result tree's shape: each node's children by key in their order (the roots under
// ""), and the keys that carry the lock mark.
struct TreeShape {
    QMap<QString, QStringList> children;
    QStringList locked;
    QString lastAdded;
    int found = 0;
};

TreeShape ShapeOf(const TreeControl &tree)
{
    TreeShape shape;
    for (QTreeWidgetItemIterator it(const_cast<TreeControl *>(&tree)); *it; ++it) {
        const QString key = TreeControl::KeyOf(*it);
        shape.children[TreeControl::KeyOf((*it)->parent())] << key;
        if (TreeControl::HasLockMark(*it))
            shape.locked << key;
    }
    shape.locked.sort();
    return shape;
}

// The result tree as walking every query's rows once per kind would build it: cabinets,
// then drawers, folders and documents, each node under its parent's when that is there,
// an item brought again keeping its first node, a locked item marked unless the browse
// tree shows it opened; and the found count, the distinct items of a container-level
// query's level and the rows of the document query.
// Every query of a search, each container level by its own query, whatever the words.
QList<SearchStep> EveryQuery(const SearchFields &fields)
{
    if (IsDocQuery(fields))
        return {{DocumentLevelStatement(fields), {}}};
    QList<SearchStep> steps;
    const std::pair<SearchLevel, bool> levels[] = {{SearchLevel::Cabinet, IsCabinetQuery(fields)},
                                                   {SearchLevel::Drawer, IsDrawerQuery(fields)},
                                                   {SearchLevel::Folder, IsFolderQuery(fields)}};
    for (const auto &[level, runs] : levels)
        if (runs)
            steps.append({ContainerLevelStatement(level, fields), {level}});
    steps.append({FinalDocumentStatement(fields), {}});
    return steps;
}

TreeShape WalkedOncePerKind(const SearchFields &fields, const TreeControl &browse)
{
    struct Kind {
        const char *id, *parent, *locked;
        QChar letter, parentLetter;
    };
    const Kind kinds[] = {{"CabinetID", nullptr, "CabinetLocked", 'C', {}},
                          {"DrawerID", "CabinetID", "DrawerLocked", 'D', 'C'},
                          {"FolderID", "DrawerID", "FolderLocked", 'F', 'D'},
                          {"DocumentID", "FolderID", "DocumentLocked", 'O', 'F'}};
    const char *levelIds[] = {"CabinetID", "DrawerID", "FolderID", "DocumentID"};
    TreeShape shape;
    QSet<QString> added;
    for (const SearchStep &step : EveryQuery(fields)) {
        Recordset rows;
        rows.Open(step.sql, gcnDB);
        // A container query counts its own level's items; a document query each row.
        const SearchLevel level = step.counted.isEmpty() ? SearchLevel::Document : step.counted.first();
        QSet<QString> matched;
        for (const QVariantList &row : rows.Rows())
            matched.insert(row[rows.FieldIndex(levelIds[int(level)])].toString());
        shape.found += !step.counted.isEmpty() ? int(matched.size()) : rows.RecordCount();
        for (const Kind &kind : kinds) {
            for (const QVariantList &row : rows.Rows()) {
                const QVariant id = row[rows.FieldIndex(kind.id)];
                if (id.isNull())
                    continue;
                const QString key = id.toString() + kind.letter;
                const QString parentKey = kind.parent ? row[rows.FieldIndex(kind.parent)].toString() + kind.parentLetter : "";
                if (added.contains(key) || (!parentKey.isEmpty() && !added.contains(parentKey)))
                    continue;
                added.insert(key);
                shape.children[parentKey] << key;
                shape.lastAdded = key;
                const QTreeWidgetItem *opened = browse.Find(key);
                if (row[rows.FieldIndex(kind.locked)].toLongLong() != 0 && !(opened && !TreeControl::HasLockMark(opened)))
                    shape.locked << key;
            }
        }
    }
    shape.locked.sort();
    return shape;
}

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
    void treeAsWalkingEachKindInTurn_data();
    void treeAsWalkingEachKindInTurn();
    void blankSearchListsTheFilingInOrder();
    void databaseWithoutDocumentIndexesOpensAndSearches_data();
    void databaseWithoutDocumentIndexesOpensAndSearches();
    void wordsAreLookedUpByNameAndDescription();
    void blankSearchReadsEachContainerOnce();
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

void SearchQueryTest::treeAsWalkingEachKindInTurn_data()
{
    QTest::addColumn<SearchFields>("fields");
    auto words = [](const char *text) {
        SearchFields f;
        f.words = text;
        return f;
    };
    SearchFields dates;
    dates.dateFrom = "2025-01-01";
    dates.dateTo = "2025-01-31";
    SearchFields cabinet;
    cabinet.cabinet = "Zeta";
    QTest::newRow("every field blank") << SearchFields{};
    QTest::newRow("an asterisk alone") << words("*");
    QTest::newRow("a name at several levels") << words("Alpha");
    QTest::newRow("a cabinet and a document") << words("Zeta");
    QTest::newRow("a date range") << dates;
    QTest::newRow("a chosen cabinet") << cabinet;
    SearchFields drawer = cabinet;
    drawer.drawer = "Late";
    QTest::newRow("a chosen drawer") << drawer;
}

void SearchQueryTest::treeAsWalkingEachKindInTurn()
{
    QFETCH(SearchFields, fields);
    SampleSearch s;
    AddUnorderedItems(s);
    // An item the user opened in the browse tree shows opened in the results.
    UnlockInTree(s.browse.Find("000011D"), [&s](const QString &) { return s.pictures.TreeLock(6); });
    const TreeShape expected = WalkedOncePerKind(fields, s.browse);
    QVERIFY(!expected.children.isEmpty());
    const int found = s.Run(fields);
    const TreeShape shape = ShapeOf(s.results);
    QCOMPARE(shape.children, expected.children);
    QCOMPARE(shape.locked, expected.locked);
    QCOMPARE(s.lastAdded, expected.lastAdded);
    QCOMPARE(found, expected.found);
}

void SearchQueryTest::blankSearchListsTheFilingInOrder()
{
    SampleSearch s;
    AddUnorderedItems(s);
    QCOMPARE(s.Run({}), 27);
    const TreeShape shape = ShapeOf(s.results);
    // Cabinets and drawers as stored, documents by name within their folder, the system
    // cabinets and deleted items left out; a live drawer below the deleted cabinet Archive
    // comes with the drawer query, which brings Archive along, after everything else.
    const QMap<QString, QStringList> expected{
        {"", {"000003C", "000004C", "000009C", "000008C", "000005C"}},
        {"000003C", {"000002D", "000003D"}},
        {"000002D", {"000002F", "000003F"}},
        {"000002F", {"00000002O", "00000003O", "00000001O"}},
        {"000004C", {"000004D"}},
        {"000004D", {"000004F"}},
        {"000004F", {"00000005O"}},
        {"000009C", {"000012D", "000011D"}},
        {"000012D", {"000022F", "000021F"}},
        {"000022F", {"00000030O", "00000031O"}},
        {"000021F", {"00000032O"}},
        {"000011D", {"000023F"}},
        {"000023F", {"00000034O"}},
        {"000008C", {"000013D"}},
        {"000005C", {"000014D"}},
        {"000014D", {"000024F"}},
        {"000024F", {"00000035O"}},
    };
    QCOMPARE(shape.children, expected);
    QCOMPARE(shape.locked, (QStringList{"00000005O", "00000032O", "000003F", "000004C", "000011D"}));
    QCOMPARE(s.lastAdded, QString("00000035O"));
}

void SearchQueryTest::databaseWithoutDocumentIndexesOpensAndSearches_data()
{
    QTest::addColumn<SearchFields>("fields");
    SearchFields wordsAndDates;
    wordsAndDates.words = "Contract";
    wordsAndDates.dateFrom = "2025-01-01";
    wordsAndDates.dateTo = "2025-12-31";
    SearchFields description;
    description.words = "Offer to Acme";
    SearchFields pattern;
    pattern.words = "invoice*";
    pattern.amountFrom = "80";
    pattern.amountTo = "100";
    QTest::newRow("words and dates") << wordsAndDates;
    QTest::newRow("a description") << description;
    QTest::newRow("a pattern and amounts") << pattern;
    QTest::newRow("every field blank") << SearchFields{};
}

void SearchQueryTest::databaseWithoutDocumentIndexesOpensAndSearches()
{
    QFETCH(SearchFields, fields);
    SampleSearch s;
    const int found = s.Run(fields);
    const TreeShape withIndexes = ShapeOf(s.results);
    QVERIFY(found > 0);

    // A database made before any of the Document table's indexes, opened as the program
    // opens its database.
    Recordset indexes;
    indexes.Open("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='Document' AND sql IS NOT NULL", gcnDB);
    QVERIFY(indexes.RecordCount() > 0);
    for (const QVariantList &row : indexes.Rows())
        gcnDB.Execute("DROP INDEX " + row[0].toString());
    indexes.Close();
    gcnDB.Close();
    ConnectDatabase(gcnDB);

    s.results.ClearNodes();
    QCOMPARE(s.Run(fields), found);
    const TreeShape without = ShapeOf(s.results);
    // The same items under the same parents; siblings may come in another order, as the
    // rows do without an index.
    auto sorted = [](QMap<QString, QStringList> children) {
        for (QStringList &list : children)
            list.sort();
        return children;
    };
    QCOMPARE(sorted(without.children), sorted(withIndexes.children));
    QCOMPARE(without.locked, withIndexes.locked);
}

void SearchQueryTest::wordsAreLookedUpByNameAndDescription()
{
    SampleSearch s;
    SearchFields fields;
    fields.words = "Contract";
    fields.dateFrom = "2025-01-01";
    fields.dateTo = "2025-12-31";
    // On a large filing the documents are the most rows: those the words name are read,
    // not every document of the date range.
    Recordset plan;
    plan.Open("EXPLAIN QUERY PLAN " + DocumentLevelStatement(fields), gcnDB);
    QString steps;
    for (const QVariantList &row : plan.Rows())
        steps += row.last().toString() + '\n';
    QVERIFY2(steps.contains(QRegularExpression("Document USING INDEX \\w+ \\(Name=\\?")), qPrintable(steps));
    QVERIFY2(steps.contains(QRegularExpression("Document USING INDEX \\w+ \\(Description=\\?")), qPrintable(steps));
}

void SearchQueryTest::blankSearchReadsEachContainerOnce()
{
    SampleSearch s;
    // The last of the blank search's queries brings every live document: walked from the
    // cabinets down, not from each document up to its folder, drawer and cabinet.
    const QList<SearchStep> steps = SearchSteps({});
    QVERIFY(!steps.isEmpty() && steps.last().counted.isEmpty());
    Recordset plan;
    plan.Open("EXPLAIN QUERY PLAN " + steps.last().sql, gcnDB);
    QStringList tables;
    for (const QVariantList &row : plan.Rows())
        tables << row.last().toString().section(' ', 0, 2);
    QCOMPARE(tables, (QStringList{"SCAN TABLE Cabinet", "SEARCH TABLE Drawer", "SEARCH TABLE Folder",
                                  "SEARCH TABLE Document"}));
    QVERIFY(plan.Rows().back().last().toString().contains("COVERING INDEX"));
}

QTEST_MAIN(SearchQueryTest)
#include "tst_searchquery.moc"
