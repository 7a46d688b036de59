/*
 * Supplies the checks and messages that make the shared import run the importer's own. ImportFiles
 * hands them over as rules; inside each batch's transaction the run asks for the target first,
 * then for each file's name, so the answers still hold at the commit.
 */
#include "KelpraImport.h"

#include "KelpraDatabase.h"
#include "core/Database.h"
#include "core/Documents.h"
#include "core/Identifiers.h"
#include "core/Lookups.h"
#include "core/NodeKeys.h"
#include "platform/DbError.h"
#include "platform/MsgBox.h"

namespace Kelpra {

QString ImportRefusal(const QString &name, const QString &folderKey)
{
    if (!IsValidName(name))
        return QStringLiteral("Failed to import file '") + name +
               QStringLiteral("' since it has on of these characters ~ \\ / : * ? \" < > |");
    // One in the recycle bin counts too: a restore must never meet a second of that name.
    if (DocumentNameTaken(name, NodeKey::Id(folderKey)))
        return QStringLiteral("Failed to import file '") + name + QStringLiteral("' since it causes duplicate entry.");
    return QString();
}

QString TargetRefusal(const QString &folderId)
{
    // The inner joins give a row only when folder, drawer and cabinet all exist undeleted, so one
    // purged at any level refuses too.
    const bool live = !gcnDB
                           .RunPrepared(QStringLiteral("Select 1 from Folder f join Drawer d on d.DrawerID=f.DrawerID "
                                                       "join Cabinet c on c.CabinetID=d.CabinetID "
                                                       "WHERE f.FolderID=? AND f.Del=0 AND d.Del=0 AND c.Del=0"),
                                        {SqlBound(folderId, SqlKind::Text)})
                           .isNull();
    return live ? QString() : QStringLiteral("Cannot import since the selected folder has been deleted.");
}

ImportRun ImportFiles(const QString &folder, const QStringList &names, const QString &folderKey,
                      const std::function<void(const QString &documentId, const QString &name)> &filed,
                      const ImportBatching &batching)
{
    ImportRules rules;
    // The check above, not the shared one of the same name. The run also calls it outside the
    // transaction when a copy failed: a refused name is passed over, any other ends the run.
    rules.refusal = ImportRefusal;
    rules.targetRefusal = TargetRefusal;
    rules.reportNoNumber = [](const NoNewNumber &failure) { MsgBox(failure.description); };
    rules.reportFailure = [](const DbError &error) {
        ReportError(error.number, QStringLiteral("Failed to import the files."), error.description);
    };
    return ::ImportFiles(folder, names, folderKey, filed, batching, rules);
}

QString ImportSummary(const ImportRun &run)
{
    // Refusals play no part: 1 file filed and 4 refused still gives the notice.
    return run.stopped || run.imported == 0 ? QString() : QStringLiteral("Successfully imported selected files.");
}

}
