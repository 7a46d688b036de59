/*
 * Draws the program's icons, tabs, frame pieces, backgrounds, logo and arrows and checks that the
 * pictures are usable and that variants can be told apart. The data slot renders the pictures and
 * stores them in table rows with the sizes asked for and the sibling variants they must not equal.
 * The test slot then walks a row by index, so pictures, sizes and each sibling list have to keep
 * the same order. No reference images are involved: a picture passes on its size, on having more
 * than one colour and on differing from its siblings.
 */
#include "views/MainArtwork.h"

#include <QtTest>

using namespace MainArtwork;

namespace {
// One picture at each of its sizes.
using Pictures = QList<QImage>;

// QImage counts images of different formats as unequal, so without one common format two identical
// pictures could pass as different variants.
QImage Comparable(const QPixmap &pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

// An icon's pictures at the given sizes; a size the icon was not given stays null.
Pictures OfIcon(const QIcon &icon, const QList<int> &sizes)
{
    Pictures pictures;
    for (const int side : sizes) {
        const QSize size(side, side);
        // QIcon::pixmap may scale down a larger picture when the exact size is missing, which
        // would hide the gap. Asking availableSizes first turns it into a null image that the test
        // reports.
        pictures << (icon.availableSizes().contains(size) ? Comparable(icon.pixmap(size)) : QImage());
    }
    return pictures;
}

// Gives the sizes in the order of the sides, the order OfIcon uses, so both lists match index by
// index.
QList<QSize> Squares(const QList<int> &sides)
{
    QList<QSize> sizes;
    for (const int side : sides)
        sizes << QSize(side, side);
    return sizes;
}

// A picture in one colour throughout has nothing drawn on it.
bool HasDrawing(const QImage &image)
{
    // Compares each pixel, alpha included, with the top left one, so a fully transparent picture
    // has no drawing either. A null image has no rows and gives false.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
    return false;
}
}

// Qt Test pairs the two slots by name: the one ending in _data runs first and fills the table,
// then the other runs once for each row. Rename them together.
class ArtworkTest : public QObject {
    Q_OBJECT
private slots:
    void picturesAreDrawnAndVariantsDiffer_data();
    void picturesAreDrawnAndVariantsDiffer();
};

void ArtworkTest::picturesAreDrawnAndVariantsDiffer_data()
{
    // Names and types here must match the QFETCH lines of the test slot; a mismatch shows up only
    // at run time.
    QTest::addColumn<Pictures>("pictures");
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QList<Pictures>>("mustDifferFrom");

    const QList<int> itemSides{16, 24, 32};
    const QList<std::pair<Item, const char *>> items{{Item::Cabinet, "cabinet"},   {Item::Drawer, "drawer"},
                                                     {Item::Folder, "folder"},     {Item::Document, "document"},
                                                     {Item::HeldDocument, "held"}, {Item::RecycleBin, "recycle bin"}};
    for (const auto &[item, name] : items) {
        // The plain and locked pictures are kept because later rows of the same item compare
        // against them: locked with plain, unlocked with both, deleted with plain alone.
        const Pictures plain = OfIcon(ItemIcon(item), itemSides);
        const Pictures locked = OfIcon(LockedItemIcon(item), itemSides);
        QTest::addRow("%s", name) << plain << Squares(itemSides) << QList<Pictures>{};
        QTest::addRow("%s locked", name) << locked << Squares(itemSides) << QList<Pictures>{plain};
        QTest::addRow("%s unlocked", name) << OfIcon(UnlockedItemIcon(item), itemSides) << Squares(itemSides)
                                           << QList<Pictures>{plain, locked};
        QTest::addRow("%s deleted", name) << OfIcon(DeletedItemIcon(item), itemSides) << Squares(itemSides)
                                          << QList<Pictures>{plain};
    }
    // Here each container is compared with its predecessor: the drawer with the cabinet, the
    // folder with the drawer.
    const QList<Pictures> containers{Pictures{Comparable(GridPicture(Item::Cabinet, QSize(32, 32)))},
                                     Pictures{Comparable(GridPicture(Item::Drawer, QSize(32, 32)))},
                                     Pictures{Comparable(GridPicture(Item::Folder, QSize(32, 32)))}};
    QTest::newRow("grid cabinet") << containers[0] << QList<QSize>{{32, 32}} << QList<Pictures>{};
    QTest::newRow("grid drawer") << containers[1] << QList<QSize>{{32, 32}} << QList<Pictures>{containers[0]};
    QTest::newRow("grid folder") << containers[2] << QList<QSize>{{32, 32}} << QList<Pictures>{containers[1]};

    const QSize tab(195, 50);
    const Pictures browseTab{Comparable(TabPicture(false, tab))};
    QTest::newRow("browse tab") << browseTab << QList<QSize>{tab} << QList<Pictures>{};
    QTest::newRow("search tab") << Pictures{Comparable(TabPicture(true, tab))} << QList<QSize>{tab}
                                << QList<Pictures>{browseTab};

    // Each piece at its design size and stretched along its length.
    const QList<std::tuple<FramePart, const char *, QSize, QSize>> pieces{
        {FramePart::TopEdge, "top edge", {114, 17}, {600, 17}},
        {FramePart::TopRightCorner, "top right corner", {20, 24}, {20, 24}},
        {FramePart::BottomLeftCorner, "bottom left corner", {21, 23}, {21, 23}},
        {FramePart::BottomRightCorner, "bottom right corner", {16, 17}, {16, 17}},
        {FramePart::LeftEdge, "left edge", {18, 18}, {18, 400}},
        {FramePart::BottomEdge, "bottom edge", {14, 25}, {600, 25}},
        {FramePart::RightEdge, "right edge", {15, 18}, {15, 400}}};
    // A row holds two pictures, first at the design size, then stretched; the top edge goes from
    // 114 to 600 wide and stays 17 high. The corners list one size twice because they do not
    // stretch.
    for (const auto &[part, name, design, stretched] : pieces)
        QTest::addRow("frame %s", name) << Pictures{Comparable(FramePiece(part, design)),
                                                    Comparable(FramePiece(part, stretched))}
                                        << QList<QSize>{design, stretched} << QList<Pictures>{};

    QTest::newRow("tree background") << Pictures{Comparable(TreeBackground(QSize(249, 300)))}
                                     << QList<QSize>{{249, 300}} << QList<Pictures>{};
    QTest::newRow("info strip") << Pictures{Comparable(InfoStrip(QSize(400, 33)))} << QList<QSize>{{400, 33}}
                                << QList<Pictures>{};
    QTest::newRow("logo") << Pictures{Comparable(Logo(QSize(185, 48)))} << QList<QSize>{{185, 48}}
                          << QList<Pictures>{};

    const QSize arrow(20, 21);
    // The first flag chooses back or forward, the second enabled or disabled. A disabled arrow is
    // compared with the enabled one of its own direction.
    const Pictures back{Comparable(NavArrow(true, true, arrow))};
    const Pictures forward{Comparable(NavArrow(false, true, arrow))};
    QTest::newRow("back") << back << QList<QSize>{arrow} << QList<Pictures>{};
    QTest::newRow("back disabled") << Pictures{Comparable(NavArrow(true, false, arrow))} << QList<QSize>{arrow}
                                   << QList<Pictures>{back};
    QTest::newRow("forward") << forward << QList<QSize>{arrow} << QList<Pictures>{back};
    QTest::newRow("forward disabled") << Pictures{Comparable(NavArrow(false, false, arrow))} << QList<QSize>{arrow}
                                      << QList<Pictures>{forward};

    // Each toolbar button differs from the one before it.
    const QList<int> toolbarSides{32, 48};
    // Holds the button of the last pass; button 0 has no predecessor and gets an empty list.
    Pictures previous;
    for (int index = 0; index < 12; ++index) {
        const Pictures button = OfIcon(ToolbarIcon(index), toolbarSides);
        QTest::addRow("toolbar %d", index) << button << Squares(toolbarSides)
                                           << (index ? QList<Pictures>{previous} : QList<Pictures>{});
        previous = button;
    }
}

void ArtworkTest::picturesAreDrawnAndVariantsDiffer()
{
    QFETCH(Pictures, pictures);
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<Pictures>, mustDifferFrom);
    // Checked before the loop, which uses one index for both lists.
    QCOMPARE(pictures.size(), sizes.size());
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        // Comes before the size check so that a missing picture is reported with the size that was
        // wanted, not as a size mismatch.
        QVERIFY2(!pictures[i].isNull(),
                 qPrintable(QStringLiteral("no picture of %1 x %2").arg(sizes[i].width()).arg(sizes[i].height())));
        QCOMPARE(pictures[i].size(), sizes[i]);
        QVERIFY(HasDrawing(pictures[i]));
        // Compares pictures of the same index, hence the same size. A null picture in the other
        // list would differ trivially, but that variant has a row of its own where it fails.
        for (const Pictures &other : mustDifferFrom)
            QVERIFY(pictures[i] != other[i]);
    }
}

QTEST_MAIN(ArtworkTest)
#include "tst_artwork.moc"
