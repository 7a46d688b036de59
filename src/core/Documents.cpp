#include "Documents.h"

#include "Database.h"
#include "Text.h"

namespace {
QString Text(const QString &value) { return SqlValue(value, SqlKind::Text); }
}

bool DocumentNameTaken(const QString &name, const QString &folderId)
{
    // No Del filter: a name in the recycle bin would collide when the document comes back.
    return HasRow(QStringLiteral("SELECT DocumentID FROM Document WHERE (Name=") + Text(name) +
                  QStringLiteral(") AND (FolderID=") + Text(folderId) + u')');
}

void InsertDocumentRow(const QString &documentId, const QString &folderId, const DocumentProperties &properties,
                       const QString &fileName, int fileKind, qint64 fileSize)
{
    gcnDB.Execute(QStringLiteral("Insert Into Document (DocumentID,FolderID,Name,Description,Desc50,DocumentLocked,"
                                 "DocDate,DocRef,DocAmt,Field1,Field2,FileName,FileType,FileSize,Del) values (") +
                  Text(documentId) + u',' + Text(folderId) + u',' + Text(properties.name) + u',' +
                  Text(properties.description) + u',' + Text(LeftCharacters(properties.description, 50)) + u',' +
                  (properties.locked ? u'1' : u'0') + u',' + SqlValue(properties.created, SqlKind::Date) + u',' +
                  Text(properties.ref) + u',' + SqlValue(properties.amount, SqlKind::Number) + u',' +
                  Text(properties.field1) + u',' + Text(properties.field2) + u',' + Text(fileName) + u',' +
                  QString::number(fileKind) + u',' + QString::number(fileSize) + QStringLiteral(",0)"));
}
