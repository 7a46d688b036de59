/*
 * Checks the two source scanners, first on small trees written to a temporary folder and then on
 * the program's real sources. Qt Test runs a _data function before its partner and then calls the
 * partner once per row, so the rows hold the cases and the test bodies hold the comparison. The
 * small trees cover both refused and permitted code; the final test expects neither scanner to
 * report anything. Small-tree rows share no files, since a fresh folder is made for each.
 */
#include "GuardedConnects.h"
#include "IncludeLayers.h"
#include "SourceTree.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Qt Test finds the private slots through the meta-object and pairs them by name with the _data
// suffix, so a renamed test needs its data function renamed too. Q_OBJECT in a .cpp file also
// needs the generated .moc included at the end.
class tst_layers : public QObject {
    Q_OBJECT
private slots:
    void rulesOnSmallTrees_data();
    void rulesOnSmallTrees();
    void guardsOnSmallFiles_data();
    void guardsOnSmallFiles();
    void programSourcesKeepTheRules_data();
    void programSourcesKeepTheRules();
};

void tst_layers::rulesOnSmallTrees_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("offender");  // the file the first violation must name; empty: none
    QTest::addColumn<QString>("rule");      // a word of the reason it must give

    // The text after = is empty, so these stand for headers that merely exist; without them an
    // include would resolve to no file of the tree and be ignored.
    const QString viewer = QStringLiteral("viewer/Viewer.h=");
    const QString frmMain = QStringLiteral("mainwindow/frmMain.h=");
    // core has index 1 in the layer list and a subsystem index 3, so the reason reads "core lies
    // below a subsystem and includes nothing of it".
    QTest::newRow("core includes a subsystem's header")
        << QStringList{QStringLiteral("core/Open.cpp=#include \"viewer/Viewer.h\"\n"), viewer}
        << QStringLiteral("core/Open.cpp") << QStringLiteral("below");
    // Joined to the file's folder this is core/../viewer/Viewer.h, which must be cleaned to
    // viewer/Viewer.h before it matches a file of the tree.
    QTest::newRow("core reaches it by a relative path")
        << QStringList{QStringLiteral("core/Open.cpp=#include \"../viewer/Viewer.h\"\n"), viewer}
        << QStringLiteral("core/Open.cpp") << QStringLiteral("below");
    QTest::newRow("core reaches it in angle brackets")
        << QStringList{QStringLiteral("core/Open.cpp=#include <viewer/Viewer.h>\n"), viewer}
        << QStringLiteral("core/Open.cpp") << QStringLiteral("below");
    // The include stands on the second line, so this also needs ^ to match at line starts.
    QTest::newRow("spaces around the hash")
        << QStringList{QStringLiteral("core/Open.cpp=int a;\n  #  include \"viewer/Viewer.h\"\n"), viewer}
        << QStringLiteral("core/Open.cpp") << QStringLiteral("below");
    // Open.h resolves beside the file to core/Open.h, the same layer; platform is lower; QString
    // names no file of the tree. The viewer header is there but not included.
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
    // The word is the higher layer's name, since "below" would fit every layer violation.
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
    // views/DataGrid.h breaks the rule as well, but files are checked in sorted order and capture/
    // comes before views/, so the first line names Scan.cpp.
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
    // intake is written first, yet capture is named: folders are walked in sorted order. The
    // circle found again from intake has the same members and is not reported twice.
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
    // From admin the search goes to capture and intake and never returns to admin, so no circle
    // starts there; capture and intake make one, named by capture/Scan.cpp.
    QTest::newRow("a circle beside a subsystem outside it")
        << QStringList{QStringLiteral("admin/Settings.cpp=#include \"capture/Scan.h\"\n"),
                       QStringLiteral("capture/Scan.cpp=#include \"intake/Save.h\"\n"),
                       QStringLiteral("intake/Save.cpp=#include \"capture/Scan.h\"\n"),
                       QStringLiteral("capture/Scan.h="), QStringLiteral("intake/Save.h=")}
        << QStringLiteral("capture/Scan.cpp") << QStringLiteral("circle");
    // viewer is reached through both intake and admin, yet no path leads back, so meeting a folder
    // twice is not a circle.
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
    QVERIFY(WriteTree(root.path(), tree));

    const QStringList violations = IncludeLayerViolations(root.path());
    if (offender.isEmpty()) {
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(u'\n')));
    } else {
        // A failed QVERIFY returns from the test, so first() below is not called on an empty list.
        QVERIFY(!violations.isEmpty());
        // One include can give several lines, one for each file that reaches it, so only the first
        // is compared. The added space makes the whole path match rather than a prefix of it.
        QVERIFY2(violations.first().startsWith(offender + u' '), qPrintable(violations.join(u'\n')));
        const QString reason = violations.first().section(QStringLiteral(" ("), -1);
        QVERIFY2(reason.contains(rule), qPrintable(violations.first()));
    }
}

