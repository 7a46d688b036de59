#include "platform/TreeControl.h"

#include <QtTest>

class TreeControlTest : public QObject {
    Q_OBJECT
private slots:
    void selectFindAndData();
    void bulkFillJoinsTheViewAtItsEnd();
    void nodeValuesReachTheView();
    void nodesDeletedByQtLeaveTheIndex_data();
    void nodesDeletedByQtLeaveTheIndex();
    void manyNodesKeepTheirKeysAndCaptions();
};

void TreeControlTest::selectFindAndData()
{
    TreeControl tree;
    QVERIFY(tree.AddNode("", "A", "a", QIcon()));
    QVERIFY(tree.AddNode("A", "B", "b", QIcon()));
    QVERIFY(!tree.AddNode("A", "B", "again", QIcon()));
    QVERIFY(!tree.AddNode("missing", "C", "c", QIcon()));

    QVERIFY(!tree.SelectNode("nothing"));
    QVERIFY(tree.SelectNode("B"));
    QCOMPARE(tree.SelectedKey(), QString("B"));

    QTreeWidgetItem *b = tree.Find("B");
    TreeControl::SetNodeData(b, 42);
    TreeControl::SetBold(b, true);
    QCOMPARE(TreeControl::NodeData(b).toInt(), 42);
    QVERIFY(b->font(0).bold());

    tree.ClearNodes();
    QCOMPARE(tree.NodeCount(), 0);
    QVERIFY(!tree.Find("A"));
}

void TreeControlTest::bulkFillJoinsTheViewAtItsEnd()
{
    TreeControl tree;
    tree.AddNode("", "A", "a", QIcon());
    QSignalSpy inserted(tree.model(), &QAbstractItemModel::rowsInserted);
    {
        const TreeControl::BulkFill bulk(tree);
        QVERIFY(tree.AddNode("", "B", "b", QIcon()));
        QVERIFY(tree.AddNode("B", "B1", "b1", QIcon()));
        QVERIFY(tree.AddNode("A", "A1", "a1", QIcon()));
        QVERIFY(tree.AddNode("", "C", "c", QIcon()));
        QVERIFY(tree.AddNode("C", "C1", "c1", QIcon()));
        // Found by key at once, refused twice, though not in the view yet.
        QVERIFY(tree.Exists("B1"));
        QVERIFY(!tree.AddNode("B", "B1", "again", QIcon()));
        QCOMPARE(tree.topLevelItemCount(), 1);
        tree.AddNode("", "D", "gone", QIcon());
        tree.RemoveNode("D");
    }
    // The waiting top-level nodes join in the order they were added, each with its children.
    QStringList topLevel;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        topLevel << TreeControl::KeyOf(tree.topLevelItem(i));
    QCOMPARE(topLevel, QStringList({"A", "B", "C"}));
    QCOMPARE(tree.Find("C1")->parent(), tree.Find("C"));
    QCOMPARE(tree.NodeCount(), 6);
    QVERIFY(!tree.Exists("D"));
    // The new top-level nodes came in one insertion; the child of a shown node in its own.
    QCOMPARE(inserted.size(), 2);
    QVERIFY(tree.SelectNode("B1"));
}

void TreeControlTest::nodeValuesReachTheView()
{
    TreeControl tree;
    QPixmap red(8, 8);
    red.fill(Qt::red);
    QTreeWidgetItem *node = tree.AddNode("", "A", "Alpha", QIcon(red));
    QSignalSpy changed(tree.model(), &QAbstractItemModel::dataChanged);
    TreeControl::SetTextColor(node, QColor(0, 62, 0));
    TreeControl::SetLockMark(node, true);
    QCOMPARE(changed.size(), 2);  // the view hears of each change of a shown node

    const QModelIndex index = tree.model()->index(0, 0);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), QString("Alpha"));
    QCOMPARE(index.data(Qt::DecorationRole).value<QIcon>().pixmap(8).toImage().pixelColor(4, 4), QColor(Qt::red));
    QCOMPARE(index.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 62, 0));
    QVERIFY(TreeControl::HasLockMark(node));
    QVERIFY(!TreeControl::LockFlag(node));
    QCOMPARE(TreeControl::KeyOf(node), QString("A"));
    node->setText(0, "Beta");
    QCOMPARE(index.data(Qt::DisplayRole).toString(), QString("Beta"));
    // A value never set is no value at all: no colour replaces the view's own.
    QTreeWidgetItem *plain = tree.AddNode("", "B", "b", QIcon(red));
    QVERIFY(!plain->data(0, Qt::ForegroundRole).isValid());
}

