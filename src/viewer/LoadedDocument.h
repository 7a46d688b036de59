#pragma once

#include "core/datafolder/DataFileReplacement.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <memory>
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
    // Reads a file's pages: null, with `error` one of ImageError, when it cannot be read.
    using PageReader = std::function<std::unique_ptr<ImagePages>(const QString &path, int &error)>;
    struct Opened;

    LoadedDocument() = default;

    // Opens `path` for a viewer: takes its version, then reads its pages with `read`
    // (ImagePages::Open unless given) and keeps the format they were read in. The version
    // comes first: a file changed while its pages are read is one a save then refuses,
    // never one it writes over unseen. Without pages, `error` tells why.
    static Opened Open(const QString &path, const PageReader &read = nullptr);

    const QString &Path() const { return path_; }
    const QByteArray &Format() const { return format_; }

    // Writes `source`'s pages back, `changed` in place of those they replace by index, in
    // the file's own format: bilevel pages of a TIFF in the compression the system settings
    // give (copied as stored when they are in it already), pages drawn on in the least depth
    // that holds them, the others as they are stored, each with its resolution. The
    // original stays untouched unless the whole new file was written and reads back with
    // every page (WriteCheckedImagePages). A file of the data folder takes its new version
    // in one durable transaction with the size its rows record (DataFileReplacement); a
    // format that cannot be written (GIF) goes back as a TIFF under the ".tif" name
    // of its number (its name up to the first "."), its document or held item taking the
    // new name, the image type and the size, and the old file goes after the commit. Once
    // saved, this is the file saved. ImageError::OutOfMemory when a changed page could not
    // be held; a database error's number when the settings could not be read.
    SaveResult Save(ImagePages *source, const std::map<int, QImage> &changed);

private:
    explicit LoadedDocument(const QString &path);

    QString path_;
    QByteArray format_;
    std::optional<DataFileVersion> version_;
};

struct LoadedDocument::Opened {
    LoadedDocument document;
    // Null when the file could not be read.
    std::unique_ptr<ImagePages> pages;
    int error = 0;
};
