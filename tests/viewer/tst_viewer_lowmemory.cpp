// The viewer on a page larger than the memory its process may have, run in a process of its
// own under an address-space limit (large_page_driver): drawing and turning say they cannot
// and change nothing, a save that cannot hold the page leaves the file and its row as they
// were, and a page already in the compression of the settings is saved without being held.
#include "support/ImageFixtures.h"
#include "support/TestEnvironment.h"

#include "core/Database.h"
#include "platform/DbError.h"
#include "platform/ImageFiles.h"

#include <QProcess>
#include <QtTest>

#include <cerrno>

namespace {
// An A0 sheet at 600 dpi.
constexpr int kA0Width = 19872;
constexpr int kA0Height = 28087;
// A desktop process limited as a user's may be: far more than the page in its own depth,
// less than the page in 32-bit colour.
constexpr int kAddressSpaceMb = 2048;
constexpr int kDriverDeadlineMs = 90000;

// An A0 drawing scanned bilevel: a frame and a grid of thin lines on white.
QImage A0Drawing()
{
    QImage page(kA0Width, kA0Height, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    for (int y = 0; y < kA0Height; y += 500)
        std::fill_n(page.scanLine(y), page.bytesPerLine(), uchar(0xff));
    for (int y = 0; y < kA0Height; ++y)
        for (int x = 0; x < kA0Width; x += 500)
            page.setPixel(x, y, 1);
    SetImageResolution(page, 600);
    return page;
}
}

class ViewerLowMemoryTest : public QObject {
    Q_OBJECT
private slots:
    void largePageStaysAsItWasWhenMemoryRunsOut_data();
    void largePageStaysAsItWasWhenMemoryRunsOut();
};

void ViewerLowMemoryTest::largePageStaysAsItWasWhenMemoryRunsOut_data()
{
    // The settings give bilevel pages Group 4.
    QTest::addColumn<int>("storedCompression");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Group 3, written again") << int(TiffCompression::Group3) << false;
    QTest::newRow("Group 4, copied as stored") << int(TiffCompression::Group4) << true;
}

void ViewerLowMemoryTest::largePageStaysAsItWasWhenMemoryRunsOut()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("The address sanitizer holds terabytes of address space for its shadow: no limit leaves it room.");
#endif
    QFETCH(int, storedCompression);
    QFETCH(bool, saved);
    TestEnvironment env;
    const QString file = QStringLiteral("00000001.tif");
    QCOMPARE(WriteImageFile(env.DataFile(file), {A0Drawing()}, "tiff",
                            {static_cast<TiffCompression>(storedCompression), 75}).error,
             0);
    const QByteArray before = FileBytes(env.DataFile(file));
    const std::vector<QByteArray> stripsBefore = StoredStrips(env.DataFile(file), 0);
    gcnDB.Execute("INSERT INTO Document (DocumentID, FolderID, Name, FileName, FileType, FileSize, Del) VALUES "
                  "('00000001', '000001', 'Plan', '" + file + "', 1, " + QString::number(before.size()) + ", 0)");

    QProcess driver;
    driver.start(LARGE_PAGE_DRIVER, {env.AppFolder(), file, QString::number(kAddressSpaceMb)});
    QVERIFY(driver.waitForFinished(kDriverDeadlineMs));
    QVERIFY2(driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0,
             driver.readAllStandardError().constData());
    const QStringList said = QString::fromLocal8Bit(driver.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);

    // Each drawing (the stroke, the rectangle) said once that it could not draw, and so did
    // the turn; the page stayed as it was and nothing counts as changed.
    const QString noMemoryToDraw = QStringLiteral("box: There is not enough memory to draw on this page.");
    QCOMPARE(said.mid(0, 5), (QStringList{noMemoryToDraw, noMemoryToDraw,
                                          "box: There is not enough memory to turn this page.", "changed: 0",
                                          "depth: 1"}));
    // A save that could not hold the page says so on a line of its own.
    QCOMPARE(said.size(), saved ? 6 : 7);
    QCOMPARE(FilesBesideDatabase(env.DataFile("")), QStringList{file});
    QCOMPARE(FirstValue("SELECT FileSize FROM Document WHERE DocumentID='00000001'").toLongLong(),
             QFileInfo(env.DataFile(file)).size());
    if (saved) {
        // Copied as it is stored, the page needs no memory of its size.
        QCOMPARE(said[5], QStringLiteral("message: Successfully saved the file."));
        QCOMPARE(StoredStrips(env.DataFile(file), 0), stripsBefore);
        return;
    }
    // The save could not hold the page: it failed as a save fails, and said why.
    QVERIFY2(said[5].startsWith("box: Error: ") && said[5].endsWith(" Failed to save the file."),
             qPrintable(said[5]));
    QCOMPARE(said[6], SystemErrorText(ENOMEM));
    QCOMPARE(FileBytes(env.DataFile(file)), before);
}

QTEST_MAIN(ViewerLowMemoryTest)
#include "tst_viewer_lowmemory.moc"
