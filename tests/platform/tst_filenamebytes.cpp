// File names as Linux keeps them, bytes that need not be UTF-8: a folder's listing gives
// back each name's exact bytes and shows it as well as it can.
#include "platform/FileNameBytes.h"
#include "platform/FolderListing.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

class FileNameBytesTest : public QObject {
    Q_OBJECT
private slots:
    void listedNamesKeepTheirBytes_data();
    void listedNamesKeepTheirBytes();
};

void FileNameBytesTest::listedNamesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QByteArray("Letter.doc") << "Letter.doc";
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80") << QString::fromUtf8("café € 😀");
    QTest::newRow("Latin-1") << QByteArray("caf\xE9") << QString::fromUtf8("caf\uFFFD");
    QTest::newRow("bytes no text has") << QByteArray("\xFF\xFE") << QString::fromUtf8("\uFFFD\uFFFD");
    QTest::newRow("valid and invalid side by side")
        << QByteArray("\xC3\xA9\xE9\xC3\xA9") << QString::fromUtf8("é\uFFFDé");
    QTest::newRow("a sequence cut short at the end") << QByteArray("euro\xE2\x82") << QString::fromUtf8("euro\uFFFD\uFFFD");
    QTest::newRow("a sequence cut short inside") << QByteArray("a\xE2\x82" "b") << QString::fromUtf8("a\uFFFD\uFFFDb");
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF" "b") << QString::fromUtf8("a\uFFFD\uFFFDb");
    // Surrogates written as UTF-8 are no UTF-8; one of them looks like the escape of a byte.
    QTest::newRow("encoded surrogates")
        << QByteArray("\xED\xA0\x80\xED\xB2\x80") << QString::fromUtf8("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
}

void FileNameBytesTest::listedNamesKeepTheirBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.path()) + '/' + bytes;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    const auto remove = qScopeGuard([&] { ::unlink(path.constData()); });

    QStringList files;
    QVERIFY(ReadFolder(folder.path(), &files, nullptr));
    QCOMPARE(files.size(), 1);
    QCOMPARE(FileNameBytes(files[0]), bytes);
    QCOMPARE(ShownFileName(files[0]), shown);
}

QTEST_MAIN(FileNameBytesTest)
#include "tst_filenamebytes.moc"
