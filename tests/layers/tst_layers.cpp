#include "GuardedConnects.h"
#include "IncludeLayers.h"
#include "SourceTree.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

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
    QVERIFY(WriteTree(root.path(), tree));

    const QStringList violations = IncludeLayerViolations(root.path());
    if (offender.isEmpty()) {
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(u'\n')));
    } else {
        QVERIFY(!violations.isEmpty());
        QVERIFY2(violations.first().startsWith(offender + u' '), qPrintable(violations.join(u'\n')));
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
    QTest::newRow("a guard inside the lambda is not one around it")
        << "connect(go, &QPushButton::clicked, this, [this] { RunGuarded([this] { Go(); }); });\n"
        << QStringList{"1: [this] { RunGuarded([this] { Go(); }); }"};
    QTest::newRow("Qt's slots that run nothing of ours")
        << "connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);\n"
           "QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);\n"
           "QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);\n"
        << QStringList{};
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
    QVERIFY(WriteTree(root.path(), {QStringLiteral("core/Form.cpp=") + source}));

    QStringList expected;
    for (const QString &line : named)
        expected << QStringLiteral("core/Form.cpp:") + line;
    QCOMPARE(UnguardedConnects(root.path()), expected);
}

void tst_layers::programSourcesKeepTheRules_data()
{
    QTest::addColumn<int>("rule");
    // Each names the include that breaks a layer, and the chain that leads to it.
    QTest::newRow("the layers") << 0;
    // Each names the connect whose handler has no guard: its file, line and handler.
    QTest::newRow("guarded handlers") << 1;
}

void tst_layers::programSourcesKeepTheRules()
{
    QFETCH(int, rule);
    const QString sources = QStringLiteral(VOBIX_SOURCE_DIR);
    // A wrong path would find no files and nothing to refuse.
    QVERIFY(QFileInfo::exists(sources + QStringLiteral("/mainwindow/frmMain.h")));
    const QStringList broken = rule == 0 ? IncludeLayerViolations(sources) : UnguardedConnects(sources);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_layers)
#include "tst_layers.moc"
