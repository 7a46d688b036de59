#include "HoldingArea.h"

#include "Database.h"
#include "DialogServices.h"
#include "NodeKeys.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/TreeControl.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The held item's sequence number as a bare number for the statements; a key that
// carries none is refused rather than pasted into SQL.
qlonglong SeqNumOf(const QString &key)
{
    bool ok = false;
    const qlonglong seqNum = NodeKey::Id(key).toLongLong(&ok);
    if (!ok)
        throw DbError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    return seqNum;
}

[[noreturn]] void ThrowItemGone()
{
    throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("The held document no longer exists."));
}

void RemoveHeldNode(TreeControl &browseTree, const QString &nodeKey)
{
    QTreeWidgetItem *node = browseTree.Find(nodeKey);
    if (!node)
        return;
    const QString parentKey = TreeControl::KeyOf(node->parent());
    browseTree.RemoveNode(nodeKey);
    browseTree.SelectNode(parentKey);
}
}

bool DeleteOnHoldDocument(const QString &key, TreeControl &browseTree)
{
    try {
        const QString seqNum = QString::number(SeqNumOf(key));
        Recordset held;
        held.Open(QStringLiteral("Select * from OnHold where SeqNum=") + seqNum, gcnDB);
        if (held.Eof())
            ThrowItemGone();
        const QString nodeKey = held.Field(QStringLiteral("SeqNum")).toString() + QStringLiteral("OH");
        const QString fileName = held.Field(QStringLiteral("FileName")).toString();
        held.Close();

        gcnDB.BeginTrans();
        gcnDB.Execute(QStringLiteral("Delete From OnHold Where SeqNum=") + seqNum);
        if (gcnDB.RowsAffected() != 1)
            ThrowItemGone();
        // The file is set aside, not removed, until the row's deletion is committed, so a
        // failed commit leaves both in place. A file already removed by hand is no reason
        // to keep the row.
        const QString heldFile = DataFolder() + fileName;
        const QString setAside = heldFile + QStringLiteral(".deleting");
        const bool hasFile = !fileName.isEmpty() && QFile::exists(heldFile);
        QFile::remove(setAside);
        if (hasFile && (!QFileInfo(heldFile).isFile() || !QFile::rename(heldFile, setAside)))
            throw DbError(ErrorNumber::FileIo, QStringLiteral("The held file cannot be deleted."));
        try {
            gcnDB.CommitTrans();
        } catch (const DbError &) {
            if (hasFile)
                QFile::rename(setAside, heldFile);
            throw;
        }
        if (hasFile)
            QFile::remove(setAside);

        RemoveHeldNode(browseTree, nodeKey);
        ShowMessage(QStringLiteral("Successfully deleted the document."));
        return true;
    } catch (const DbError &error) {
        gcnDB.RollbackTrans();
        ReportError(error.number, QStringLiteral("Failed to process the user request."));
        return false;
    }
}

void DeleteDataFile(const QString &name) { QFile::remove(DataFolder() + name); }
