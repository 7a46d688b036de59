#pragma once

#include "core/DataFileReplacement.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <map>
#include <optional>

class ImagePages;

// How a save ended: `error` 0 when saved, else its number and, where more than the number
// is known, what stopped it, for the user.
struct SaveResult {
    int error = 0;
    QString reason;
};

// The file a viewer shows, as it was when it was read: its path, its format and, for a file
// of the data folder, its version. Save writes the pages back over that version and no
// other: where another program changed the file since it was read (a scan's added page,
// another viewer's marks), the save is refused and says so, and it stays refused, so the
// viewer keeps its marks and the other program's version stays. No window is needed.
class LoadedDocument {
public:
    LoadedDocument() = default;
    // Taken before the file's pages are read: a version that changes while they are read is
    // one a save then refuses, never one it writes over unseen.
    explicit LoadedDocument(const QString &path);

    // Once its pages were read, in the format they were read in.
    void Read(const QByteArray &format) { format_ = format; }

    const QString &Path() const { return path_; }
    const QByteArray &Format() const { return format_; }

    // Writes `source`'s pages back, `changed` in place of those they replace by index, in
    // the file's own format: bilevel pages of a TIFF as Group 3, pages drawn on in the least
    // depth that holds them, the others as they are stored, each with its resolution. The
    // original stays untouched unless the whole new file was written and reads back with
    // every page (WriteCheckedImagePages). A file of the data folder takes its new version
    // in one durable transaction with the size its rows record (DataFileReplacement); a
    // format that cannot be written (GIF) goes back as a Group 3 TIFF under the ".tif" name
    // of its number (its name up to the first "."), its document or held item taking the
    // new name, the image type and the size, and the old file goes after the commit. Once
    // saved, this is the file saved. ImageError::OutOfMemory when a changed page could not
    // be held.
    SaveResult Save(ImagePages *source, const std::map<int, QImage> &changed);

private:
    QString path_;
    QByteArray format_;
    std::optional<DataFileVersion> version_;
};
