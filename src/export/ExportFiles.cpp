#include "ExportFiles.h"

#include "ExportList.h"
#include "core/datafolder/DataFiles.h"
#include "core/Database.h"
#include "core/datafolder/FileCopy.h"
#include "core/Mail.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"
#include "platform/FilesByBytes.h"

#include <QDir>

#include <functional>

namespace {
struct ListedFile {
    QString name;        // the document's name now
    QString fileName;    // the stored file in the data folder
    QString structure;   // the row's Name: "\\cabinet\drawer\folder\caption"
};

// Each row of the list with its document as it is now, in the list's order, handed to
// `take` one after the other. A document no longer live, or a stored file name that is no
// plain name, throws there: what `take` did with the rows before it stays done.
void ForEachListedFile(const std::function<void(const ListedFile &)> &take)
{
    Recordset rows;
    rows.Open(ListedFilesStatement(), gcnDB, Recordset::CursorType::ForwardOnly);
    for (; !rows.Eof(); rows.MoveNext()) {
        if (rows.Field(2).isNull())
            throw DbError(ErrorNumber::NoCurrentRow,
                          QStringLiteral("The document %1 is no longer filed.").arg(DocumentIdOfRow(rows.Text(0))));
        const QString fileName = rows.Text(2);
        if (!IsDataFileName(fileName))
            throw DbError(ErrorNumber::FileNotFound, QStringLiteral("%1 is no stored file.").arg(fileName));
        take({rows.Text(3), fileName, rows.Text(1)});
    }
}

QString Joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

void MakeFolder(const QString &folder)
{
    if (!MakeFolderPath(folder))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 could not be made.").arg(folder));
}
}

QString ListedFilesStatement()
{
    return QStringLiteral("SELECT Export.SelectedID, Export.Name, Document.FileName, Document.Name FROM Export "
                          "LEFT JOIN Document ON Document.DocumentID=substr(Export.SelectedID, "
                          "length(rtrim(Export.SelectedID, '0123456789'))+1) AND Document.Del=0 "
                          "ORDER BY Export.rowid");
}

QString DatedExportFolder(const QString &diskPath, const QDate &today)
{
    return Joined(diskPath, QStringLiteral("Vobix-") + today.toString(QStringLiteral("MMddyyyy")));
}

void CopyExportListToDisk(const QString &diskPath, bool saveStructure, const QDate &today)
{
    const QString chosen = QDir::cleanPath(QDir(diskPath).absolutePath());
    const QString base = saveStructure ? DatedExportFolder(chosen, today) : chosen;
    const QString inside = chosen.endsWith(u'/') ? chosen : chosen + u'/';
    // Rows of one folder come together: each folder's path is worked out and made once.
    QString target = base;
    QString lastFolders;
    bool first = true;
    QHash<QString, qint64> triedNames;
    const QString dataFolder = DataFolder();
    ForEachListedFile([&](const ListedFile &listed) {
        // "\\cabinet\drawer\folder\caption": the three container names.
        const QString folders = saveStructure ? listed.structure.mid(2).section(u'\\', 0, 2) : QString();
        if (first || folders != lastFolders) {
            first = false;
            lastFolders = folders;
            target = base;
            if (saveStructure)
                for (int level = 0; level < 3; ++level)
                    target = Joined(target, SafeFileName(folders.section(u'\\', level, level), QStringLiteral("_")));
            // Every part is a plain name; the check stands guard should that ever change.
            const QString clean = QDir::cleanPath(target);
            if (clean != chosen && !clean.startsWith(inside))
                throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 lies outside %2.").arg(target, chosen));
            MakeFolder(target);
        }
        const CopyName name = CopyNameFor(listed.name, listed.fileName);
        CopyUnderFreeName(dataFolder + listed.fileName, target, name.stem, name.extension, &triedNames);
    });
}

void MailExportListFiles(qint64 fileCount, qint64 fileSize)
{
    QList<QPair<QString, QString>> attachments;
    const QString dataFolder = DataFolder();
    ForEachListedFile(
        [&](const ListedFile &listed) { attachments.append({dataFolder + listed.fileName, listed.name}); });
    const QString summary = SummaryLine(fileCount, fileSize);
    HandMailToClient(summary, summary, MailAttachmentCopies(attachments));
}
