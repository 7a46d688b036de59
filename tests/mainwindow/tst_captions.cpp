#include "support/Captions.h"
#include "support/EveryWindow.h"
#include "support/SaneTestBackend.h"

#include "core/DialogControls.h"

#include <QFontInfo>
#include <QtTest>


// Every caption of every window shows whole in the fonts a stock Debian desktop has, where
// the dialogs' own type face is missing and its stand-in runs wider.
class CaptionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theDesktopFont();
    void everyCaptionShowsWhole();

private:
    // The scanner windows list SANE's test scanners only, not whatever this machine has.
    std::unique_ptr<SaneTestBackend> backend_;
};

void CaptionsTest::initTestCase() { backend_ = std::make_unique<SaneTestBackend>("test\n"); }

void CaptionsTest::theDesktopFont()
{
    // The stand-in of "MS Sans Serif" on a Debian desktop: with another, the walk below
    // measures something else.
    QCOMPARE(QFontInfo(SansSerifFont(9.75)).family(), QString("DejaVu Sans"));
}

void CaptionsTest::everyCaptionShowsWhole()
{
    EveryWindow every;
    QStringList cut;
    for (const auto &[name, open] : every.Openers()) {
        std::unique_ptr<QWidget> window = open();
        QWidget *shown = window ? window.get() : &every.w.main;
        for (const QString &caption : CutCaptions(shown))
            cut << QStringLiteral("%1 - %2").arg(QLatin1String(name), caption);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

QTEST_MAIN(CaptionsTest)
#include "tst_captions.moc"
