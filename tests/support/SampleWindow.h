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
