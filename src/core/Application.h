#pragma once

#include <QApplication>

// The program's application object. Its event dispatch is the one place where a failure
// that escaped a handler ends: a DbError, or any other exception, is shown as
// "Error: n description" with the critical icon, a ReportedError (already shown) is not
// shown again; either way a transaction left open on gcnDB is rolled back and the program
// goes on.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
