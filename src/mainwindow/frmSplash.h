#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QProgressBar;
class QTimer;
class Panel3D;

// The splash window: shows a stepping progress bar while the main window loads, then
// hands over to it at a five-second tick.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    // Loads the main window without showing it; its whole load runs before this returns.
    void StartMainForm();

    std::array<QTimer *, 2> tmrSplash{};
    Panel3D *spnlSplash;
    QLabel *Picture1;
    QLabel *Picture2;
    QProgressBar *pbarSplash;
    QLabel *lblSplash0;
    int miProgressStep = 0;

public slots:
    void Form_Load();
    void tmrSplash_Timer(int index);
};

// The program's start: the splash, then the hidden load of the main window.
void StartApplication();
