/*
 * Reads a row of ScannerSetting into ScanSettings, refusing numbers that the lists and sliders
 * could not show, and holds the rules that turn list positions into presets and compression codes.
 * The entries in ScanListEntries set the limit for each stored position, so the lists and the row
 * checks agree. Errors leave as DbError; a missing current row is an empty result until
 * CurrentTiffCompression, which needs a value, makes it an error.
 */
#include "ScanSettings.h"

#include "core/Database.h"
#include "platform/DbError.h"

namespace {
// As a list reports a position it does not hold.
constexpr int kInvalidPropertyValue = 380;
// The position of the JPEG entry in the file type list.
constexpr int kJpeg = 1;

// A Null where a list or a slider needs a number.
constexpr int kInvalidUseOfNull = 94;

int StoredNumber(const Recordset &rst, const char *column)
{
    const QVariant value = rst.Field(QString::fromLatin1(column));
    // Tested before the conversion, because toInt() would turn Null into 0, which is a valid list
    // position.
    if (value.isNull())
        throw DbError(kInvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    return value.toInt();
}

int ListPosition(const Recordset &rst, const char *column, ScanList list)
{
    const int position = StoredNumber(rst, column);
    // The list's own length is the limit: compression has five entries, so 0 to 4 pass and 5
    // throws.
    if (position < 0 || position >= ScanListEntries(list).size())
        throw DbError(kInvalidPropertyValue, QStringLiteral("Invalid property value"));
    return position;
}

// A value its slider cannot show.
int SliderValue(const Recordset &rst, const char *column, int maximum)
{
    const int value = StoredNumber(rst, column);
    // Both ends are allowed: a quality of 0 or 99 passes, 100 throws.
    if (value < 0 || value > maximum)
        throw DbError(kInvalidPropertyValue, QStringLiteral("Invalid property value"));
    return value;
}
}

// Rows store positions, not texts, and PresetFor, CompressionOfPosition and kJpeg count on them
// too. Moving or inserting an entry changes what stored rows mean; a new entry at the end does
// not.
QStringList ScanListEntries(ScanList list)
{
    switch (list) {
    case ScanList::ObjectType:
        return {QStringLiteral("Document"), QStringLiteral("Photo (256)"), QStringLiteral("Photo (Full Color)")};
    case ScanList::Colours:
        return {QStringLiteral("Black & White"), QStringLiteral("Grey"), QStringLiteral("Full Color"),
                QStringLiteral("Palette Color")};
    case ScanList::Compression:
        return {QStringLiteral("No Compression"), QStringLiteral("Huffman"), QStringLiteral("Packbits"),
                QStringLiteral("CCITT Group 3"), QStringLiteral("CCITT Group 4")};
    case ScanList::FileType:
        return {QStringLiteral("Bitmap (.bmp)"), QStringLiteral("JPEG (.jpg)"), QStringLiteral("TIFF (.tif)")};
    }
    return {};
}

std::optional<ScanSettings> ReadCurrentScanSettings()
{
    Recordset rst;
    rst.Open(QStringLiteral("Select * from ScannerSetting where idxfld=2"), gcnDB);
    if (rst.Eof())
        return std::nullopt;
    return ScanSettingsOfRow(rst);
}

// The first column that fails its check throws, so a caller gets a complete set of settings or
// none.
ScanSettings ScanSettingsOfRow(const Recordset &rst)
{
    ScanSettings settings;
    settings.objectType = ListPosition(rst, "ObjectType", ScanList::ObjectType);
    settings.colours = ListPosition(rst, "ColorType", ScanList::Colours);
    settings.compression = ListPosition(rst, "CompressionType", ScanList::Compression);
    settings.fileType = ListPosition(rst, "FileType", ScanList::FileType);
    settings.resolution = SliderValue(rst, "Resolution", kMaxResolution);
    settings.quality = SliderValue(rst, "Quality", kMaxQuality);
    // Only 1 means a single page; Null too reads as multi-page.
    settings.pages = rst.Field(QStringLiteral("Pages")).toInt();
    return settings;
}

std::optional<ObjectTypePreset> PresetFor(int objectType)
{
    switch (objectType) {
    // In the order colours, compression, file type, resolution, quality: "Document" gives Black &
    // White, Huffman, TIFF, 100 and 75.
    case 0: return ObjectTypePreset{0, 1, 2, 100, 75};
    case 1: return ObjectTypePreset{3, 1, 1, 100, 75};
    case 2: return ObjectTypePreset{2, 1, 1, 200, 75};
    default: return std::nullopt;
    }
}

TiffCompression CompressionOfPosition(int position)
{
    // Code 1 is skipped: position 1 (Huffman) gives 2 and position 4 (CCITT Group 4) gives 5. The
    // range is not tested here; CurrentTiffCompression passes a position that ListPosition has
    // already checked.
    return static_cast<TiffCompression>(position == 0 ? 0 : position + 1);
}

TiffCompression CurrentTiffCompression()
{
    const std::optional<ScanSettings> current = ReadCurrentScanSettings();
    if (!current)
        throw DbError(ErrorNumber::NoCurrentRow, QStringLiteral("The system settings could not be read."));
    return CompressionOfPosition(current->compression);
}

bool RefusesMultiPageJpeg(int fileType, bool multiPage, bool remindMeLater)
{
    return fileType == kJpeg && multiPage && !remindMeLater;
}

void StoreDeviceName(const QString &name)
{
    // No WHERE: the defaults row keeps the same scanner as the current row.
    gcnDB.Execute(QStringLiteral("UPDATE ScannerSetting set DeviceName=") + SqlValue(name, SqlKind::Text));
}
