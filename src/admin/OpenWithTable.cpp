#include "OpenWithTable.h"

#include "core/Database.h"
#include "platform/DbError.h"

std::vector<FileTypeRow> ReadFileTypes()
{
    Recordset rst;
    rst.Open(QStringLiteral("SELECT * FROM FileTypeExtensions Order By SeqNum"), gcnDB);
    std::vector<FileTypeRow> rows;
    for (; !rst.Eof(); rst.MoveNext())
        rows.push_back({rst.Field(QStringLiteral("FileType")).toString(),
                        rst.Field(QStringLiteral("FileTypeDescription")).toString(),
                        rst.Field(QStringLiteral("OpenWith")).toString()});
    return rows;
}

QStringList OpenWithChoices()
{
    return {QStringLiteral("Vobix"), QStringLiteral("Windows associated program")};
}

bool IsEditableFileType(const QString &fileType)
{
    const QString upper = fileType.toUpper();
    return upper != u"GIF" && upper != u"ALL OTHERS";
}

void SetOpenWith(const QString &fileType, const QString &openWith)
{
    // The file type too goes through the one literal formatter: a quote in it cannot end
    // the statement early.
    gcnDB.Execute(QStringLiteral("UPDATE FileTypeExtensions SET OpenWith=") + SqlValue(openWith, SqlKind::Text) +
                  QStringLiteral(" WHERE FileType=") + SqlValue(fileType, SqlKind::Text));
    // A row removed meanwhile stores nothing; that is no success.
    if (gcnDB.RowsAffected() == 0)
        throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("No such file type"));
}
