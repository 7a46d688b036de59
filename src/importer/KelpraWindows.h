#pragma once

#include "core/frmMsg.h"
#include "intake/frmImport.h"

// The folder importer's windows: Vobix's import dialog with the importer's own start-up,
// target tree and import, and the message window in the importer's look.
namespace Kelpra {

class frmImport : public ::frmImport {
    Q_OBJECT
public:
    // Loads the window on the folder of the command line, as passed.
    explicit frmImport(const QString &commandLine, QWidget *parent = nullptr);

public slots:
    void Form_Load();
    // The file is not filed yet and the importer has no viewer: a double-click does nothing.
    void imgCtrlImport_DoubleClick() override {}

protected:
    void ImportSelectedFiles() override;

private:
    QString commandLine_;
};

// The 2-second message window, centred over the import window: grey, the text not bold.
class frmMsg : public ::frmMsg {
    Q_OBJECT
public:
    explicit frmMsg(QWidget *parent = nullptr);

public slots:
    void Form_Load();
};

}
