// The browser's save of a page that never ends, from a server faster than the window: the
// memory of this process is measured, so it runs alone in a process of its own.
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
    // Memory is watched while the page comes; a save that holds more than the limit is
    // given up, so that a failing run does not take the machine's memory with it.
    const qint64 before = ResidentBytes();
    qint64 grown = 0;
    QTimer watchMemory;
    QObject::connect(&watchMemory, &QTimer::timeout, [&] {
        grown = std::max(grown, ResidentBytes() - before);
        if (auto *working = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()); working && grown > limit)
            working->cancel();
    });
    watchMemory.start(10);
    const auto watch = WhenModalShown([](QWidget *modal) {
        if (auto *dialog = qobject_cast<frmInternetSave *>(modal))
            SaveIntoBills(dialog);
    });
    QElapsedTimer clock;
    clock.start();

    b.browser->tbarInternet_ButtonMenuClick(5, 2);

    // Ended by its size, long before its time was up.
    QVERIFY2(clock.elapsed() < b.browser->downloadLimits.totalMs / 2, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(grown < limit / 2, qPrintable(QString("grew by %1 bytes").arg(grown)));
    QCOMPARE(b.env.BoxTexts(), QStringList{"Failed to save the web page."});
    QVERIFY(b.env.notices.isEmpty());
    QCOMPARE(Row("SELECT count(*) FROM Document").value(0).toInt(), documents);
    QCOMPARE(QDir(b.env.DataFile("")).entryList(QDir::Files | QDir::Hidden), files);
}

VOBIX_WEBENGINE_TEST_MAIN(InternetSizeLimitTest)
#include "tst_internet_sizelimit.moc"
