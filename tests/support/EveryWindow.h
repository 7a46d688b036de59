/*
 * Lets a test walk through the application's windows one at a time, as tables of names paired with
 * functions that build a window on demand. ShowEach takes such a table, and for each row builds
 * the window, shows it, waits until it is active, passes it to the caller's visitor and hides it
 * again. The windows built this way share one main window and a few long-lived owner windows held
 * as members, so the struct must outlive any table from Openers that is still in use.
 */
#pragma once

#include "support/SampleWindow.h"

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

#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// Every window of Vobix and Kelpra but the browser (which needs the web engine's start),
// each made as its opener first makes it, over a loaded main window on the sample filing.
// The windows that belong to another stand on one kept here.
struct EveryWindow {
    using Opener = std::function<std::unique_ptr<QWidget>()>;

    // The main window's row opens nothing: it is `w.main` itself.
    QList<QPair<const char *, Opener>> Openers()
    {
        // Building a row's function constructs nothing; the window comes into being when ShowEach
        // calls it. Rows that capture `this` point into this object's members.
        return {
            {"main window", [] { return nullptr; }},
            {"password", [] { return std::make_unique<frmSetPwd>(); }},
            {"password prompt", [] { return std::make_unique<frmSecurity>(); }},
            {"cabinet", [] { return std::make_unique<frmCreate>(); }},
            {"drawer", [] { return std::make_unique<frmCrDr>(); }},
            {"folder", [] { return std::make_unique<frmCrFol>(); }},
            {"about", [] { return std::make_unique<frmAbout>(); }},
            {"message", [] { return std::make_unique<frmMsg>(); }},
            {"transfer", [this] { return FilledTransfer(false); }},
            {"route", [this] { return FilledTransfer(true); }},
            {"export", [this] { return std::make_unique<frmExport>(&w.main); }},
            {"export files", [this] { return std::make_unique<frmFile>(&exporter); }},
            {"export folder", [this] { return std::make_unique<frmDir>(&exporter, &folders); }},
            {"settings", [] { return std::make_unique<frmSettings>(); }},
            {"backup", [] { return std::make_unique<frmBackup>(); }},
            {"file types", [] { return std::make_unique<frmFileTypeExt>(); }},
            {"file type", [this] { return std::make_unique<frmFileTypeEdit>(&fileTypes); }},
            {"scan workstation", [] { return std::make_unique<frmScanDocs>(); }},
            {"document", [] { return std::make_unique<frmScan>(); }},
            {"select scanner", [] { return std::make_unique<frmSelScan>(); }},
            {"save document", [] { return std::make_unique<frmInternetSave>(); }},
            {"import", [] { return std::make_unique<frmImport>(); }},
            {"viewer", [] { return std::make_unique<frmDocView>(); }},
            {"print", [this] { return std::make_unique<frmPrint>(&viewer); }},
            {"annotation tools", [this] { return std::make_unique<frmDraw>(&viewer); }},
            {"line and text", [this] { return std::make_unique<frmLTBS>(&palette); }},
            {"folder importer", [this] { return std::make_unique<Kelpra::frmImport>(sources.path()); }},
            {"folder importer's message", [] { return std::make_unique<Kelpra::frmMsg>(); }},
        };
    }

    // The modes that show other controls than a window's first showing.
    static QList<QPair<const char *, Opener>> ModeOpeners()
    {
        // These functions capture nothing, so the table can be had without an instance; it goes to
        // the two-argument ShowEach. Each one runs the window's Prepare call before handing it
        // over, so the first showing is already in the wanted mode.
        return {
            {"document, editing", [] {
                 auto dialog = std::make_unique<frmScan>();
                 dialog->PrepareProperties(QStringLiteral("00000001O"));
                 return dialog;
             }},
            {"document, scanning", [] {
                 // The key is the same one that SaveIntoBills selects in the save dialog's tree.
                 auto dialog = std::make_unique<frmScan>();
                 dialog->PrepareToScan(QStringLiteral("000002F"));
                 return dialog;
             }},
            {"cabinet, editing", [] {
                 auto dialog = std::make_unique<frmCreate>();
                 dialog->PrepareToEdit(QStringLiteral("000001C"));
                 return dialog;
             }},
            {"drawer, editing", [] {
                 auto dialog = std::make_unique<frmCrDr>();
                 dialog->PrepareToEdit(QStringLiteral("000001D"));
                 return dialog;
             }},
            {"folder, editing", [] {
                 auto dialog = std::make_unique<frmCrFol>();
                 dialog->PrepareToEdit(QStringLiteral("000001F"));
                 return dialog;
             }},
        };
    }

    // The transfer dialog as its openers make it, its trees filled.
    std::unique_ptr<frmXfer> FilledTransfer(bool onHold)
    {
        auto dialog = std::make_unique<frmXfer>(&w.main);
        // The flag is in place before the trees are filled: false for the "transfer" row, true for
        // "route".
        dialog->mbOnHold = onHold;
        dialog->Fill();
        return dialog;
    }

    // Makes, shows and activates each window in turn and hands it to `visit` with its name.
    void ShowEach(const std::function<void(const char *name, QWidget *window)> &visit) { ShowEach(Openers(), visit); }
    void ShowEach(const QList<QPair<const char *, Opener>> &windows,
                  const std::function<void(const char *name, QWidget *window)> &visit)
    {
        for (const auto &[name, open] : windows) {
            // Owned by this turn of the loop alone: the window is destroyed before the next one is
            // built, so `visit` must not keep the pointer.
            std::unique_ptr<QWidget> window = open();
            // An empty pointer stands for the shared main window, as in the "main window" row,
            // which outlives the loop.
            QWidget *shown = window ? window.get() : &w.main;
            shown->show();
            shown->activateWindow();
            // On a timeout this fails the test with the window's name and returns from ShowEach,
            // so later rows are not visited. A failed check inside `visit` returns only from
            // `visit`, and the loop goes on.
            QVERIFY2(QTest::qWaitForWindowActive(shown), name);
            visit(name, shown);
            // The main window is not destroyed with its turn, so without this it would stay on
            // screen during the later rows.
            shown->hide();
        }
    }

    // Declared first because `exporter` takes the address of its main window; members are
    // destroyed in reverse order, so the main window also goes last.
    LoadedSampleWindow w;
    // A fresh folder for the folder importer to start on, removed with this object.
    QTemporaryDir sources;
    // Owner for the print and annotation rows and for `palette`, so it must stay declared before
    // that member. The "viewer" row builds a separate one.
    frmDocView viewer;
    frmExport exporter{&w.main};
    FolderListBox folders;
    frmFileTypeExt fileTypes;
    frmDraw palette{&viewer};
};
