#include "HoldingArea.h"

#include "datafolder/DataFileRemoval.h"
#include "Database.h"
#include "DialogServices.h"
#include "NodeKeys.h"
#include "RequestFailure.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/Transaction.h"
#include "platform/TreeControl.h"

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
        if (!held.Eof()) {
            const QString fileName = held.Field(QStringLiteral("FileName")).toString();
            held.Close();
            Transaction transaction(gcnDB, Transaction::Durability::Durable);
            DataFileRemoval heldFileRemoval(transaction);
            gcnDB.Execute(QStringLiteral("Delete From OnHold Where SeqNum=") + seqNum);
            if (gcnDB.RowsAffected() != 1)
                throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("The held document was not deleted."));
            // The file goes with the commit: one that cannot be removed keeps the row too. A
            // file already removed by hand is no reason to keep the row.
            if (!heldFileRemoval.Mark(fileName))
                throw FilesStay({fileName});
            heldFileRemoval.Commit();
        }
        RemoveHeldNode(browseTree, seqNum + QStringLiteral("OH"));
        ShowMessage(QStringLiteral("Successfully deleted the document."));
        return true;
    } catch (const DbError &error) {
        ReportRequestFailure(error);
        return false;
    }
}
