#include "TransferRules.h"

#include "core/datafolder/DataFileRemoval.h"
#include "core/datafolder/DataFileReplacement.h"
#include "core/datafolder/DataFiles.h"
#include "core/Database.h"
#include "core/Documents.h"
#include "core/Identifiers.h"
#include "core/Lookups.h"
#include "core/datafolder/IncomingDataFile.h"
#include "core/ReportedError.h"
#include "core/TreeNodes.h"
#include "core/NodeKeys.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/ImageControl.h"
#include "platform/Transaction.h"
#include "platform/TreeControl.h"

#include <QDate>

namespace {
// What a move writes, by the moved item's kind.
struct MoveNames {
    const char *item;       // the moved item's kind letter
    const char *parent;     // the new parent's kind letter
    const char *parentName; // in the sentences
    const char *statement;
    const char *where;
    const char *notice;
};

const MoveNames kMoves[] = {
    {"D", "C", "cabinet", "update Drawer Set CabinetID=", " where drawerID=",
     "Successfully transferred a drawer to a cabinet."},
    {"F", "D", "drawer", "update Folder Set DrawerID=", " where FolderID=",
     "Successfully transferred a folder to a drawer."},
    {"O", "F", "folder", "update Document Set FolderID=", " where DocumentID=",
     "Successfully transferred a document to a folder."},
};

const MoveNames *MoveOf(const QString &kind)
{
    for (const MoveNames &move : kMoves)
        if (kind == QLatin1String(move.item))
            return &move;
    return nullptr;
}

QString KindName(const QString &kind)
{
    if (kind == u"C")
        return QStringLiteral("cabinet");
    if (kind == u"D")
        return QStringLiteral("drawer");
    if (kind == u"F")
        return QStringLiteral("folder");
    return QStringLiteral("document");
}
}

QString TransferRefusal(const QTreeWidgetItem *source, const QTreeWidgetItem *target, bool onHold)
{
    if (!source)
        return QStringLiteral("Please select a drawer,folder, or document to be tranferred.");
    if (!target)
        return QStringLiteral("Please select a cabinet,drawer or folder to be tranferred into.");
    const QString sourceKey = TreeControl::KeyOf(source);
    const QString targetKey = TreeControl::KeyOf(target);
    const QString kind = NodeKey::Suffix(sourceKey);
    if (kind == u"C")
        return QStringLiteral("Source item cannot be a cabinet. Please try again.");
    // The holding area's own drawer and folder, and documents filed there, are no held
    // scans: their IDs would be read as sequence numbers.
    if (onHold && TreeControl::NodeData(source).toInt() != kHeldItemNode)
        return QStringLiteral("Only a scan waiting to be filed can be routed. Please select one in the holding folder.");
    if (TreeControl::InsideLock(source))
        return QStringLiteral("Cannot transfer since source item is locked.");
    if (TreeControl::InsideLock(target))
        return QStringLiteral("Cannot transfer since destination item is locked.");
    const MoveNames *move = MoveOf(kind);
    if (!move)
        return QStringLiteral("Please select a drawer,folder, or document to be tranferred.");
    const QString parentName = QLatin1String(move->parentName);
    const QString targetKind = NodeKey::Suffix(targetKey);
    if (targetKind != QLatin1String(move->parent))
        return QStringLiteral("Cannot transfer to a ") + KindName(targetKind) + QStringLiteral(". Please select a ") +
               parentName + u'.';
    if (source->parent() && TreeControl::KeyOf(source->parent()) == targetKey)
        return QStringLiteral("Cannot transfer to the same ") + parentName + QStringLiteral(". Please try again.");
    if (NameExists(source->text(0), targetKey))
        return QStringLiteral("Cannot transfer since the transfer will cause a duplicate entry.");
    return QString();
}

QString MoveItem(const QString &sourceKey, const QString &targetKey)
{
    const MoveNames *move = MoveOf(NodeKey::Suffix(sourceKey));
    if (!move || NodeKey::Suffix(targetKey) != QLatin1String(move->parent))
        throw DbError(ErrorNumber::TypeMismatch, QStringLiteral("%1 cannot go into %2.").arg(sourceKey, targetKey));
    Transaction transaction(gcnDB);
    gcnDB.Execute(QLatin1String(move->statement) + SqlValue(NodeKey::Id(targetKey), SqlKind::Text) +
                  QLatin1String(move->where) + SqlValue(NodeKey::Id(sourceKey), SqlKind::Text));
    transaction.Commit();
    return QLatin1String(move->notice);
}

