#include "SystemSettings.h"

#include "FolderMenu.h"
#include "core/Database.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"
#include "platform/Transaction.h"

namespace {
const QString kNoCurrentRow = QStringLiteral("No settings row");
}

SystemSettings ReadSystemSettings(int idxFld)
{
    Recordset rst;
    rst.Open(QStringLiteral("select * from ScannerSetting where idxfld=") + QString::number(idxFld), gcnDB);
    if (rst.Eof())
        throw DbError(ErrorNumber::NoCurrentRow, kNoCurrentRow);
    SystemSettings settings;
    settings.scan = ScanSettingsOfRow(rst);
    // Null and 0 both leave the box cleared.
    settings.showOnRightClick = rst.Field(QStringLiteral("ShowOnRightClick")).toInt() != 0;
    settings.field1Caption = NullToText(rst.Field(QStringLiteral("Field1Caption"))).toString();
    settings.field2Caption = NullToText(rst.Field(QStringLiteral("Field2Caption"))).toString();
    return settings;
}

bool SaveSystemSettings(const SystemSettings &settings)
{
    // The entry changes first, so a stored flag never claims an entry that is not there.
    FolderMenuChange entry;
    if (!entry.Apply(settings.showOnRightClick)) {
        MsgBox(QStringLiteral("Failed to set import functionality from folders."), MsgIcon::Critical);
        return false;
    }
    const ScanSettings &scan = settings.scan;
    try {
        Transaction transaction(gcnDB);
        gcnDB.Execute(QStringLiteral("update scannersetting set ObjectType=%1,ColorType=%2,CompressionType=%3,"
                                     "FileType=%4,Resolution=%5,Quality=%6,Pages=%7,ShowOnRightClick=%8 "
                                     "where idxfld=2")
                          .arg(scan.objectType)
                          .arg(scan.colours)
                          .arg(scan.compression)
                          .arg(scan.fileType)
                          .arg(scan.resolution)
                          .arg(scan.quality)
                          .arg(scan.pages == 1 ? 1 : 2)
                          .arg(settings.showOnRightClick ? 1 : 0));
        // Without the current row a save would report a success that stored nothing.
        if (gcnDB.RowsAffected() == 0)
            throw DbError(ErrorNumber::NoCurrentRow, kNoCurrentRow);
        // No row condition: the defaults row carries the same captions.
        gcnDB.Execute(QStringLiteral("UPDATE ScannerSetting SET Field1Caption=") +
                      SqlValue(settings.field1Caption, SqlKind::Text) + QStringLiteral(",Field2Caption=") +
                      SqlValue(settings.field2Caption, SqlKind::Text));
        transaction.Commit();
    } catch (...) {
        // Whatever ended the store, a cancelled wait for the write lock too.
        entry.Undo();
        throw;
    }
    return true;
}
