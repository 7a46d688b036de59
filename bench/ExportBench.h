#pragma once

// What both export benchmarks stand on: the large filing in a loaded main window, its first
// cabinet holding 10,000 documents whose stored files hold `fileBytes` bytes each (the
// other 90,000 files empty), and the export dialog loaded on it.
#include "BenchSupport.h"
#include "core/Database.h"
#include "core/DialogServices.h"
#include "export/frmExport.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

struct ExportBench {
    explicit ExportBench(qint64 fileBytes)
    {
        if (!BuildLargeFiling(folder.path()))
            return;
        SetAppFolder(folder.path());
        SetMsgBoxAnswerer([this](const MsgBoxRequest &request) {
            std::printf("box: %s\n", qPrintable(request.text));
            failed = true;
            return MsgResult::Ok;
        });
        SetMessageWindowHook([](const QString &) {});
        main = std::make_unique<frmMain>();
        main->MDIForm_Load();
        cabinet = CabinetOfTenThousand();
        if (!WriteEmptyDataFiles(100000, ".tif"))
            return;
        const QByteArray content(int(fileBytes), 'x');
        Recordset files;
        files.Open("SELECT Document.FileName FROM Document JOIN Folder ON Document.FolderID=Folder.FolderID "
                   "JOIN Drawer ON Folder.DrawerID=Drawer.DrawerID WHERE Drawer.CabinetID=" +
                       SqlValue(cabinet, SqlKind::Text),
                   gcnDB);
        for (; !files.Eof(); files.MoveNext()) {
            QFile file(DataFolder() + files.Field(0).toString());
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                return;
            storedFiles << file.fileName();
        }
        dialog = std::make_unique<frmExport>(main.get());
        ready = dialog->ptrvwExport[0]->SelectNode(cabinet + "C");
    }

    // Says so when the filing could not be prepared.
    bool Ready() const
    {
        if (!ready)
            std::printf("the filing could not be prepared\n");
        return ready;
    }
    // Lists the whole cabinet, as ">" on its node does.
    void ListCabinet() { dialog->cmdExport_Click(0); }
    qint64 Listed() const { return FirstValue("SELECT count(*) FROM Export").toLongLong(); }

    QTemporaryDir folder;
    std::unique_ptr<frmMain> main;
    std::unique_ptr<frmExport> dialog;
    QString cabinet;
    QStringList storedFiles;
    bool ready = false;
    bool failed = false;
};
