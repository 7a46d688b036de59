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
    QTest::addColumn<QString>("offender");  // the file a violation must name; empty: none

    const QString viewer = QStringLiteral("viewer/Viewer.h=");
    QTest::newRow("core includes a subsystem's header")
        << QStringList{QStringLiteral("core/Open.cpp=#include \"viewer/Viewer.h\"\n"), viewer}
        << QStringLiteral("core/Open.cpp");
    QTest::newRow("core reaches it by a relative path")
        << QStringList{QStringLiteral("core/Open.cpp=#include \"../viewer/Viewer.h\"\n"), viewer}
        << QStringLiteral("core/Open.cpp");
    QTest::newRow("core reaches it in angle brackets")
        << QStringList{QStringLiteral("core/Open.cpp=#include <viewer/Viewer.h>\n"), viewer}
        << QStringLiteral("core/Open.cpp");
    QTest::newRow("spaces around the hash")
        << QStringList{QStringLiteral("core/Open.cpp=int a;\n  #  include \"viewer/Viewer.h\"\n"), viewer}
        << QStringLiteral("core/Open.cpp");
    QTest::newRow("core's own header named bare, a platform header, Qt")
        << QStringList{QStringLiteral("core/Open.cpp=#include \"Open.h\"\n#include \"platform/Shell.h\"\n"
                                      "#include <QString>\n"),
                       QStringLiteral("core/Open.h="), QStringLiteral("platform/Shell.h="), viewer}
        << QString();
    QTest::newRow("a commented-out include")
        << QStringList{QStringLiteral("core/Open.cpp=// #include \"viewer/Viewer.h\"\n"), viewer} << QString();
    QTest::newRow("platform includes core")
        << QStringList{QStringLiteral("platform/Shell.cpp=#include \"core/Lookups.h\"\n"),
                       QStringLiteral("core/Lookups.h=")}
        << QStringLiteral("platform/Shell.cpp");
    QTest::newRow("a subsystem includes the main window's class")
        << QStringList{QStringLiteral("capture/Scan.cpp=#include \"mainwindow/frmMain.h\"\n"),
                       QStringLiteral("mainwindow/frmMain.h=")}
        << QStringLiteral("capture/Scan.cpp");
    QTest::newRow("a subsystem reaches it through a shared mainwindow header")
        << QStringList{QStringLiteral("capture/Scan.cpp=#include \"mainwindow/DataGrid.h\"\n"),
                       QStringLiteral("mainwindow/DataGrid.h=#include \"frmMain.h\"\n"),
                       QStringLiteral("mainwindow/frmMain.h=")}
        << QStringLiteral("capture/Scan.cpp");
    QTest::newRow("core reaches it through a core header")
        << QStringList{QStringLiteral("core/Splash.cpp=#include \"Splash.h\"\n"),
                       QStringLiteral("core/Splash.h=#include \"mainwindow/frmMain.h\"\n"),
                       QStringLiteral("mainwindow/frmMain.h=")}
        << QStringLiteral("core/Splash.cpp");
    QTest::newRow("mainwindow and app include the class; subsystems mainwindow's other headers and each other")
        << QStringList{QStringLiteral("mainwindow/frmMainGrid.cpp=#include \"frmMain.h\"\n"),
                       QStringLiteral("app/main.cpp=#include \"mainwindow/frmMain.h\"\n"),
                       QStringLiteral("viewer/View.cpp=#include \"mainwindow/DataGrid.h\"\n#include \"capture/Scan.h\"\n"),
                       QStringLiteral("capture/Scan.h=#include \"core/Lookups.h\"\n"),
                       QStringLiteral("core/Lookups.h="), QStringLiteral("mainwindow/DataGrid.h="),
                       QStringLiteral("mainwindow/frmMain.h=")}
        << QString();
}

void tst_layers::rulesOnSmallTrees()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, offender);
    const QTemporaryDir root;
    QVERIFY(root.isValid());
    WriteTree(root.path(), tree);

    const QStringList violations = IncludeLayerViolations(root.path());
    if (offender.isEmpty()) {
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(u'\n')));
    } else {
        QVERIFY(!violations.isEmpty());
        QVERIFY2(violations.first().startsWith(offender + u' '), qPrintable(violations.join(u'\n')));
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
