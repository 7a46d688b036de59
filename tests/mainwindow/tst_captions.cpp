#include "support/Captions.h"
#include "support/SampleWindow.h"
#include "support/SaneTestBackend.h"

#include "admin/frmBackup.h"
#include "admin/frmFileTypeEdit.h"
#include "admin/frmFileTypeExt.h"
#include "admin/frmSettings.h"
#include "capture/frmScan.h"
#include "capture/frmScanDocs.h"
#include "capture/frmSelScan.h"
#include "containers/frmCrDr.h"
#include "containers/frmCrFol.h"
#include "containers/frmCreate.h"
#include "core/DialogControls.h"
#include "core/frmAbout.h"
#include "core/frmMsg.h"
#include "core/frmSecurity.h"
#include "core/frmSetPwd.h"
#include "export/frmDir.h"
#include "export/frmExport.h"
#include "export/frmFile.h"
#include "importer/KelpraWindows.h"
#include "intake/frmImport.h"
#include "intake/frmInternetSave.h"
#include "platform/FolderListBox.h"
#include "transfer/frmXfer.h"
#include "viewer/frmDocView.h"
#include "viewer/frmDraw.h"
#include "viewer/frmLTBS.h"
#include "viewer/frmPrint.h"

#include <QFontInfo>
#include <QtTest>

#include <functional>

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
    LoadedSampleWindow w;
    QTemporaryDir sources;
    using Opener = std::function<std::unique_ptr<QWidget>()>;
    frmDocView viewer;
    frmExport exporter(&w.main);
    FolderListBox folders;
    frmFileTypeExt fileTypes;
    frmDraw palette(&viewer);
    const QList<QPair<const char *, Opener>> windows = {
        {"main window", [] { return nullptr; }},
        {"password", [] { return std::make_unique<frmSetPwd>(); }},
        {"password prompt", [] { return std::make_unique<frmSecurity>(); }},
        {"cabinet", [] { return std::make_unique<frmCreate>(); }},
        {"drawer", [] { return std::make_unique<frmCrDr>(); }},
        {"folder", [] { return std::make_unique<frmCrFol>(); }},
        {"about", [] { return std::make_unique<frmAbout>(); }},
        {"message", [] { return std::make_unique<frmMsg>(); }},
        {"transfer", [&w] { return std::make_unique<frmXfer>(&w.main); }},
        {"export", [&w] { return std::make_unique<frmExport>(&w.main); }},
        {"export files", [&exporter] { return std::make_unique<frmFile>(&exporter); }},
        {"export folder", [&exporter, &folders] { return std::make_unique<frmDir>(&exporter, &folders); }},
        {"settings", [] { return std::make_unique<frmSettings>(); }},
        {"backup", [] { return std::make_unique<frmBackup>(); }},
        {"file types", [] { return std::make_unique<frmFileTypeExt>(); }},
        {"file type", [&fileTypes] { return std::make_unique<frmFileTypeEdit>(&fileTypes); }},
        {"scan workstation", [] { return std::make_unique<frmScanDocs>(); }},
        {"document", [] { return std::make_unique<frmScan>(); }},
        {"select scanner", [] { return std::make_unique<frmSelScan>(); }},
        {"save document", [] { return std::make_unique<frmInternetSave>(); }},
        {"import", [] { return std::make_unique<frmImport>(); }},
        {"viewer", [] { return std::make_unique<frmDocView>(); }},
        {"print", [&viewer] { return std::make_unique<frmPrint>(&viewer); }},
        {"annotation tools", [&viewer] { return std::make_unique<frmDraw>(&viewer); }},
        {"line and text", [&palette] { return std::make_unique<frmLTBS>(&palette); }},
        {"folder importer", [&sources] { return std::make_unique<Kelpra::frmImport>(sources.path()); }},
        {"folder importer's message", [] { return std::make_unique<Kelpra::frmMsg>(); }},
    };
    QStringList cut;
    for (const auto &[name, open] : windows) {
        std::unique_ptr<QWidget> window = open();
        QWidget *shown = window ? window.get() : &w.main;
        for (const QString &caption : CutCaptions(shown))
            cut << QStringLiteral("%1 - %2").arg(QLatin1String(name), caption);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

QTEST_MAIN(CaptionsTest)
#include "tst_captions.moc"
