#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The 2-second message window of success notices.
class frmMsg : public QDialog {
    Q_OBJECT
public:
    explicit frmMsg(QWidget *parent = nullptr);

    QLabel *lblMsg;
    QTimer *tmr;

public slots:
    void Form_Load();
    void tmr_Timer();
};
