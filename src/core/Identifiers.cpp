#include "Identifiers.h"

#include "datafolder/DataFiles.h"
#include "Database.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"

#include <limits>

namespace {
// The stored ID plus one, padded with zeros to `width` digits.
QString NextId(const QString &highest, int width)
{
    bool ok = false;
    const qlonglong number = highest.toLongLong(&ok);
    if (!ok || number < 0)
        throw DbError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    const QString next = QString::number(number + 1);
    if (next.size() > width)
        throw DbError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return next.rightJustified(width, u'0');
}

QString NextContainerId(const QString &sql)
{
    // Prepared once: a template's load takes a number for every line.
    const QVariant highest = gcnDB.RunPrepared(sql);
    if (highest.isNull())
        return QStringLiteral("000001");
    return NextId(highest.toString(), 6);
}
}

QString GetNewCabinetID() { return NextContainerId(QStringLiteral("Select max(CabinetID) from Cabinet")); }
QString GetNewDrawerID() { return NextContainerId(QStringLiteral("Select max(DrawerID) from Drawer")); }
QString GetNewFolderID() { return NextContainerId(QStringLiteral("select max(FolderID) from Folder")); }

QString NextDocumentID(const QString &extension)
{
    try {
        // The index answers the maximum at once; reading every ID grew with the filing.
        const QString highest = gcnDB.RunPrepared(QStringLiteral("Select max(DocumentID) from Document")).toString();
        QString id = highest.isEmpty() ? QStringLiteral("00000001") : NextId(highest.section(u'.', 0, 0), 8);
        // A stray file under the new file's name is never overwritten and never blocks
        // filing; one stat a number, so the cost does not grow with the data folder.
        while (DataFileExists(id + extension))
            id = NextId(id, 8);
        return id;
    } catch (const DbError &error) {
        throw NoNewNumber(error);
    }
}

void ReportNoNewDocumentID()
{
    MsgBox(QStringLiteral("Failed to create new document."), MsgIcon::Critical);
}

int NextSeqNum()
{
    try {
        Recordset rst;
        rst.Open(QStringLiteral("select max(seqnum) from OnHold"), gcnDB);
        if (rst.Eof() || rst.Field(0).isNull())
            return 1;
        const qlonglong next = rst.Field(0).toLongLong() + 1;
        if (next > std::numeric_limits<int>::max())
            throw DbError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
        return int(next);
    } catch (const DbError &error) {
        throw NoNewNumber(error);
    }
}

void ReportNoNewSeqNum(const NoNewNumber &failure)
{
    ReportError(failure.number, QStringLiteral("Failed to process the user request."));
}
