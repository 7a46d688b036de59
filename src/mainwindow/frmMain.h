#pragma once

#include <QMainWindow>

// The main window: the hub through which every subsystem shows and refreshes items.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Set as the very last step of the load; the splash shows the window only then.
    bool bLoading = false;

    QWidget *picToolBar;

public slots:
    void Form_Load();
    void MDIForm_Unload();

protected:
    void closeEvent(QCloseEvent *event) override;
};

// The one main window of the run, or nullptr before it is loaded.
frmMain *MainForm();
// Creates the main window without showing it and runs its load.
frmMain *LoadMainForm();
