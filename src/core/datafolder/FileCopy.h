#pragma once

#include <QHash>
#include <QString>

// Copies that never replace a file: the data folder's own, the disk export's and the mail's.

// Copies `source` into the new file `target`, created exclusively: a file of that name,
// even one that appears meanwhile, is never replaced. A failed copy removes its own
// half-written file. Returns the bytes copied. Throws DbError (FileNotFound for a source
// that cannot be read, FileExists when `target` is taken, FileIo otherwise).
qint64 CopyToNewFile(const QString &source, const QString &target);

// A name as one part of a path: no folder separators or control characters, blanks
// trimmed, cut to the bytes a file system takes for one name; `fallback` when nothing
// usable is left ("", "." and "..").
QString SafeFileName(QString name, const QString &fallback);

// The name a copy of a stored file takes, as a stem and an extension: `title` made a safe
// file name (the stored file's own name without its extension when nothing usable is
// left) and the stored file's extension. A title that already ends with that extension,
// in any case (an imported "receipt.jpg"), keeps its own rather than taking it twice;
// other dots in a title are its own.
struct CopyName {
    QString stem;
    QString extension;
};
CopyName CopyNameFor(const QString &title, const QString &storedFile);

// Copies `source` into `folder` as `stem` + `extension`, or, when that name is taken, as
// "stem (2)" + extension, "stem (3)" ..., the first that is free, the stem cut where the
// name would be too long for the file system. Returns the copy's path.
// Throws DbError as CopyToNewFile does, FileExists aside. A run that copies many files of
// one name into one folder keeps `triedNames` (by the first name) so that each copy starts
// where the last one found its free name, instead of trying every taken name again.
QString CopyUnderFreeName(const QString &source, const QString &folder, const QString &stem,
                          const QString &extension, QHash<QString, qint64> *triedNames = nullptr);
