/*
 * Runs Scanner against SANE's test backend and checks the device names, pixel formats, page sizes,
 * page counts and errors that come out. The scanning tests each build their own Scanner, select a
 * device, set its options and pass it to the Acquire helper, which hands the pages back as a
 * Delivery to compare. The backend made in initTestCase stays in place for the whole run.
 * DeviceSource goes round Scanner to SANE itself, to see what a scan left set on the device.
 */
#include "platform/Scanner.h"
#include "support/SaneTestBackend.h"

#include <QtTest>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <memory>

namespace {
// The pages one acquisition delivers, with the codes each came with.
struct Delivery {
    QList<QImage> pages;
    // One page with other codes turns this false for good. It stays true when no page arrives, so
    // tests check the page count as well.
    bool codesAsPromised = true;
};

Delivery Acquire(Scanner &scanner)
{
    Delivery delivery;
    // Without a context object the lambda runs directly inside the emit, so only pages signalled
    // before Acquire returns are collected.
    QObject::connect(&scanner, &Scanner::ImageAcquired, [&delivery](int first, int second, const QImage &page) {
        delivery.codesAsPromised = delivery.codesAsPromised && first == 1 && second == 0;
        delivery.pages << page;
    });
    scanner.Acquire(false);
    // The lambda refers to the local delivery, so it must be gone before this returns; otherwise a
    // second scan on the same scanner would write to a dead object.
    QObject::disconnect(&scanner, &Scanner::ImageAcquired, nullptr, nullptr);
    return delivery;
}

// The source the device itself holds, read straight from SANE with the scanner closed.
QString DeviceSource(const char *deviceName)
{
    SANE_Handle handle = nullptr;
    if (sane_open(deviceName, &handle) != SANE_STATUS_GOOD)
        return {};
    QString source;
    // Option 0 holds the option count, so the search starts at 1 and ends at the first null
    // descriptor.
    for (SANE_Int index = 1;; ++index) {
        const SANE_Option_Descriptor *option = sane_get_option_descriptor(handle, index);
        if (!option)
            break;
        if (option->name && qstrcmp(option->name, SANE_NAME_SCAN_SOURCE) == 0) {
            // For a string option, size is in bytes and includes the terminator.
            QByteArray value(option->size, '\0');
            sane_control_option(handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr);
            source = QString::fromLocal8Bit(value.constData());
        }
    }
    sane_close(handle);
    return source;
}
}

class ScannerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sourcesAreTheDeviceNames();
    void pixelTypes_data();
    void pixelTypes();
    void resolutionSetsThePageSize();
    void feederPages_data();
    void feederPages();
    void singlePageAfterAnEmptiedFeederScansTheGlass();
    void refusals();

private:
    std::unique_ptr<SaneTestBackend> backend_;
};

void ScannerTest::initTestCase() { backend_ = std::make_unique<SaneTestBackend>("test\n"); }

void ScannerTest::sourcesAreTheDeviceNames()
{
    Scanner scanner;
    QCOMPARE(scanner.SourceCount(), 2);
    QCOMPARE(scanner.SourceName(0), QString("test:0"));
    QCOMPARE(scanner.SourceName(1), QString("test:1"));
    scanner.SelectSource(scanner.SourceName(1));
    QCOMPARE(scanner.SelectedSource(), QString("test:1"));
}

void ScannerTest::pixelTypes_data()
{
    QTest::addColumn<int>("pixelType");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("depth");
    QTest::newRow("black and white: 1 bit") << 0 << QImage::Format_Mono << 1;
    QTest::newRow("grey: 8 bits") << 1 << QImage::Format_Grayscale8 << 8;
    QTest::newRow("full colour: 24 bits") << 2 << QImage::Format_RGB888 << 24;
    QTest::newRow("palette: 8-bit indexed") << 3 << QImage::Format_Indexed8 << 8;
}

