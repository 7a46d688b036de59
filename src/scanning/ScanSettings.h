#pragma once

#include "platform/ImageFiles.h"

#include <QString>
#include <QStringList>

#include <optional>

class Recordset;

// The stored scan settings and the rules around them, without a window. The list columns
// of ScannerSetting hold 0-based positions in the lists below.

enum class ScanList { ObjectType, Colours, Compression, FileType };
// The entries of a list, in their stored order.
QStringList ScanListEntries(ScanList list);

// Slider ranges.
constexpr int kMaxResolution = 300;
constexpr int kMaxQuality = 99;

struct ScanSettings {
    int objectType = 0;
    int colours = 0;
    int compression = 0;
    int fileType = 0;
    int resolution = 0;
    int quality = 0;
    // 1 single page; anything else multi-page.
    int pages = 1;
};

// The current settings (row IdxFld 2), or nothing when that row is missing. Throws
// DbError, also when a list or slider column holds Null or a value its control cannot show.
std::optional<ScanSettings> ReadCurrentScanSettings();
// The settings of a ScannerSetting row already read (the defaults' or the current one's),
// with the same checks.
ScanSettings ScanSettingsOfRow(const Recordset &rst);

// What choosing an object type sets.
struct ObjectTypePreset {
    int colours;
    int compression;
    int fileType;
    int resolution;
    int quality;
};
std::optional<ObjectTypePreset> PresetFor(int objectType);

// The image layer's compression for a position of the compression list: position 0 is no
// compression, positions 1 to 4 the codes 2 to 5.
TiffCompression CompressionOfPosition(int position);

// The compression the current settings give a TIFF's bilevel pages. Throws DbError, also
// when the current row is missing.
TiffCompression CurrentTiffCompression();

// JPEG holds one page: a multi-page scan may use it only when its pages go one by one into
// the holding area (Remind Me Later).
bool RefusesMultiPageJpeg(int fileType, bool multiPage, bool remindMeLater);

// Makes `name` the program's scanner: both settings rows get it. Throws DbError.
void StoreDeviceName(const QString &name);
