#pragma once

#include <QApplication>

// The program's application object. Handlers end their own failures through the sink it
// installs (HandlerGuard.h); its event dispatch only catches running out of memory in code
// that has no guard of ours.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
