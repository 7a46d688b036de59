#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The open-with table: for each file type, whether its documents open in the built-in
// viewer or in the desktop's program. Rows are only ever changed, never added or removed.

struct FileTypeRow {
    QString fileType;
    QString description;
    QString openWith;
};

// The rows in their display order (SeqNum). Throws DbError.
std::vector<FileTypeRow> ReadFileTypes();

// The stored values on offer, in list order: the built-in viewer, then the desktop's
// program (opened through xdg-open; the stored text is kept for existing databases).
QStringList OpenWithChoices();

// GIF and ALL OTHERS, in any case, keep their rule.
bool IsEditableFileType(const QString &fileType);

// Stores the rule of one file type. Throws DbError, also when no row has that type.
void SetOpenWith(const QString &fileType, const QString &openWith);
