// The browser's save of a page that never ends, from a server faster than the window: the
// memory of this process is watched, so it runs alone in a process of its own.
#include "support/BrowserWindow.h"
#include "support/DatabaseRows.h"
#include "support/WebEngineTestMain.h"

#include <QDir>
#include <QProgressDialog>

#include <unistd.h>

namespace {
// The memory this process has in use now.
qint64 ResidentBytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}
}

class InternetSizeLimitTest : public QObject {
    Q_OBJECT
private slots:
    void anEndlessPageFromAFastServerEndsAtTheSizeLimit();
};

void InternetSizeLimitTest::anEndlessPageFromAFastServerEndsAtTheSizeLimit()
{
    Browser b;
    b.server.Serve("/endless.html", kExamplePage);
    QVERIFY(b.Open("/endless.html"));
    // From now on the page never ends, and comes faster than the window could take it.
    b.server.Flood("/endless.html", QByteArray(64 * 1024, 'x'));
    const qint64 limit = qint64(64) << 20;
    b.browser->downloadLimits.bytes = limit;
    b.browser->downloadLimits.totalMs = 60000;
    const QStringList files = QDir(b.env.DataFile("")).entryList(QDir::Files | QDir::Hidden);
    const int documents = Row("SELECT count(*) FROM Document").value(0).toInt();
    // The process's memory also grows with what the web engine and a loaded machine do, so
    // the save is judged by what it holds itself. This watch only keeps a save that never
    // stops from taking the machine's memory: it is given up far above the limit.
    const qint64 before = ResidentBytes();
    bool givenUpForMemory = false;
    QTimer watchMemory;
    QObject::connect(&watchMemory, &QTimer::timeout, [&] {
        auto *working = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (working && ResidentBytes() - before > 4 * limit) {
            givenUpForMemory = true;
            working->cancel();
        }
    });
    watchMemory.start(10);
    const auto watch = WhenModalShown([](QWidget *modal) {
        if (auto *dialog = qobject_cast<frmInternetSave *>(modal))
            SaveIntoBills(dialog);
    });
    QElapsedTimer clock;
    clock.start();

    b.browser->tbarInternet_ButtonMenuClick(5, 2);

    QVERIFY(!givenUpForMemory);
    // Ended by its size, long before its time was up.
    QVERIFY2(clock.elapsed() < b.browser->downloadLimits.totalMs / 2, qPrintable(QString::number(clock.elapsed())));
    // Written as it came: never more than a small part of the page in memory.
    QVERIFY2(b.browser->MostBytesHeld() < limit / 8,
             qPrintable(QString("held %1 bytes at once").arg(b.browser->MostBytesHeld())));
    QCOMPARE(b.env.BoxTexts(), QStringList{"Failed to save the web page."});
    QVERIFY(b.env.notices.isEmpty());
    QCOMPARE(Row("SELECT count(*) FROM Document").value(0).toInt(), documents);
    QCOMPARE(QDir(b.env.DataFile("")).entryList(QDir::Files | QDir::Hidden), files);
}

VOBIX_WEBENGINE_TEST_MAIN(InternetSizeLimitTest)
#include "tst_internet_sizelimit.moc"