namespace {
// The held file taken in under a new name (IncomingDataFile::LinkOf); null when another
// program filed the scan since its name was read: its row is gone with the file, and the
// scan is filed already.
std::unique_ptr<IncomingDataFile> TakeHeldFile(const QString &heldFile, const QString &heldSql)
{
    try {
        return IncomingDataFile::LinkOf(heldFile);
    } catch (const DbError &error) {
        if (error.number == ErrorNumber::FileNotFound && FirstValue(heldSql) != heldFile)
            return nullptr;
        throw;
    }
}
}

std::optional<FiledDocument> FileHeldDocument(int seqNum, const QString &folderId)
{
    const QString seq = QString::number(seqNum);
    const QString heldSql = QStringLiteral("SELECT FileName FROM OnHold Where SeqNum=") + seq;
    const QString heldFile = FirstValue(heldSql);
    if (heldFile.isEmpty())
        return std::nullopt;
    // Found before it is taken: the scanning program may be adding a page to it.
    const DataFileVersion taken(heldFile);
    // Only a plain file of the data folder is read; anything else is no held scan. The held
    // bytes stay as they are, under the ".tif" name: images are read by their content.
    const std::unique_ptr<IncomingDataFile> file = TakeHeldFile(heldFile, heldSql);
    if (!file)
        return std::nullopt;
    DocumentProperties properties;
    QString documentId;
    try {
        // Read again inside the transaction: the folder importer cannot file the same scan
        // meanwhile, nor anything change the row since the file was taken.
        Transaction transaction(gcnDB, Transaction::Durability::Durable);
        DataFileRemoval heldFileRemoval(transaction);
        Recordset held;
        held.Open(QStringLiteral("SELECT * FROM OnHold Where SeqNum=") + seq, gcnDB, Recordset::CursorType::ForwardOnly);
        if (held.Eof() || held.Field(QStringLiteral("FileName")).toString() != heldFile)
            return std::nullopt;
        // A page added since would be filed without, and go with the held item.
        taken.CheckUnchanged(transaction);
        properties.name = held.Field(QStringLiteral("Name")).toString();
        properties.created = QDate::currentDate();
        const int fileKind = held.Field(QStringLiteral("FileType")).toInt();
        held.Close();
        documentId = InsertNewDocument(*file, transaction, QStringLiteral(".tif"), folderId, properties, fileKind);
        gcnDB.Execute(QStringLiteral("DELETE FROM OnHold Where SeqNum=") + seq);
        // A held file that cannot go would stay without its row for ever: nothing is filed.
        if (!heldFileRemoval.Mark(heldFile))
            throw DbError(ErrorNumber::FileIo, QStringLiteral("The held file %1 cannot be removed.").arg(heldFile));
        heldFileRemoval.Commit();
    } catch (const NoNewNumber &) {
        ReportNoNewDocumentID();
        throw ReportedError("no new document ID");
    }
    return FiledDocument{documentId, properties.name};
}

QString ThumbnailFileOf(const QTreeWidgetItem *node, bool onHold)
{
    if (!node)
        return QString();
    const QString key = TreeControl::KeyOf(node);
    QString sql;
    if (onHold) {
        bool isNumber = false;
        const int seqNum = NodeKey::Id(key).toInt(&isNumber);
        if (TreeControl::NodeData(node).toInt() != kHeldItemNode || !isNumber)
            return QString();
        sql = QStringLiteral("SELECT FileName from OnHold where SeqNum=") + QString::number(seqNum);
    } else {
        if (NodeKey::Suffix(key) != u"O")
            return QString();
        sql = QStringLiteral("SELECT FileName from Document where DocumentID=") + SqlValue(NodeKey::Id(key), SqlKind::Text);
    }
    return FirstValue(sql);
}

void ShowNodeThumbnail(const QTreeWidgetItem *node, bool opened, bool onHold, ImageControl *thumbnail)
{
    QString file;
    try {
        if (opened)
            file = ThumbnailFileOf(node, onHold);
    } catch (const DbError &) {
        // A tree event says nothing of a failed lookup: the thumbnail stays empty.
    }
    if (file.isEmpty() || !LoadImageFile(file, thumbnail, false))
        thumbnail->SetFileName(QString());
}
