#include "platform/TreeControl.h"

#include <QtTest>

class TreeControlTest : public QObject {
    Q_OBJECT
private slots:
    void selectFindAndData();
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

QTEST_MAIN(TreeControlTest)
#include "tst_treecontrol.moc"