void ScannerTest::pixelTypes()
{
    QFETCH(int, pixelType);
    QFETCH(QImage::Format, format);
    QFETCH(int, depth);
    Scanner scanner;
    scanner.SelectSource("test:0");
    // A colour scan first, so each type must switch the device's mode itself.
    scanner.SetPixelType(2);
    Acquire(scanner);
    scanner.SetPixelType(pixelType);
    const Delivery delivery = Acquire(scanner);
    QCOMPARE(delivery.pages.size(), 1);
    QVERIFY(delivery.codesAsPromised);
    // A failed QCOMPARE returns from the test, so first() is not reached with an empty list.
    const QImage &page = delivery.pages.first();
    // Depth alone can't tell grey from palette, as both have 8 bits.
    QCOMPARE(page.format(), format);
    QCOMPARE(page.depth(), depth);
    // The test device's page is solid black.
    QCOMPARE(page.pixelColor(page.width() / 2, page.height() / 2), QColor(Qt::black));
}

void ScannerTest::resolutionSetsThePageSize()
{
    Scanner scanner;
    scanner.SelectSource("test:0");
    scanner.SetPixelType(1);
    // The test device scans an area 80 mm wide.
    for (int dpi : {50, 100}) {
        scanner.SetResolution(dpi);
        // value(0) gives a null image when no page came, so the width check fails instead of the
        // list access.
        const QImage page = Acquire(scanner).pages.value(0);
        // 80 mm is 80 / 25.4 inches: about 157.5 pixels at 50 dpi and 315.0 at 100, so one pixel
        // of slack allows for rounding.
        QVERIFY2(qAbs(page.width() - 80 / 25.4 * dpi) <= 1, qPrintable(QString::number(page.width())));
        QCOMPARE(qRound(page.dotsPerMeterX() * 0.0254), dpi);
    }
}

void ScannerTest::feederPages_data()
{
    QTest::addColumn<int>("maxPages");
    QTest::addColumn<int>("pages");
    QTest::newRow("single page") << 1 << 1;
    QTest::newRow("three from the feeder") << 3 << 3;
    // The test device's feeder holds ten sheets; the scan ends when it is empty.
    QTest::newRow("until the feeder is empty") << 10000 << 10;
}

void ScannerTest::feederPages()
{
    QFETCH(int, maxPages);
    QFETCH(int, pages);
    Scanner scanner;
    scanner.SelectSource("test:1");
    scanner.SetPixelType(1);
    scanner.SetMaxPages(maxPages);
    scanner.SetMultiPage(maxPages > 1);
    const Delivery delivery = Acquire(scanner);
    QCOMPARE(delivery.pages.size(), pages);
    QVERIFY(delivery.codesAsPromised);
    // Scanning must leave the settings alone: a limit of 10000 still reads 10000 after ten pages.
    QCOMPARE(scanner.MaxPages(), maxPages);
    QCOMPARE(scanner.MultiPage(), maxPages > 1);
}

void ScannerTest::singlePageAfterAnEmptiedFeederScansTheGlass()
{
    {
        // The inner block destroys this scanner before DeviceSource opens the same device.
        Scanner scanner;
        scanner.SelectSource("test:0");
        scanner.SetMaxPages(10000);
        QCOMPARE(Acquire(scanner).pages.size(), 10);
        scanner.SetMaxPages(1);
        QCOMPARE(Acquire(scanner).pages.size(), 1);

        // The device keeps the feeder as its source when it is opened again, as every scan does.
        scanner.SetMaxPages(10000);
        QVERIFY(!Acquire(scanner).pages.isEmpty());
        // Here the device is selected again between the two scans; in the first round only the
        // page limit changed.
        scanner.SelectSource("test:0");
        scanner.SetMaxPages(1);
        QCOMPARE(Acquire(scanner).pages.size(), 1);
    }
    QCOMPARE(DeviceSource("test:0"), QStringLiteral("Flatbed"));
}

void ScannerTest::refusals()
{
    Scanner scanner;
    QVERIFY_THROWS_EXCEPTION(ScannerError, scanner.Acquire(false));
    QVERIFY_THROWS_EXCEPTION(ScannerError, scanner.SelectSource("test:7"));
    // An index past the last device gives an empty string, unlike the two calls above, which
    // throw.
    QCOMPARE(scanner.SourceName(5), QString());
}

QTEST_MAIN(ScannerTest)
#include "tst_scanner.moc"
