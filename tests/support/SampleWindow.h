#pragma once

#include "support/TestEnvironment.h"

#include "mainwindow/frmMain.h"
#include "platform/TreeControl.h"

// A loaded main window on the sample filing (tools/SampleFiling), not shown, with its
// own application folder and recorders.
struct LoadedSampleWindow {
    LoadedSampleWindow()
    {
        env.LoadSampleFiling();
        main.MDIForm_Load();
    }
    TestEnvironment env{false};
    frmMain main;
    TreeControl &Tree() const { return *main.ptrvwVobix[0]; }
};

// Lists a folder's documents in the search view's grid as a search that found them does:
// the folder and its documents ("key|caption") in the result tree, the folder selected.
inline void ListSearchResults(frmMain &main, const QString &folderKey, const QString &folderName,
                              const QStringList &documents)
{
    TreeControl *results = main.ptrvwSearch[0];
    results->AddNode("", folderKey, folderName, QIcon());
    for (const QString &document : documents)
        results->AddNode(folderKey, document.section('|', 0, 0), document.section('|', 1), QIcon());
    results->SelectNode(folderKey);
    main.GetDocsForFolder(folderKey, main.tdbgrdSearch, main.lblVobix[4], main.lblVobix[5]);
}
