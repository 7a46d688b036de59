#include "ScanSettings.h"

#include "core/Database.h"

void StoreDeviceName(const QString &name)
{
    // No WHERE: the defaults row keeps the same scanner as the current row.
    gcnDB.Execute(QStringLiteral("UPDATE ScannerSetting set DeviceName=") + SqlValue(name, SqlKind::Text));
}
