#include "IncludeLayers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes each "path=text" entry as a file below `root`.
void WriteTree(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QString path = root + u'/' + entry.section(u'=', 0, 0);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entry.section(u'=', 1).toUtf8());
    }
}

}  // namespace

class tst_layers : public QObject {
    Q_OBJECT
private slots:
    void rulesOnSmallTrees_data();
    void rulesOnSmallTrees();
    void programSourcesKeepTheLayers();
};

void tst_layers::rulesOnSmallTrees_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("offender");  // the file the first violation must name; empty: none
    QTest::addColumn<QString>("rule");      // a word of the reason it must give

    const QString viewer = QStringLiteral("viewer/Viewer.h=");
    const QString frmMain = QStringLiteral("mainwindow/frmMain.h=");
    QTest::newRow("core includes a subsystem's header")
        << QStringList{QStringLiteral("core/Open.cpp=#include \"viewer/Viewer.h\"\n"), viewer}
        << QStringLiteral("core/Open.cpp") << QStringLiteral("below");
    QTest::newRow("core reaches it by a relative path")
        << QStringList{QStringLiteral("core/Open.cpp=#include \"../viewer/Viewer.h\"\n"), viewer}
        << QStringLiteral("core/Open.cpp") << QStringLiteral("below");
    QTest::newRow("core reaches it in angle brackets")
        << QStringList{QStringLiteral("core/Open.cpp=#include <viewer/Viewer.h>\n"), viewer}
        << QStringLiteral("core/Open.cpp") << QStringLiteral("below");
    QTest::newRow("spaces around the hash")
        << QStringList{QStringLiteral("core/Open.cpp=int a;\n  #  include \"viewer/Viewer.h\"\n"), viewer}
        << QStringLiteral("core/Open.cpp") << QStringLiteral("below");
    QTest::newRow("core's own header named bare, a platform header, Qt")
        << QStringList{QStringLiteral("core/Open.cpp=#include \"Open.h\"\n#include \"platform/Shell.h\"\n"
                                      "#include <QString>\n"),
                       QStringLiteral("core/Open.h="), QStringLiteral("platform/Shell.h="), viewer}
        << QString() << QString();
    QTest::newRow("a commented-out include")
        << QStringList{QStringLiteral("core/Open.cpp=// #include \"viewer/Viewer.h\"\n"), viewer} << QString()
        << QString();
    QTest::newRow("platform includes core")
        << QStringList{QStringLiteral("platform/Shell.cpp=#include \"core/Lookups.h\"\n"),
                       QStringLiteral("core/Lookups.h=")}
        << QStringLiteral("platform/Shell.cpp") << QStringLiteral("below");
    QTest::newRow("core includes views")
        << QStringList{QStringLiteral("core/Open.cpp=#include \"views/DataGrid.h\"\n"),
                       QStringLiteral("views/DataGrid.h=")}
        << QStringLiteral("core/Open.cpp") << QStringLiteral("views");
    QTest::newRow("views includes a subsystem's header")
        << QStringList{QStringLiteral("views/DataGrid.cpp=#include \"viewer/Viewer.h\"\n"), viewer}
        << QStringLiteral("views/DataGrid.cpp") << QStringLiteral("subsystem");
    QTest::newRow("views includes the main window's class")
        << QStringList{QStringLiteral("views/Hub.cpp=#include \"mainwindow/frmMain.h\"\n"), frmMain}
        << QStringLiteral("views/Hub.cpp") << QStringLiteral("mainwindow");
    QTest::newRow("a subsystem includes the main window's class")
        << QStringList{QStringLiteral("capture/Scan.cpp=#include \"mainwindow/frmMain.h\"\n"), frmMain}
        << QStringLiteral("capture/Scan.cpp") << QStringLiteral("mainwindow");
    QTest::newRow("a subsystem includes another header of mainwindow")
        << QStringList{QStringLiteral("capture/Scan.cpp=#include \"mainwindow/ContextMenuRules.h\"\n"),
                       QStringLiteral("mainwindow/ContextMenuRules.h=")}
        << QStringLiteral("capture/Scan.cpp") << QStringLiteral("mainwindow");
    QTest::newRow("a subsystem reaches mainwindow through a views header")
        << QStringList{QStringLiteral("capture/Scan.cpp=#include \"views/DataGrid.h\"\n"),
                       QStringLiteral("views/DataGrid.h=#include \"mainwindow/frmMain.h\"\n"), frmMain}
        << QStringLiteral("capture/Scan.cpp") << QStringLiteral("mainwindow");
    QTest::newRow("core reaches mainwindow through a core header")
        << QStringList{QStringLiteral("core/Splash.cpp=#include \"Splash.h\"\n"),
                       QStringLiteral("core/Splash.h=#include \"mainwindow/frmMain.h\"\n"), frmMain}
        << QStringLiteral("core/Splash.cpp") << QStringLiteral("mainwindow");
    QTest::newRow("mainwindow includes app")
        << QStringList{QStringLiteral("mainwindow/frmMain.cpp=#include \"app/Start.h\"\n"),
                       QStringLiteral("app/Start.h=")}
        << QStringLiteral("mainwindow/frmMain.cpp") << QStringLiteral("app");
    QTest::newRow("two subsystems include each other")
        << QStringList{QStringLiteral("intake/Save.cpp=#include \"capture/Scan.h\"\n"),
                       QStringLiteral("capture/Scan.cpp=#include \"intake/Save.h\"\n"),
                       QStringLiteral("capture/Scan.h="), QStringLiteral("intake/Save.h=")}
        << QStringLiteral("capture/Scan.cpp") << QStringLiteral("circle");
    QTest::newRow("a header of each includes the other's")
        << QStringList{QStringLiteral("intake/Save.h=#include \"capture/Scan.h\"\n"),
                       QStringLiteral("capture/Scan.h=#include \"intake/Save.h\"\n")}
        << QStringLiteral("capture/Scan.h") << QStringLiteral("circle");
    QTest::newRow("three subsystems in a circle")
        << QStringList{QStringLiteral("admin/Settings.cpp=#include \"capture/Scan.h\"\n"),
                       QStringLiteral("capture/Scan.cpp=#include \"intake/Save.h\"\n"),
                       QStringLiteral("intake/Save.cpp=#include \"admin/Settings.h\"\n"),
                       QStringLiteral("admin/Settings.h="), QStringLiteral("capture/Scan.h="),
                       QStringLiteral("intake/Save.h=")}
        << QStringLiteral("admin/Settings.cpp") << QStringLiteral("circle");
    QTest::newRow("a circle beside a subsystem outside it")
        << QStringList{QStringLiteral("admin/Settings.cpp=#include \"capture/Scan.h\"\n"),
                       QStringLiteral("capture/Scan.cpp=#include \"intake/Save.h\"\n"),
                       QStringLiteral("intake/Save.cpp=#include \"capture/Scan.h\"\n"),
                       QStringLiteral("capture/Scan.h="), QStringLiteral("intake/Save.h=")}
        << QStringLiteral("capture/Scan.cpp") << QStringLiteral("circle");
    QTest::newRow("subsystems in a diamond, each layer including those below it")
        << QStringList{QStringLiteral("app/main.cpp=#include \"mainwindow/frmMain.h\"\n#include \"admin/Settings.h\"\n"),
                       QStringLiteral("mainwindow/frmMain.h=#include \"capture/Scan.h\"\n#include \"views/DataGrid.h\"\n"),
                       QStringLiteral("capture/Scan.h=#include \"intake/Save.h\"\n#include \"admin/Settings.h\"\n"),
                       QStringLiteral("intake/Save.h=#include \"viewer/Viewer.h\"\n#include \"views/DataGrid.h\"\n"),
                       QStringLiteral("admin/Settings.h=#include \"viewer/Viewer.h\"\n#include \"core/Lookups.h\"\n"),
                       QStringLiteral("views/DataGrid.h=#include \"core/Lookups.h\"\n"),
                       QStringLiteral("core/Lookups.h=#include \"platform/Shell.h\"\n"),
                       QStringLiteral("platform/Shell.h="), viewer}
        << QString() << QString();
}

void tst_layers::rulesOnSmallTrees()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, offender);
    QFETCH(QString, rule);
    const QTemporaryDir root;
    QVERIFY(root.isValid());
    WriteTree(root.path(), tree);

    const QStringList violations = IncludeLayerViolations(root.path());
    if (offender.isEmpty()) {
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(u'\n')));
    } else {
        QVERIFY(!violations.isEmpty());
        QVERIFY2(violations.first().startsWith(offender + u' '), qPrintable(violations.join(u'\n')));
        const QString reason = violations.first().section(QStringLiteral(" ("), -1);
        QVERIFY2(reason.contains(rule), qPrintable(violations.first()));
    }
}

// Fails at the include that breaks a rule, naming it and the chain that leads to it.
void tst_layers::programSourcesKeepTheLayers()
{
    const QString sources = QStringLiteral(VOBIX_SOURCE_DIR);
    // A wrong path would find no files and nothing to refuse.
    QVERIFY(QFileInfo::exists(sources + QStringLiteral("/mainwindow/frmMain.h")));
    const QStringList violations = IncludeLayerViolations(sources);
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_layers)
#include "tst_layers.moc"