void tst_layers::guardsOnSmallFiles_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("named");  // "line: handler" of each connect refused

    QTest::newRow("a lambda")
        << "void A::Load()\n{\n    connect(save, &QPushButton::clicked, this, [this] { Save(); });\n}\n"
        << QStringList{"3: [this] { Save(); }"};
    QTest::newRow("a guarded lambda")
        << "connect(save, &QPushButton::clicked, this, Guarded([this] { Save(); }));\n" << QStringList{};
    QTest::newRow("a slot of ours, also by QObject::connect")
        << "connect(save, &QPushButton::clicked, this, &frmX::cmdSave_Click);\n"
           "QObject::connect(header, &QHeaderView::sectionClicked, this, &DataGrid::HeaderClick);\n"
        << QStringList{"1: &frmX::cmdSave_Click", "2: &DataGrid::HeaderClick"};
    QTest::newRow("a guarded slot of ours")
        << "QObject::connect(save, &QPushButton::clicked, this, Guarded(this, &frmX::cmdSave_Click));\n"
        << QStringList{};
    QTest::newRow("a lambda over lines, with commas, brackets and a connection type")
        << "\n    connect(tree,\n            qOverload<int, bool>(&Tree::Open), this,\n"
           "            [this](int node, bool all) { Open(nodes[node], {all, true}); },\n"
           "            Qt::QueuedConnection);\n"
        << QStringList{"2: [this](int node, bool all) { Open(nodes[node], {all, true}); }"};
    QTest::newRow("guarded, with a connection type")
        << "connect(tree, &Tree::Open, this, Guarded([this](int node) { Open(node); }), Qt::QueuedConnection);\n"
        << QStringList{};
    // The handler starts with [, and the pattern wants Guarded at the start.
    QTest::newRow("a guard inside the lambda is not one around it")
        << "connect(go, &QPushButton::clicked, this, [this] { RunGuarded([this] { Go(); }); });\n"
        << QStringList{"1: [this] { RunGuarded([this] { Go(); }); }"};
    QTest::newRow("Qt's slots that run nothing of ours")
        << "connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);\n"
           "QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);\n"
           "QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);\n"
        << QStringList{};
    // Belonging to Qt is not enough: a slot passes unguarded only if the exemption table lists it.
    QTest::newRow("Qt's slots that reach code of ours")
        << "connect(cancel, &QPushButton::clicked, this, &QDialog::reject);\n"
           "connect(scale, &QRadioButton::toggled, edit, &QLineEdit::setEnabled);\n"
        << QStringList{"1: &QDialog::reject", "2: &QLineEdit::setEnabled"};
    QTest::newRow("by name")
        << "connect(save, SIGNAL(clicked()), this, SLOT(Save()));\n" << QStringList{"1: SLOT(Save())"};
    QTest::newRow("comments, strings and a disconnect")
        << "// connect(a, &A::b, this, [] {});\n/* connect(a, &A::b, this, [] {}); */\n"
           "const char *help = \"connect(a, &A::b, this, [] {})\";\nconst QChar quote = u'\"';\n"
           "disconnect(a, &A::b, this, nullptr);\nconnect(a, &A::b, this, [] {});\n"
        << QStringList{"6: [] {}"};
}

void tst_layers::guardsOnSmallFiles()
{
    QFETCH(QString, source);
    QFETCH(QStringList, named);
    const QTemporaryDir root;
    QVERIFY(root.isValid());
    // Some sources contain = themselves, which is kept because WriteTree splits an entry at its
    // first one.
    QVERIFY(WriteTree(root.path(), {QStringLiteral("core/Form.cpp=") + source}));

    QStringList expected;
    for (const QString &line : named)
        expected << QStringLiteral("core/Form.cpp:") + line;
    // Compares the whole list, so an extra report fails as well as a missing one, and the order
    // must be that of the file.
    QCOMPARE(UnguardedConnects(root.path()), expected);
}

void tst_layers::programSourcesKeepTheRules_data()
{
    // The number picks the scanner: 0 for IncludeLayerViolations, 1 for UnguardedConnects.
    QTest::addColumn<int>("rule");
    // Each names the include that breaks a layer, and the chain that leads to it.
    QTest::newRow("the layers") << 0;
    // Each names the connect whose handler has no guard: its file, line and handler.
    QTest::newRow("guarded handlers") << 1;
}

void tst_layers::programSourcesKeepTheRules()
{
    QFETCH(int, rule);
    // The build has to define the macro as a string literal, since QStringLiteral needs its text
    // at compile time.
    const QString sources = QStringLiteral(VOBIX_SOURCE_DIR);
    // A wrong path would find no files and nothing to refuse.
    QVERIFY(QFileInfo::exists(sources + QStringLiteral("/mainwindow/frmMain.h")));
    const QStringList broken = rule == 0 ? IncludeLayerViolations(sources) : UnguardedConnects(sources);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_layers)
#include "tst_layers.moc"