void TreeControlTest::nodesDeletedByQtLeaveTheIndex_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a node deleted") << "delete";
    QTest::newRow("a node taken out and deleted") << "take";
    QTest::newRow("the whole tree cleared") << "clear";
}

// Qt's own calls delete nodes without the tree's removal: the keys must not lead to them.
void TreeControlTest::nodesDeletedByQtLeaveTheIndex()
{
    QFETCH(QString, how);
    TreeControl tree;
    tree.AddNode("", "1C", "Home", QIcon());
    tree.AddNode("1C", "2D", "Bills", QIcon());
    tree.AddNode("2D", "3F", "Power", QIcon());
    tree.AddNode("", "4C", "Work", QIcon());
    if (how == "delete")
        delete tree.Find("2D");
    else if (how == "take")
        delete tree.Find("1C")->takeChild(0);
    else
        tree.clear();

    QVERIFY(!tree.Find("2D"));
    QVERIFY(!tree.Find("3F"));
    QCOMPARE(tree.NodeCount(), how == "clear" ? 0 : 2);
    // The keys are free again, and what stayed is still found.
    QVERIFY(tree.AddNode("", "2D", "Bills again", QIcon()));
    QCOMPARE(tree.Find("2D")->text(0), QString("Bills again"));
    if (how != "clear")
        QCOMPARE(tree.Find("4C")->text(0), QString("Work"));
}

// Enough nodes for the key index to grow past a huge page: every node is found by its key,
// with its own caption, before and after half of them go.
void TreeControlTest::manyNodesKeepTheirKeysAndCaptions()
{
    constexpr int kFolders = 100;
    constexpr int kDocuments = 70000;
    TreeControl tree;
    {
        const TreeControl::BulkFill bulk(tree);
        for (int folder = 0; folder < kFolders; ++folder)
            QVERIFY(tree.AddNode(QString(), QString::number(folder) + u'F', QStringLiteral("Mappe Nr. %1 – 書類").arg(folder),
                                 QIcon()));
        for (int document = 0; document < kDocuments; ++document)
            QVERIFY(tree.AddNode(QString::number(document % kFolders) + u'F', QString::number(document) + u'O',
                                 QString(document % 50 + 1, QChar(u'a' + document % 26)), QIcon()));
    }
    const auto expectCaption = [](int document) { return QString(document % 50 + 1, QChar(u'a' + document % 26)); };
    for (int document = 0; document < kDocuments; ++document) {
        const QTreeWidgetItem *node = tree.Find(QString::number(document) + u'O');
        QVERIFY(node);
        QCOMPARE(node->text(0), expectCaption(document));
        QCOMPARE(TreeControl::KeyOf(node->parent()), QString::number(document % kFolders) + u'F');
    }
    QCOMPARE(tree.Find("7F")->text(0), QString::fromUtf8("Mappe Nr. 7 – 書類"));

    for (int document = 0; document < kDocuments; document += 2)
        tree.RemoveNode(QString::number(document) + u'O');
    QCOMPARE(tree.NodeCount(), kFolders + kDocuments / 2);
    for (int document = 0; document < kDocuments; ++document) {
        const QTreeWidgetItem *node = tree.Find(QString::number(document) + u'O');
        QCOMPARE(node != nullptr, document % 2 == 1);
        if (node)
            QCOMPARE(node->text(0), expectCaption(document));
    }
}

QTEST_MAIN(TreeControlTest)
#include "tst_treecontrol.moc"
