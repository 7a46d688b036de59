#include "ExportFiles.h"

#include "ExportList.h"
#include "core/DataFiles.h"
#include "core/Database.h"
#include "core/FileCopy.h"
#include "core/Mail.h"
#include "platform/AppFolder.h"
#include "platform/DbError.h"

#include <QDir>

#include <functional>
#include <vector>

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
    std::vector<std::pair<QString, QString>> rows;  // SelectedID, Name
    {
        Recordset list;
        list.Open(ExportListStatement(), gcnDB);
        for (; !list.Eof(); list.MoveNext())
            rows.emplace_back(list.Field(1).toString(), list.Field(0).toString());
    }
    for (const auto &[selectedId, structure] : rows) {
        Recordset document;
        document.Open(QStringLiteral("Select FileName,name from Document Where (DocumentID=") +
                          SqlValue(DocumentIdOfRow(selectedId), SqlKind::Text) + QStringLiteral(") AND (Del=0)"),
                      gcnDB);
        if (document.Eof())
            throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("The document %1 is no longer filed.")
                                                         .arg(DocumentIdOfRow(selectedId)));
        const QString fileName = document.Field(0).toString();
        if (!IsDataFileName(fileName))
            throw DbError(ErrorNumber::FileNotFound, QStringLiteral("%1 is no stored file.").arg(fileName));
        take({document.Field(1).toString(), fileName, structure});
    }
}

// The stored file's extension, its dot included: none for a name without one.
QString ExtensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot);
}

QString Joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

void MakeFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 could not be made.").arg(folder));
}
}

QString DatedExportFolder(const QString &diskPath, const QDate &today)
{
    return Joined(diskPath, QStringLiteral("Vobix-") + today.toString(QStringLiteral("MMddyyyy")));
}

void CopyExportListToDisk(const QString &diskPath, bool saveStructure, const QDate &today)
{
    const QString chosen = QDir::cleanPath(QDir(diskPath).absolutePath());
    const QString base = saveStructure ? DatedExportFolder(chosen, today) : chosen;
    MakeFolder(base);
    const QString inside = chosen.endsWith(u'/') ? chosen : chosen + u'/';
    ForEachListedFile([&](const ListedFile &listed) {
        QString target = base;
        if (saveStructure) {
            QString rest = listed.structure.mid(2);
            for (int level = 0; level < 3; ++level) {
                target = Joined(target, SafeFileName(rest.section(u'\\', 0, 0), QStringLiteral("_")));
                rest = rest.section(u'\\', 1);
            }
        }
        // Every part is a plain name; the check stands guard should that ever change.
        const QString clean = QDir::cleanPath(target);
        if (clean != chosen && !clean.startsWith(inside))
            throw DbError(ErrorNumber::FileIo, QStringLiteral("%1 lies outside %2.").arg(target, chosen));
        MakeFolder(target);
        const QString extension = ExtensionOf(listed.fileName);
        CopyUnderFreeName(DataFolder() + listed.fileName, target,
                          SafeFileName(listed.name, listed.fileName.left(listed.fileName.size() - extension.size())),
                          extension);
    });
}

bool MailExportListFiles(qint64 fileCount, qint64 fileSize)
{
    QList<QPair<QString, QString>> attachments;
    ForEachListedFile(
        [&](const ListedFile &listed) { attachments.append({DataFolder() + listed.fileName, listed.name}); });
    const QString summary = SummaryLine(fileCount, fileSize);
    return HandMailToClient(summary, summary, MailAttachmentCopies(attachments));
}
