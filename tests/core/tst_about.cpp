/*
 * Tests the about box: its texts and layout, the choice of a system information program, and its
 * two buttons. TemporaryPath swaps PATH for a folder of dummy programs, so the result does not
 * depend on what the machine has installed. TestEnvironment records program starts and message
 * boxes, which the tests read back after calling the form.
 */
#include "support/TestEnvironment.h"

#include "core/Globals.h"
#include "core/frmAbout.h"
#include "platform/Panel3D.h"
#include "platform/PictureButton.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A PATH of one temporary folder holding the given programs, for one test.
class TemporaryPath {
public:
    // PATH is changed last, so if writing a program throws, when no destructor would run, the old
    // value is still in place.
    explicit TemporaryPath(const QStringList &programs) : savedPath_(qgetenv("PATH"))
    {
        for (const QString &name : programs) {
            QFile program(dir_.filePath(name));
            if (!program.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write program");
            program.write("#!/bin/sh\n");
            // Without the execute right a file does not count as a program in a search of PATH.
            program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", dir_.path().toUtf8());
    }
    // The body runs before dir_ is destroyed, so PATH no longer names the folder when it is
    // deleted.
    ~TemporaryPath() { qputenv("PATH", savedPath_); }
    QString Folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray savedPath_;
};
}

class AboutTest : public QObject {
    Q_OBJECT
private slots:
    void loadShowsVersionAndNotice();
    void systemInfo_data();
    void systemInfo();
    void buttons();
};

void AboutTest::loadShowsVersionAndNotice()
{
    TestEnvironment env;
    gsVerMajor = "2";
    gsVerMinor = "1";
    frmAbout about;
    QCOMPARE(about.lblLicense[0]->text(), QString("Vobix Personal Edition"));
    QCOMPARE(about.lblLicense[1]->text(), QString("Version 2.1"));
    const QString notice = about.lblLicense[2]->text();
    QVERIFY(notice.startsWith("Copyright"));
    QVERIFY(notice.contains(QRegularExpression("\\b\\d{4}-\\d{4}\\b")));
    QVERIFY(notice.contains("Vobix"));
    QCOMPARE(about.cmdLicense[0]->text(), QString("OK"));
    QCOMPARE(about.cmdLicense[1]->text(), QString("System Info..."));
    QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
    // The artwork stands centred in the panel, 60 twips from its edges.
    QCOMPARE(about.picLicense[1]->pos(), QPoint(4, 4));
    QCOMPARE(about.spnlSplash->palette().color(QPalette::Window), QColor(183, 205, 235));
}

void AboutTest::systemInfo_data()
{
    QTest::addColumn<QStringList>("programsOnPath");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("started");  // empty: none

    QTest::newRow("none on PATH") << QStringList() << true << QString();
    QTest::newRow("the only one found") << QStringList{"gnome-system-monitor"} << true << "gnome-system-monitor";
    // The programs are listed with hardinfo last, so neither the order given here nor the
    // alphabet's first name, gnome-system-monitor, explains the result.
    QTest::newRow("first in the order of preference")
        << QStringList{"gnome-system-monitor", "kinfocenter", "hardinfo"} << true << "hardinfo";
    QTest::newRow("found but does not start") << QStringList{"kinfocenter"} << false << "kinfocenter";
}

void AboutTest::systemInfo()
{
    QFETCH(QStringList, programsOnPath);
    QFETCH(bool, starts);
    QFETCH(QString, started);
    TestEnvironment env;
    TemporaryPath path(programsOnPath);
    // With false a start fails but is still recorded, so the row that does not start expects one
    // entry as well as the box.
    env.programsStart = starts;
    frmAbout about;

    about.StartSysInfo();

    if (started.isEmpty()) {
        QVERIFY(env.startedPrograms.isEmpty());
    } else {
        QCOMPARE(env.startedPrograms.size(), 1);
        QCOMPARE(env.startedPrograms[0].program, path.Folder() + "/" + started);
        QVERIFY(env.startedPrograms[0].arguments.isEmpty());
    }
    // Finding no program and failing to start one end in the same message.
    if (started.isEmpty() || !starts) {
        QCOMPARE(env.BoxTexts(), QStringList{"System Information Is Unavailable At This Time"});
        QCOMPARE(env.boxes[0].icon, MsgIcon::None);
        QCOMPARE(env.boxes[0].buttons, MsgButtons::Ok);
        QCOMPARE(env.boxes[0].title, QString("Vobix"));
    } else {
        QVERIFY(env.boxes.isEmpty());
    }
}

void AboutTest::buttons()
{
    TestEnvironment env;
    TemporaryPath path({"hardinfo"});
    frmAbout about;
    about.show();
    // The valid indexes are 0 and 1. The count of one start after the next call shows that this
    // one did nothing.
    about.cmdLicense_Click(2);  // no such button
    about.cmdLicense_Click(1);
    QCOMPARE(env.startedPrograms.size(), 1);
    QVERIFY(about.isVisible());  // the box stays open beside the tool
    // A real click, unlike the direct calls above, also tests that the button is connected to its
    // handler.
    about.cmdLicense[0]->click();
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
