#include "platform/Scanner.h"
#include "support/SaneTestBackend.h"

#include <QtTest>

// A machine without any scanner: SANE knows no backend.
class NoScannerTest : public QObject {
    Q_OBJECT
private slots:
    void noSourceAtAll()
    {
        SaneTestBackend none("");
        Scanner scanner;
        QCOMPARE(scanner.SourceCount(), 0);
        QCOMPARE(scanner.SourceName(0), QString());
    }
};

QTEST_MAIN(NoScannerTest)
#include "tst_noscanner.moc"
