/*
 * Builds a small tree with AddTreeNode and loads pictures with LoadImageFile, checking what each
 * accepts and refuses. A node's key is its id plus its kind letter, and its parent is sought under
 * the parent id plus the kind one level up (C, D, F, O), so parents have to be added before their
 * children.
 */
#include "support/TestEnvironment.h"

#include "core/TreeNodes.h"
#include "platform/ImageControl.h"
#include "platform/TreeControl.h"

#include <QImage>
#include <QtTest>

class TreeNodesTest : public QObject {
    Q_OBJECT
private slots:
    void addTreeNode();
    void loadImageFile();
};

void TreeNodesTest::addTreeNode()
{
    TreeControl tree;
    const QIcon picture;
    // name, id, parent id, kind, locked, in that order
    AddTreeNode("R&D", "000003", "", "C", picture, &tree, false);
    AddTreeNode("Again", "000003", "", "C", picture, &tree, false);      // duplicate key: skipped
    AddTreeNode("Tax", "000002", "000003", "D", picture, &tree, false);
    AddTreeNode("Orphan", "000004", "000099", "D", picture, &tree, false); // parent missing: skipped
    // Sharing an id with its parent is no clash, since the keys are 000002F and 000002D.
    AddTreeNode("Bills", "000002", "000002", "F", picture, &tree, true);
    AddTreeNode("Invoice", "00000001", "000002", "O", picture, &tree, false);
    AddTreeNode("Odd kind", "000005", "", "X", picture, &tree, false);

    // Seven calls leave four nodes: the duplicate, the orphan and the unknown kind X add none.
    QCOMPARE(tree.NodeCount(), 4);
    QCOMPARE(tree.topLevelItemCount(), 1);
    QCOMPARE(tree.Find("000003C")->text(0), QString("R&D"));
    QVERIFY(!tree.Exists("000004D"));

    struct Expected {
        const char *key;
        QColor colour;
        bool locked;
        const char *parentKey;
    };
    const Expected expected[] = {
        {"000003C", QColor(62, 62, 0), false, ""},
        {"000002D", QColor(0, 54, 108), false, "000003C"},
        {"000002F", QColor(0, 62, 0), true, "000002D"},
        {"00000001O", QColor(134, 83, 15), false, "000002F"},
    };
    for (const Expected &e : expected) {
        QTreeWidgetItem *node = tree.Find(e.key);
        QVERIFY2(node, e.key);
        QCOMPARE(node->foreground(0).color(), e.colour);
        QCOMPARE(TreeControl::HasLockMark(node), e.locked);
        QCOMPARE(TreeControl::LockFlag(node), e.locked);
        // A top-level item has no parent, so KeyOf receives null here and has to answer with an
        // empty key.
        QCOMPARE(TreeControl::KeyOf(node->parent()), QString(e.parentKey));
    }

    // Removing a node forgets its whole branch.
    tree.RemoveNode("000002D");
    // The keys below must go too; a key still known would be skipped as a duplicate when added
    // again.
    QVERIFY(!tree.Exists("000002F"));
    QVERIFY(!tree.Exists("00000001O"));
    AddTreeNode("Tax", "000002", "000003", "D", picture, &tree, false);
    QVERIFY(tree.Exists("000002D"));
}

void TreeNodesTest::loadImageFile()
{
    TestEnvironment env;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(env.DataFile("00000001.tif")));
    env.WriteDataFile("00000002.doc", "not an image");

    ImageControl thumbnail;
    // With false the name is looked up in the data folder; with true it is a full path.
    QVERIFY(LoadImageFile("00000001.tif", &thumbnail, false));
    QCOMPARE(thumbnail.Image().size(), QSize(40, 20));
    QVERIFY(LoadImageFile(env.DataFile("00000001.tif"), &thumbnail, true));
    QVERIFY(!LoadImageFile("00000002.doc", &thumbnail, false));
    // A failed load also clears the picture shown before.
    QVERIFY(!thumbnail.HasImage());
    QVERIFY(!LoadImageFile("missing.jpg", &thumbnail, false));
}

QTEST_MAIN(TreeNodesTest)
#include "tst_treenodes.moc"
